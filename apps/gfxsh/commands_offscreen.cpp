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

constexpr size_t MoveLengthArgument = 2;

uint32_t Unsigned(const Call& call, size_t i) { return static_cast<uint32_t>(call.Int32(i)); }

// A store or load never moves more than the named buffer holds.
uint32_t MoveLength(const Call& call) {
  return std::min<uint32_t>(Unsigned(call, MoveLengthArgument), static_cast<uint32_t>(call.Buffer(1).Bytes.size()));
}

uint32_t MoveBufferBytes(const Call& call) { return std::max<uint32_t>(Unsigned(call, MoveLengthArgument), 1); }

void CallXmsStore(Call& call) { XmsStore(call.UInt16(0), call.Buffer(1).Address, MoveLength(call), Unsigned(call, 3)); }
void CallXmsLoad(Call& call) { XmsLoad(call.UInt16(0), call.Buffer(1).Address, MoveLength(call), Unsigned(call, 3)); }

Command MoveCommand(std::string_view name, void (*run)(Call&)) {
  return {name,
          {{"handle", ArgKind::UInt16},
           {"buffer", ArgKind::Buffer, false, MoveBufferBytes},
           {"length", ArgKind::Int32},
           {"offset", ArgKind::Int32}},
          run};
}

// What the library's own puts and captures take: a line and two bytes.
uint32_t RowScratchBytes(const Call&) { return uint32_t{Screen.BytesPerLine} + 2; }

ScratchBuffer Scratch(const Call& call) { return {call.Buffer(0).Address, call.Buffer(0).Bytes}; }

void CallXmsImageToScreen(Call& call) {
  XmsImageToScreen(Scratch(call), call.Int16(1), call.Int16(2), call.UInt16(3), call.Int16(4), call.Int16(5));
}
void CallScreenToXmsImage(Call& call) {
  ScreenToXmsImage(Scratch(call), call.Int16(1), call.Int16(2), call.UInt16(3), call.Int16(4), call.Int16(5));
}

Command XmsEngineCommand(std::string_view name, void (*run)(Call&)) {
  return {name,
          {{"buffer", ArgKind::Buffer, false, RowScratchBytes},
           {"x", ArgKind::Int16},
           {"y", ArgKind::Int16},
           {"handle", ArgKind::UInt16},
           {"maxX", ArgKind::Int16},
           {"maxY", ArgKind::Int16}},
          run};
}

}  // namespace

const std::vector<Command>& OffscreenCommands() {
  static const std::vector<Command> commands = {
      // The EMS interface.
      Procedure<EmsPresent>("EmsPresent"),
      Procedure<EmsAlloc>("EmsAlloc", {"bytes"}),
      Procedure<EmsFree>("EmsFree", {"handle"}),
      Procedure<EmsVersion>("EmsVersion"),
      Procedure<EmsMappablePageCount>("EmsMappablePageCount"),
      Procedure<EmsMappablePages>("EmsMappablePages", {"array"}),
      Procedure<EmsMapPage>("EmsMapPage", {"handle", "physical", "logical"}),
      Procedure<EmsPageFrame>("EmsPageFrame"),
      Procedure<EmsTotalPages>("EmsTotalPages"),
      Procedure<EmsFreePages>("EmsFreePages"),
      // The XMS interface and the table block.
      Procedure<XmsDetect>("XmsDetect"),
      Procedure<XmsAlloc>("XmsAlloc", {"bytes"}),
      Procedure<XmsFree>("XmsFree", {"handle"}),
      Procedure<XmsFreeBytes>("XmsFreeBytes"),
      MoveCommand("XmsStore", CallXmsStore),
      MoveCommand("XmsLoad", CallXmsLoad),
      Procedure<EnsureTableBlock>("EnsureTableBlock"),
      // Images and virtual screens.
      Procedure<DefineVirtualScreen>("DefineVirtualScreen", {"handle", "width", "height", "n"}),
      Procedure<DrawToVirtualScreen>("DrawToVirtualScreen", {"n"}),
      Procedure<CaptureEmsImage>("CaptureEmsImage", {"x1", "y1", "x2", "y2", "handle"}),
      Procedure<CaptureEmsImageAt>("CaptureEmsImageAt", {"ix", "iy", "handle", "x1", "y1", "x2", "y2"}),
      Procedure<PutEmsImage>("PutEmsImage", {"x", "y", "handle"}),
      Procedure<PutEmsImagePart>("PutEmsImagePart", {"x", "y", "handle", "x1", "y1", "x2", "y2"}),
      Procedure<CaptureXmsImage>("CaptureXmsImage", {"x1", "y1", "x2", "y2", "handle"}),
      Procedure<PutXmsImage>("PutXmsImage", {"x", "y", "handle"}),
      Procedure<EmsImageToScreen>("EmsImageToScreen", {"tx", "ty", "handle", "x1", "y1", "x2", "y2", "maxX", "maxY"}),
      Procedure<ScreenToEmsImage>("ScreenToEmsImage", {"sx", "sy", "handle", "x1", "y1", "x2", "y2", "maxX", "maxY"}),
      XmsEngineCommand("XmsImageToScreen", CallXmsImageToScreen),
      XmsEngineCommand("ScreenToXmsImage", CallScreenToXmsImage),
      // Font files.
      Procedure<LoadFontFile>("LoadFontFile", {"fileName"}),
  };
  return commands;
}

}  // namespace gfxsh
