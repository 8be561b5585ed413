// MouseState, the driver's event handler, and the default cursor picture.
#include "video/mouse.h"

#include "video/framebuffer.h"
#include "video/screen_state.h"

// Holds the mouse's state in one global: the event handler writes position and buttons, the
// getters read them back, and the default arrow is built into the same object as a sprite.
// Building reads the current pixel format from Screen, so the mode must be set first and the arrow
// built again when the format changes.
MouseState Mouse;

void ResetMouseState() { Mouse = MouseState{}; }

namespace {

// Bit 15 of each row is the leftmost pixel.
constexpr uint16_t DefaultScreenMask[16] = {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
                                            0x003F, 0x003F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC7F};
constexpr uint16_t DefaultCursorMask[16] = {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
                                            0x7F80, 0x7800, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

struct CursorColours {
  uint32_t Screen;  // transparent with the default key of 255
  uint32_t Cursor;  // the arrow's inside
};

bool DefaultCursorColours(CursorColours& colours) {
  // Each Screen value equals 255 at its own width, matching the initial CursorColorKey. Other
  // depths, 24 bits among them, return false and leave the colours untouched.
  switch (Screen.BitsPerPixel) {
    case 8: colours = {0xFF, 0x0F}; return true;
    case 15:
    case 16: colours = {0x00FF, 0xFFFF}; return true;
    case 32: colours = {0x000000FF, 0x00FFFFFF}; return true;
    default: return false;
  }
}

void WriteSpriteHeader(CursorSprite& sprite, uint16_t lastColumn, uint16_t lastRow) {
  // Low byte first; the values are last indices, so 16 columns are written as 15, 0.
  sprite[0] = static_cast<uint8_t>(lastColumn & 0xFF);
  sprite[1] = static_cast<uint8_t>(lastColumn >> 8);
  sprite[2] = static_cast<uint8_t>(lastRow & 0xFF);
  sprite[3] = static_cast<uint8_t>(lastRow >> 8);
}

}  // namespace

void MouseEventHandler(uint16_t /*events*/, uint16_t buttons, uint16_t x, uint16_t y) {
  Mouse.MouseX = x;
  Mouse.MouseY = y;
  Mouse.MouseButtons = buttons;
}

// The cast keeps the bits: a stored 0xFFFF reads as -1.
int16_t GetMouseX() { return static_cast<int16_t>(Mouse.MouseX); }
int16_t GetMouseY() { return static_cast<int16_t>(Mouse.MouseY); }
int16_t GetMouseButtons() { return static_cast<int16_t>(Mouse.MouseButtons); }

void BuildDefaultCursor() {
  WriteSpriteHeader(Mouse.CursorImage, 15, 15);
  CursorColours colours{};
  // On an unsupported depth the header is already written and the old pixel bytes stay.
  if (!DefaultCursorColours(colours)) return;
  uint8_t* pixel = Mouse.CursorImage.data() + 4;
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 16; ++column, pixel += Screen.BytesPerPixel) {
      const auto bit = static_cast<uint16_t>(0x8000u >> column);
      // The screen mask wins, and the cursor mask counts only where it is clear. Row 1 (0x1FFF,
      // 0x4000) gives 0, Cursor, 0, then Screen for the other 13 columns.
      if (DefaultScreenMask[row] & bit) {
        StorePixel(pixel, colours.Screen);
      } else {
        StorePixel(pixel, (DefaultCursorMask[row] & bit) ? colours.Cursor : 0u);
      }
    }
  }
}
