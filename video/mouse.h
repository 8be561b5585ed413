// MouseState: the position and buttons the driver reports, and the software
// cursor.
#pragma once
#include <array>
#include <cstdint>
#include <span>

// A 16 x 16 SpriteBuffer with room for 4 bytes per pixel.
using CursorSprite = std::array<uint8_t, 4 + 16 * 16 * 4>;

struct MouseState {
  uint16_t MouseX = 0;
  uint16_t MouseY = 0;
  uint16_t MouseButtons = 0;
  uint16_t CursorX = 0;
  uint16_t CursorY = 0;
  int32_t CursorColorKey = 255;
  uint16_t CursorVisible = 0;
  CursorSprite CursorImage{};
  CursorSprite CursorSaveUnder{};
  CursorSprite CursorFlipSave{};
};

extern MouseState Mouse;
void ResetMouseState();  // every field back to its initial value

// Installed with the driver's function 0Ch; stores position and buttons only.
void MouseEventHandler(uint16_t events, uint16_t buttons, uint16_t x, uint16_t y);
// What the handler last stored.
int16_t GetMouseX();
int16_t GetMouseY();
int16_t GetMouseButtons();
// The default arrow, in the layout of the current BitsPerPixel.
void BuildDefaultCursor();

// Page flip with a visible cursor. SetViewPage calls Begin once the view
// offsets are those of the new page (with the old page's offsets), before it
// moves the display start, and Finish right after moving it.
void BeginCursorHandoff(uint16_t oldViewOffsetX, uint16_t oldViewOffsetY);
void FinishCursorHandoff();

// The software cursor: drawn over a saved patch of the shown page.
void ShowCursor();
void HideCursor();
void UpdateCursor();  // follows the mouse when it has moved
void SetCursorTransparentColor(int32_t colour);  // CursorColorKey
// 16 x 16 pixels in the stored form of the current mode, no header.
void SetCursorImage(std::span<const uint8_t> image);
