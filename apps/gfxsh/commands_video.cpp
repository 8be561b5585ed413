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
  const platform::FarAddress font = call.Buffer(0).Address;
  SetUserFont(font.Offset, font.Segment);
}

}  // namespace

const std::vector<Command>& VideoCommands() {
  static const std::vector<Command> commands = {
      // Display modes, pages and scrolling.
      Procedure<VesaPresent>("VesaPresent"),
      Procedure<VideoMemoryBytes>("VideoMemoryBytes"),
      Procedure<GetDrawPage>("GetDrawPage"),
      Procedure<GetMaxPage>("GetMaxPage"),
      Procedure<GetBytesPerLine>("GetBytesPerLine"),
      Procedure<GetScreenHeight>("GetScreenHeight"),
      Procedure<SetPixelFormat>("SetPixelFormat", {"code"}),
      Procedure<SetVideoMode>("SetVideoMode", {"mode"}),
      Procedure<SetDrawPage>("SetDrawPage", {"page"}),
      Procedure<SetViewPage>("SetViewPage", {"page"}),
      Procedure<SetScrollOffset>("SetScrollOffset", {"x", "y"}),
      Procedure<ScrollX>("ScrollX", {"step"}),
      Procedure<ScrollY>("ScrollY", {"step"}),
      Procedure<LockPageScroll>("LockPageScroll", {"page"}),
      Procedure<UnlockPageScroll>("UnlockPageScroll", {"page"}),
      Procedure<SetVirtualScreen>("SetVirtualScreen", {"width", "height"}),
      // Pixels.
      Procedure<PutPixel>("PutPixel", {"x", "y", "colour"}),
      Procedure<GetPixel>("GetPixel", {"x", "y"}),
      Procedure<SetEmsTarget>("SetEmsTarget", {"handle", "width", "height"}),
      // Fonts.
      Procedure<SelectRomFont>("SelectRomFont", {"size"}),
      {"SetUserFont", {{"font", ArgKind::Buffer}}, CallSetUserFont},
      // Mode selection and the mode report.
      Procedure<SetGraphicsMode>("SetGraphicsMode", {"width", "height", "depth"}),
      Procedure<SetMode320x200>("SetMode320x200", {"depth"}),
      Procedure<SetMode320x240>("SetMode320x240", {"depth"}),
      Procedure<SetMode320x400>("SetMode320x400", {"depth"}),
      Procedure<SetMode320x480>("SetMode320x480", {"depth"}),
      Procedure<SetMode400x300>("SetMode400x300", {"depth"}),
      Procedure<SetMode512x384>("SetMode512x384", {"depth"}),
      Procedure<SetMode640x350>("SetMode640x350", {"depth"}),
      Procedure<SetMode640x400>("SetMode640x400", {"depth"}),
      Procedure<SetMode640x480>("SetMode640x480", {"depth"}),
      Procedure<SetMode800x600>("SetMode800x600", {"depth"}),
      Procedure<SetMode1024x768>("SetMode1024x768", {"depth"}),
      Procedure<SetMode1152x864>("SetMode1152x864", {"depth"}),
      Procedure<SetMode1280x1024>("SetMode1280x1024", {"depth"}),
      Procedure<SetMode1600x1200>("SetMode1600x1200", {"depth"}),
      Procedure<SelectColourDepth>("SelectColourDepth", {"depth"}),
      Procedure<RestoreTextMode>("RestoreTextMode"),
      Procedure<RemoveMouseHandler>("RemoveMouseHandler"),
      Procedure<VesaModeName>("VesaModeName", {"n"}),
  };
  return commands;
}

}  // namespace gfxsh
