// gfxsh commands of sprites, rows, the mouse cursor, and the library's
// sprite, text and mouse procedures.
#include <algorithm>
#include <cstdlib>

#include "apps/gfxsh/commands.h"
#include "gfx/library_procs.h"
#include "video/mouse.h"
#include "video/screen_state.h"
#include "video/sprites.h"

namespace gfxsh {

namespace {

// The byte-span forms of the library's sprite procedures (the others take
// any array).
constexpr void (*CaptureSpriteBytes)(int16_t, int16_t, int16_t, int16_t, std::span<uint8_t>) = CaptureSprite;
constexpr void (*ShowSpriteBytes)(int16_t, int16_t, std::span<const uint8_t>) = ShowSprite;

uint32_t Extent(const Call& call, size_t a, size_t b) {
  return static_cast<uint32_t>(std::abs(int32_t{call.Int16(a)} - call.Int16(b)) + 1);
}

// A capture's buffer holds the whole requested rectangle, so that large
// captures get a large enough buffer on first use.
uint32_t CaptureBytes(const Call& call) {
  return static_cast<uint32_t>(SpriteBufferBytes(Extent(call, 0, 2), Extent(call, 1, 3)));
}

uint32_t RowBytes(const Call& call) { return Extent(call, 1, 2) << Screen.PixelShift; }

uint32_t CursorImageBytes(const Call&) { return uint32_t{256} << Screen.PixelShift; }

Command WithBufferSize(Command command, BufferSize size) {
  for (auto& param : command.Params)
    if (param.Kind == ArgKind::Buffer) param.Size = size;
  return command;
}

}  // namespace

const std::vector<Command>& SpriteCommands() {
  static const std::vector<Command> commands = {
      // Sprites and pixel rows.
      Procedure<SetTransparentColor>("SetTransparentColor", {"colour"}),
      WithBufferSize(Procedure<GetSprite>("GetSprite", {"x1", "y1", "x2", "y2", "buffer"}), CaptureBytes),
      Procedure<PutSprite>("PutSprite", {"x", "y", "buffer"}),
      WithBufferSize(Procedure<PutRow>("PutRow", {"y", "xa", "xb", "row"}), RowBytes),
      WithBufferSize(Procedure<GetRow>("GetRow", {"y", "xa", "xb", "row"}), RowBytes),
      // The software cursor.
      Procedure<ShowCursor>("ShowCursor"),
      Procedure<HideCursor>("HideCursor"),
      Procedure<UpdateCursor>("UpdateCursor"),
      Procedure<SetCursorTransparentColor>("SetCursorTransparentColor", {"colour"}),
      WithBufferSize(Procedure<SetCursorImage>("SetCursorImage", {"image"}), CursorImageBytes),
      Procedure<GetMouseX>("GetMouseX"),
      Procedure<GetMouseY>("GetMouseY"),
      Procedure<GetMouseButtons>("GetMouseButtons"),
      // The library's sprite, text and mouse procedures.
      WithBufferSize(Procedure<CaptureSpriteBytes>("CaptureSprite", {"x1", "y1", "x2", "y2", "buffer"}),
                     CaptureBytes),
      Procedure<ShowSpriteBytes>("ShowSprite", {"x", "y", "buffer"}),
      Procedure<PrintText>("PrintText", {"x", "y", "text", "foreground", "background"}),
      WithBufferSize(Procedure<SetMouseCursorImage>("SetMouseCursorImage", {"image"}), CursorImageBytes),
      Procedure<SetMousePosition>("SetMousePosition", {"x", "y"}),
      Procedure<SetMouseRange>("SetMouseRange", {"x1", "y1", "x2", "y2"}),
      Procedure<SetMouseSensitivity>("SetMouseSensitivity", {"horizontal", "vertical"}),
  };
  return commands;
}

}  // namespace gfxsh
