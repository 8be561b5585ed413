// gfxsh commands of the off-screen memory: the EMS and XMS interfaces, the
// table block, EMS and XMS images and virtual screens, and font files.
#include <algorithm>

#include "apps/gfxsh/commands.h"
#include "imagefiles/font_file.h"
#include "offscreen/ems.h"
#include "offscreen/images.h"
#include "offscreen/table_block.h"
#include "offscreen/xms.h"
#include "video/screen_state.h"

namespace gfxsh {

namespace {

// Index of "length" in the parameter list that MoveCommand builds: handle 0, buffer 1, length 2,
// offset 3. MoveLength and MoveBufferBytes both read through it, so it has to move with that list.
constexpr size_t MoveLengthArgument = 2;

// Reads the low 32 bits without a sign, so offsets and lengths of 2 GB and more can be given. A
// negative number turns into a large one: -1 gives 4294967295.
uint32_t Unsigned(const Call& call, size_t i) { return static_cast<uint32_t>(call.Int32(i)); }

// A store or load never moves more than the named buffer holds.
uint32_t MoveLength(const Call& call) {
  // Runs once the buffer is attached, since it asks for its size. With a 65536-byte buffer, a
  // length of 100000 moves 65536 bytes, and so does -1, which reads as 4294967295; a length of 0
  // stays 0.
  return std::min<uint32_t>(Unsigned(call, MoveLengthArgument), static_cast<uint32_t>(call.Buffer(1).Bytes.size()));
}

// Sizes the buffer before it exists, so it may look at the length but not at Buffer(1). The floor
// of 1 keeps a zero-length move from asking for an empty buffer: 0 gives 1, 500 gives 500.
uint32_t MoveBufferBytes(const Call& call) { return std::max<uint32_t>(Unsigned(call, MoveLengthArgument), 1); }

// Written by hand because ArgTraits turns a buffer into a span only, while this call passes its
// real-mode address and a separate, capped length.
void CallXmsStore(Call& call) { XmsStore(call.UInt16(0), call.Buffer(1).Address, MoveLength(call), Unsigned(call, 3)); }
// Mirror of CallXmsStore with the same argument positions. Here the cap in MoveLength limits what
// is written into the caller's buffer, not what is read from it.
void CallXmsLoad(Call& call) { XmsLoad(call.UInt16(0), call.Buffer(1).Address, MoveLength(call), Unsigned(call, 3)); }

// Gives both move commands one parameter list, so run must read its arguments at these positions.
// A new or reordered parameter means changing both adapters and MoveLengthArgument too.
Command MoveCommand(std::string_view name, void (*run)(Call&), std::string_view summary) {
  // Returns is left at false, so neither move command has a result that an assignment could keep.
  return {.Name = name,
          .Params = {{"handle", ArgKind::UInt16},
                     {"buffer", ArgKind::Buffer, false, MoveBufferBytes},
                     {"length", ArgKind::Int32},
                     {"offset", ArgKind::Int32}},
          .Run = run,
          .Summary = summary};
}

// What the library's own puts and captures take: a line and two bytes.
uint32_t RowScratchBytes(const Call&) { return uint32_t{Screen.BytesPerLine} + 2; }

// Joins the two views of argument 0, its real-mode address and its bytes, which describe the same
// memory. It fits only commands whose first parameter is the buffer.
ScratchBuffer Scratch(const Call& call) { return {call.Buffer(0).Address, call.Buffer(0).Bytes}; }

// The handle is read unsigned and the coordinates signed, so 65535 stays 65535 as a handle but
// becomes -1 as x, y, maxX or maxY.
void CallXmsImageToScreen(Call& call) {
  XmsImageToScreen(Scratch(call), call.Int16(1), call.Int16(2), call.UInt16(3), call.Int16(4), call.Int16(5));
}
// Takes the same positions as CallXmsImageToScreen, since both commands get their parameters from
// XmsEngineCommand; only the direction of the copy differs.
void CallScreenToXmsImage(Call& call) {
  ScreenToXmsImage(Scratch(call), call.Int16(1), call.Int16(2), call.UInt16(3), call.Int16(4), call.Int16(5));
}

// Stores RowScratchBytes as a function, not as a number, because the line length changes with the
// drawing target. At 640 bytes per line a call asks for 642 bytes, and after a switch to 1280 the
// same entry asks for 1282.
Command XmsEngineCommand(std::string_view name, void (*run)(Call&), std::string_view summary) {
  return {.Name = name,
          .Params = {{"buffer", ArgKind::Buffer, false, RowScratchBytes},
                     {"x", ArgKind::Int16},
                     {"y", ArgKind::Int16},
                     {"handle", ArgKind::UInt16},
                     {"maxX", ArgKind::Int16},
                     {"maxY", ArgKind::Int16}},
          .Run = run,
          .Summary = summary};
}

}  // namespace

// GFXSH_COMMAND_TABLES declares this function by name, so a rename here has to be made in that
// list as well.
const std::vector<Command>& OffscreenCommands() {
  // Built on the first call and kept for the rest of the run. The entries hold string_views, which
  // is sound because the names and summaries are literals; text built at run time would have to
  // outlive the table.
  static const std::vector<Command> commands = {
      // The EMS interface.
      Procedure<EmsPresent>("EmsPresent", "-1 when an EMS driver is installed, else 0."),
      Procedure<EmsAlloc>("EmsAlloc", {"bytes"}, "A handle of enough 16 KB pages for bytes."),
      Procedure<EmsFree>("EmsFree", {"handle"}, "Releases a handle and its pages."),
      Procedure<EmsVersion>("EmsVersion", "The driver's version: 40h reads 4.0."),
      Procedure<EmsMappablePageCount>("EmsMappablePageCount", "How many physical pages can be mapped."),
      Procedure<EmsMappablePages>("EmsMappablePages", {"array"}, "Fills the buffer with (segment, physical page) word pairs."),
      Procedure<EmsMapPage>("EmsMapPage", {"handle", "physical", "logical"}, "Shows a logical page of the handle in a physical page of the frame."),
      Procedure<EmsPageFrame>("EmsPageFrame", "Segment of the 64 KB page frame."),
      Procedure<EmsTotalPages>("EmsTotalPages", "16 KB pages the system has."),
      Procedure<EmsFreePages>("EmsFreePages", "16 KB pages not yet allocated."),
      // The XMS interface and the table block.
      Procedure<XmsDetect>("XmsDetect", "-1 when an XMS driver is installed, else 0."),
      Procedure<XmsAlloc>("XmsAlloc", {"bytes"}, "An extended-memory block of at least bytes; 0 when refused."),
      Procedure<XmsFree>("XmsFree", {"handle"}, "Releases an XMS block."),
      Procedure<XmsFreeBytes>("XmsFreeBytes", "Free extended memory in bytes, a multiple of 64 KB."),
      MoveCommand("XmsStore", CallXmsStore, "Copies length bytes of the buffer into the block at offset."),
      MoveCommand("XmsLoad", CallXmsLoad, "Copies length bytes of the block from offset into the buffer."),
      Procedure<EnsureTableBlock>("EnsureTableBlock", "Allocates the library's table block when there is none."),
      // Images and virtual screens.
      Procedure<DefineVirtualScreen>("DefineVirtualScreen", {"handle", "width", "height", "n"}, "Records a width x height EMS image as virtual screen n."),
      Procedure<DrawToVirtualScreen>("DrawToVirtualScreen", {"n"}, "Makes virtual screen n the drawing target."),
      Procedure<CaptureEmsImage>("CaptureEmsImage", {"x1", "y1", "x2", "y2", "handle"}, "Captures the rectangle into the EMS image of handle."),
      Procedure<CaptureEmsImageAt>("CaptureEmsImageAt", {"ix", "iy", "handle", "x1", "y1", "x2", "y2"}, "Captures the rectangle into the EMS image at (ix, iy)."),
      Procedure<PutEmsImage>("PutEmsImage", {"x", "y", "handle"}, "Draws the whole EMS image with its top-left pixel at (x, y)."),
      Procedure<PutEmsImagePart>("PutEmsImagePart", {"x", "y", "handle", "x1", "y1", "x2", "y2"}, "Draws a rectangle of the EMS image at (x, y)."),
      Procedure<CaptureXmsImage>("CaptureXmsImage", {"x1", "y1", "x2", "y2", "handle"}, "Captures the rectangle into the XMS block of handle."),
      Procedure<PutXmsImage>("PutXmsImage", {"x", "y", "handle"}, "Draws the whole XMS image with its top-left pixel at (x, y)."),
      Procedure<EmsImageToScreen>("EmsImageToScreen", {"tx", "ty", "handle", "x1", "y1", "x2", "y2", "maxX", "maxY"}, "The EMS put engine: image rectangle to (tx, ty), clipped at (maxX, maxY)."),
      Procedure<ScreenToEmsImage>("ScreenToEmsImage", {"sx", "sy", "handle", "x1", "y1", "x2", "y2", "maxX", "maxY"}, "The EMS capture engine: screen rectangle at (sx, sy) into the image."),
      XmsEngineCommand("XmsImageToScreen", CallXmsImageToScreen, "The XMS put engine, through a scratch buffer of a line."),
      XmsEngineCommand("ScreenToXmsImage", CallScreenToXmsImage, "The XMS capture engine, through a scratch buffer of a line."),
      // Font files.
      Procedure<LoadFontFile>("LoadFontFile", {"fileName"}, "Makes a font file the font of every later PrintText."),
  };
  return commands;
}

}  // namespace gfxsh
