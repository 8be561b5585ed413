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
// ShowSprite has several forms, and a template argument must be one definite function. Spelling
// out the pointer type selects the span form, whose last parameter ArgTraits can map to a buffer.
constexpr void (*ShowSpriteBytes)(int16_t, int16_t, std::span<const uint8_t>) = ShowSprite;

// Counts pixels between two coordinates with both ends included and in either order: 10 and 3 give
// 8, and 5 and 5 give 1.
uint32_t Extent(const Call& call, size_t a, size_t b) {
  // The difference is taken in 32 bits because 16 would overflow: -32768 and 32767 are 65535
  // apart, which makes an extent of 65536.
  return static_cast<uint32_t>(std::abs(int32_t{call.Int16(a)} - call.Int16(b)) + 1);
}

// A capture's buffer holds the whole requested rectangle, so that large
// captures get a large enough buffer on first use.
uint32_t CaptureBytes(const Call& call) {
  // Positions 0 and 2 are x1 and x2, 1 and 3 are y1 and y2. For (10, 5) to (3, 9) the size is
  // asked for 8 by 5 pixels. A command using this must begin with those four arguments in that
  // order.
  return static_cast<uint32_t>(SpriteBufferBytes(Extent(call, 0, 2), Extent(call, 1, 3)));
}

// Positions 1 and 2 are xa and xb, after y. Shifting by PixelShift turns pixels into bytes: 10 to
// 19 is 10 pixels, which is 10 bytes at shift 0, 20 at shift 1 and 40 at shift 2.
uint32_t RowBytes(const Call& call) { return Extent(call, 1, 2) << Screen.PixelShift; }

// 16 x 16 pixels are 256, so the picture takes 256, 512 or 1024 bytes at shifts 0, 1 and 2. The
// shift is read at each call, so the size follows a mode change.
uint32_t CursorImageBytes(const Call&) { return uint32_t{256} << Screen.PixelShift; }

// Procedure cannot know how large a buffer a call needs and leaves Size null, which means a whole
// 64 KB segment. This wrapper fills it in on a finished command.
Command WithBufferSize(Command command, BufferSize size) {
  // The same size function goes to each buffer parameter, which suits the commands wrapped below
  // because they have one buffer apiece.
  for (auto& param : command.Params)
    if (param.Kind == ArgKind::Buffer) param.Size = size;
  return command;
}

}  // namespace

const std::vector<Command>& SpriteCommands() {
  // PutSprite and ShowSprite are not wrapped: their x and y say nothing about the size of the
  // sprite, so they keep the whole-segment default.
  static const std::vector<Command> commands = {
      // Sprites and pixel rows.
      Procedure<SetTransparentColor>("SetTransparentColor", {"colour"}, "The colour key of sprites and rows; negative: no key."),
      WithBufferSize(Procedure<GetSprite>("GetSprite", {"x1", "y1", "x2", "y2", "buffer"}, "Captures the rectangle, corners in any order, into a sprite buffer."), CaptureBytes),
      Procedure<PutSprite>("PutSprite", {"x", "y", "buffer"}, "Draws a sprite buffer with its top-left pixel at (x, y)."),
      WithBufferSize(Procedure<PutRow>("PutRow", {"y", "xa", "xb", "row"}, "Draws a row of pixels on line y from xa to xb."), RowBytes),
      WithBufferSize(Procedure<GetRow>("GetRow", {"y", "xa", "xb", "row"}, "Reads the pixels of line y from xa to xb into a row."), RowBytes),
      // The software cursor.
      Procedure<ShowCursor>("ShowCursor", "Draws the software cursor at the mouse position."),
      Procedure<HideCursor>("HideCursor", "Hides the software cursor and puts the saved patch back."),
      Procedure<UpdateCursor>("UpdateCursor", "Moves the software cursor to the mouse when the mouse has moved."),
      Procedure<SetCursorTransparentColor>("SetCursorTransparentColor", {"colour"}, "The colour key of the cursor picture."),
      WithBufferSize(Procedure<SetCursorImage>("SetCursorImage", {"image"}, "16 x 16 cursor pixels in the stored form of the current mode."), CursorImageBytes),
      Procedure<GetMouseX>("GetMouseX", "The mouse's x as the handler last stored it."),
      Procedure<GetMouseY>("GetMouseY", "The mouse's y as the handler last stored it."),
      Procedure<GetMouseButtons>("GetMouseButtons", "The mouse buttons (bit 0 left, bit 1 right) as the handler last stored them."),
      // The library's sprite, text and mouse procedures.
      WithBufferSize(Procedure<CaptureSpriteBytes>("CaptureSprite", {"x1", "y1", "x2", "y2", "buffer"}, "Captures the rectangle, corners in any order, into a sprite buffer."),
                     CaptureBytes),
      Procedure<ShowSpriteBytes>("ShowSprite", {"x", "y", "buffer"}, "Draws a sprite buffer with its top-left pixel at (x, y)."),
      Procedure<PrintText>("PrintText", {"x", "y", "text", "foreground", "background"}, "Text at (x, y) in the current font; a negative colour is not drawn."),
      WithBufferSize(Procedure<SetMouseCursorImage>("SetMouseCursorImage", {"image"}, "Installs a 16 x 16 cursor picture in the current pixel format and shows it."), CursorImageBytes),
      Procedure<SetMousePosition>("SetMousePosition", {"x", "y"}, "Moves the mouse to (x, y)."),
      Procedure<SetMouseRange>("SetMouseRange", {"x1", "y1", "x2", "y2"}, "Limits the mouse to the rectangle; the corners come back in order."),
      Procedure<SetMouseSensitivity>("SetMouseSensitivity", {"horizontal", "vertical"}, "Mouse speeds in mickeys."),
  };
  return commands;
}

}  // namespace gfxsh
