// The software cursor: a 16 x 16 sprite drawn with its own colour key over
// the shown page, with the picture under it kept for restoring.
#include <algorithm>

#include "platform/ports.h"
#include "video/mouse.h"
#include "video/screen_state.h"
#include "video/sprites.h"

namespace {

constexpr int16_t CursorSpan = 15;  // the cursor's last pixel, from its hot spot
constexpr int32_t NoKey = -1;

// What a page flip remembers of the page being left.
struct Handoff {
  uint16_t OldViewOffsetX = 0;
  uint16_t OldViewOffsetY = 0;
  uint16_t OldCursorX = 0;
  uint16_t OldCursorY = 0;
};
Handoff handoff;

// Runs `draw` with drawing moved onto the page at (offsetX, offsetY), with
// `key` as the colour key and no clip rectangle (the cursor shows over the
// whole screen whatever the program clips its own drawing to); the caller's
// page offsets, key and clip survive.
template <typename Draw>
void DrawOnPage(uint16_t offsetX, uint16_t offsetY, int32_t key, Draw draw) {
  const uint16_t savedX = Screen.PageOffsetX;
  const uint16_t savedY = Screen.PageOffsetY;
  const int32_t savedKey = Screen.ColorKey;
  const ClipRectangle savedClip = Screen.Clip;
  Screen.PageOffsetX = offsetX;
  Screen.PageOffsetY = offsetY;
  Screen.ColorKey = key;
  Screen.Clip = {};
  draw();
  Screen.PageOffsetX = savedX;
  Screen.PageOffsetY = savedY;
  Screen.ColorKey = savedKey;
  Screen.Clip = savedClip;
}

template <typename Draw>
void DrawOnShownPage(int32_t key, Draw draw) {
  DrawOnPage(Screen.ViewOffsetX, Screen.ViewOffsetY, key, draw);
}

// Keeps what lies under (x, y), then draws the picture there.
void DrawCursorAt(uint16_t mouseX, uint16_t mouseY) {
  Mouse.CursorX = mouseX;
  Mouse.CursorY = mouseY;
  const auto x = static_cast<int16_t>(mouseX);
  const auto y = static_cast<int16_t>(mouseY);
  DrawOnShownPage(Mouse.CursorColorKey, [&] {
    GetSprite(x, y, static_cast<int16_t>(x + CursorSpan), static_cast<int16_t>(y + CursorSpan),
              Mouse.CursorSaveUnder);
    PutSprite(x, y, Mouse.CursorImage);
  });
}

void RestoreUnderCursor() {
  DrawOnShownPage(NoKey, [] {
    PutSprite(static_cast<int16_t>(Mouse.CursorX), static_cast<int16_t>(Mouse.CursorY),
              Mouse.CursorSaveUnder);
  });
}

void WaitForRetraceStart() {
  while ((platform::InPort(platform::PortInputStatus1) & platform::RetraceBit) != 0) {
  }
  while ((platform::InPort(platform::PortInputStatus1) & platform::RetraceBit) == 0) {
  }
}

}  // namespace

void ShowCursor() {
  if (Mouse.CursorVisible != 0) return;
  Mouse.CursorVisible = 1;
  DrawCursorAt(Mouse.MouseX, Mouse.MouseY);
}

void HideCursor() {
  if (Mouse.CursorVisible == 0) return;
  Mouse.CursorVisible = 0;
  RestoreUnderCursor();
}

void UpdateCursor() {
  if (Mouse.CursorVisible == 0) return;
  if (Mouse.MouseX == Mouse.CursorX && Mouse.MouseY == Mouse.CursorY) return;
  RestoreUnderCursor();
  // The handler may have moved the mouse again since the test: draw where it is now.
  DrawCursorAt(Mouse.MouseX, Mouse.MouseY);
}

void SetCursorTransparentColor(int32_t colour) { Mouse.CursorColorKey = colour; }

void SetCursorImage(std::span<const uint8_t> image) {
  const size_t bytes = size_t{256} << Screen.PixelShift;
  if (image.size() < bytes) return;  // never read past the caller's picture
  // The header is 15, 15 whatever was there: the picture is always 16 x 16.
  constexpr uint8_t Header[SpriteHeaderBytes] = {CursorSpan, 0, CursorSpan, 0};
  std::copy_n(Header, SpriteHeaderBytes, Mouse.CursorImage.begin());
  std::copy_n(image.begin(), bytes, Mouse.CursorImage.begin() + SpriteHeaderBytes);
}

// Draws the cursor on the new page before it is shown; the old page is
// cleaned only once the display has moved away from it.
void BeginCursorHandoff(uint16_t oldViewOffsetX, uint16_t oldViewOffsetY) {
  handoff = {oldViewOffsetX, oldViewOffsetY, Mouse.CursorX, Mouse.CursorY};
  Mouse.CursorFlipSave = Mouse.CursorSaveUnder;
  Mouse.CursorVisible = 0;
  ShowCursor();
}

void FinishCursorHandoff() {
  WaitForRetraceStart();
  DrawOnPage(handoff.OldViewOffsetX, handoff.OldViewOffsetY, NoKey, [] {
    PutSprite(static_cast<int16_t>(handoff.OldCursorX), static_cast<int16_t>(handoff.OldCursorY),
              Mouse.CursorFlipSave);
  });
}
