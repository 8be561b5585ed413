#include "gfx/library_procs.h"

#include <utility>

#include "gfx/library_state.h"
#include "offscreen/offscreen_state.h"
#include "offscreen/table_block.h"
#include "platform/mouse_driver.h"
#include "platform/realmode.h"
#include "video/font.h"
#include "video/mouse.h"
#include "video/screen_state.h"
#include "video/sprites.h"
#include "video/text.h"

namespace {

constexpr uint16_t DoubleSpeedThreshold = 64;

// The driver takes registers: a negative coordinate reaches it as its
// 16-bit two's complement.
uint16_t Register(int16_t value) { return static_cast<uint16_t>(value); }

// Room for the UserFontArea, with the two spare bytes the copy always had.
constexpr uint32_t UserFontCopyBytes = UserFontAreaBytes + 2;

// PrintText draws in the ROM font chosen at mode set until a font file is
// loaded; from then on in a fresh copy of the user font from extended
// memory, current only for this draw: the font that was current before comes
// back, so no later text reads the released copy.
void DrawInPrintFont(int16_t x, int16_t y, std::string_view text, int32_t foreground,
                     int32_t background) {
  if (Offscreen.UserFontLoaded == 0) {
    DrawText(x, y, text, foreground, background);
    return;
  }
  const CurrentFont previous = Screen.CurrentFont;
  const platform::ConventionalBuffer copy(UserFontCopyBytes);
  if (!copy.Empty() && LoadUserFont(copy.Address())) SetUserFont(copy.Address().Offset, copy.Address().Segment);
  DrawText(x, y, text, foreground, background);
  Screen.CurrentFont = previous;
}

}  // namespace

void CaptureSprite(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> buffer) {
  GetSprite(x1, y1, x2, y2, buffer);
}

void ShowSprite(int16_t x, int16_t y, std::span<const uint8_t> buffer) { PutSprite(x, y, buffer); }

void PrintText(int16_t x, int16_t y, std::string_view text, int32_t foreground, int32_t background) {
  // The video core stops at a zero byte or the end of the text, whichever
  // comes first: no terminated copy is needed.
  DrawInPrintFont(x, y, text, foreground, background);
}

void SetMouseCursorImage(std::span<const uint8_t> image) {
  HideCursor();
  SetCursorImage(image);
  ShowCursor();
}

void SetMousePosition(int16_t x, int16_t y) { platform::MouseSetPosition(Register(x), Register(y)); }

void SetMouseRange(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  platform::MouseSetHorizontalRange(Register(x1), Register(x2));
  platform::MouseSetVerticalRange(Register(y1), Register(y2));
}

void SetMouseSensitivity(int16_t horizontal, int16_t vertical) {
  platform::MouseSetSensitivity(Register(horizontal), Register(vertical), DoubleSpeedThreshold);
}
