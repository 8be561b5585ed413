// gfxsh commands of the video core and of the library's mode procedures.
#include "apps/gfxsh/commands.h"
#include "gfx/mode_report.h"
#include "gfx/mode_select.h"
#include "video/font.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"

namespace gfxsh {

namespace {

// The font lies in caller memory and is reached by its real-mode address.
void CallSetUserFont(Call& call) {
  // Takes the buffer's address and not its Bytes. The parameter has no size function, so the
  // buffer is a whole 64 KB segment whatever the height of the font.
  const platform::FarAddress font = call.Buffer(0).Address;
  // The offset goes first and the segment second. No length is passed along, so the procedure has
  // only the font's own header words to tell it how much glyph data follows.
  SetUserFont(font.Offset, font.Segment);
}

}  // namespace

// Same contract as the other table functions: it is declared through GFXSH_COMMAND_TABLES, takes
// no arguments and returns the same vector at each call.
const std::vector<Command>& VideoCommands() {
  // Results take their form from the procedure's return type. Integers are widened to 64 bits with
  // their sign kept, so the -1 of VesaPresent stays -1, and the name from VesaModeName is kept as
  // text. Arguments go the other way and are wrapped: 65535 given to a signed 16-bit parameter
  // arrives as -1. SetUserFont is spelled out as a Command because it needs its adapter; its
  // Returns keeps the default false, so it has no result to assign.
  static const std::vector<Command> commands = {
      // Display modes, pages and scrolling.
      Procedure<VesaPresent>("VesaPresent", "-1 when a VESA BIOS answers, else 0."),
      Procedure<VideoMemoryBytes>("VideoMemoryBytes", "The adapter's video memory in bytes."),
      Procedure<GetDrawPage>("GetDrawPage", "The page drawing goes to."),
      Procedure<GetMaxPage>("GetMaxPage", "The last page of the mode."),
      Procedure<GetBytesPerLine>("GetBytesPerLine", "Bytes per line of the drawing target."),
      Procedure<GetScreenHeight>("GetScreenHeight", "Height of the drawing target in lines."),
      Procedure<SetPixelFormat>("SetPixelFormat", {"code"}, "Pixel format of the video core: 0 8 bits, 1 15, 2 16, 3 32."),
      Procedure<SetVideoMode>("SetVideoMode", {"mode"}, "Sets a BIOS or VESA mode by number and installs the mouse handler."),
      Procedure<SetDrawPage>("SetDrawPage", {"page"}, "Drawing goes to that page (at most the last one)."),
      Procedure<SetViewPage>("SetViewPage", {"page"}, "Shows that page."),
      Procedure<SetScrollOffset>("SetScrollOffset", {"x", "y"}, "Moves the display start to (x, y) of the page; negative offsets become 0."),
      Procedure<ScrollX>("ScrollX", {"step"}, "Moves the display start horizontally by step pixels."),
      Procedure<ScrollY>("ScrollY", {"step"}, "Moves the display start vertically by step lines."),
      Procedure<LockPageScroll>("LockPageScroll", {"page"}, "Scroll offsets of that page are stored, not shown."),
      Procedure<UnlockPageScroll>("UnlockPageScroll", {"page"}, "Undoes LockPageScroll."),
      Procedure<SetVirtualScreen>("SetVirtualScreen", {"width", "height"}, "A logical line and page larger than the visible mode."),
      // Pixels.
      Procedure<PutPixel>("PutPixel", {"x", "y", "colour"}, "Sets one pixel of the drawing target; outside it nothing is stored."),
      Procedure<GetPixel>("GetPixel", {"x", "y"}, "The colour value of one pixel of the drawing target."),
      Procedure<SetEmsTarget>("SetEmsTarget", {"handle", "width", "height"}, "Later drawing goes to a width x height surface in that EMS allocation."),
      // Fonts.
      Procedure<SelectRomFont>("SelectRomFont", {"size"}, "0: the 8x8 ROM font, 1: 8x16, 2: 8x14."),
      {.Name = "SetUserFont", .Params = {{"font", ArgKind::Buffer}}, .Run = CallSetUserFont, .Summary = "A font in a buffer: word width, word height, then 256 x height glyph bytes."},
      // Mode selection and the mode report.
      Procedure<SetGraphicsMode>("SetGraphicsMode", {"width", "height", "depth"}, "Sets the VESA mode of width x height in depth bits (or mode 13h), then the 8x16 font."),
      Procedure<SetMode320x200>("SetMode320x200", {"depth"}, "Sets 320x200 in depth bits and selects the 8x8 font."),
      Procedure<SetMode320x240>("SetMode320x240", {"depth"}, "Sets 320x240 in depth bits and selects the 8x8 font."),
      Procedure<SetMode320x400>("SetMode320x400", {"depth"}, "Sets 320x400 in depth bits and selects the 8x8 font."),
      Procedure<SetMode320x480>("SetMode320x480", {"depth"}, "Sets 320x480 in depth bits."),
      Procedure<SetMode400x300>("SetMode400x300", {"depth"}, "Sets 400x300 in depth bits."),
      Procedure<SetMode512x384>("SetMode512x384", {"depth"}, "Sets 512x384 in depth bits."),
      Procedure<SetMode640x350>("SetMode640x350", {"depth"}, "Sets 640x350 in depth bits."),
      Procedure<SetMode640x400>("SetMode640x400", {"depth"}, "Sets 640x400 in depth bits."),
      Procedure<SetMode640x480>("SetMode640x480", {"depth"}, "Sets 640x480 in depth bits."),
      Procedure<SetMode800x600>("SetMode800x600", {"depth"}, "Sets 800x600 in depth bits."),
      Procedure<SetMode1024x768>("SetMode1024x768", {"depth"}, "Sets 1024x768 in depth bits."),
      Procedure<SetMode1152x864>("SetMode1152x864", {"depth"}, "Sets 1152x864 in depth bits."),
      Procedure<SetMode1280x1024>("SetMode1280x1024", {"depth"}, "Sets 1280x1024 in depth bits."),
      Procedure<SetMode1600x1200>("SetMode1600x1200", {"depth"}, "Sets 1600x1200 in depth bits."),
      Procedure<SelectColourDepth>("SelectColourDepth", {"depth"}, "Pixel format for a depth in bits: 15 -> 1, 16 -> 2, 32 -> 3, else 0."),
      Procedure<RestoreTextMode>("RestoreTextMode", "Back to the 80x25 text screen; the mouse handler and table block are released."),
      Procedure<RemoveMouseHandler>("RemoveMouseHandler", "Detaches the library's mouse handler from the driver."),
      Procedure<VesaModeName>("VesaModeName", {"n"}, "\"640x480 8 Bits (101h)\" for the n-th mode of the list; \"\" past its end."),
  };
  // The first call builds the vector and later calls only return it. The entries hold function
  // pointers and no screen state, so the table stays valid across mode changes.
  return commands;
}

}  // namespace gfxsh
