#include "gfx/library_procs.h"

#include <string>
#include <utility>

#include "platform/mouse_driver.h"
#include "video/mouse.h"
#include "video/sprites.h"
#include "video/text.h"

namespace {

constexpr uint16_t DoubleSpeedThreshold = 64;

// The driver takes registers: a negative coordinate reaches it as its
// 16-bit two's complement.
uint16_t Register(int16_t value) { return static_cast<uint16_t>(value); }

// PrintText draws in the ROM font chosen at mode set. This is where a user
// font kept in extended memory is made current for the length of the draw.
void DrawInPrintFont(int16_t x, int16_t y, std::string_view zeroTerminated, int32_t foreground,
                     int32_t background) {
  DrawText(x, y, zeroTerminated, foreground, background);
}

}  // namespace

void CaptureSprite(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> buffer) {
  GetSprite(x1, y1, x2, y2, buffer);
}

void ShowSprite(int16_t x, int16_t y, std::span<const uint8_t> buffer) { PutSprite(x, y, buffer); }

void PrintText(int16_t x, int16_t y, std::string_view text, int32_t foreground, int32_t background) {
  std::string copy(text);
  copy.push_back('\0');  // the video core reads up to a zero byte
  DrawInPrintFont(x, y, copy, foreground, background);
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
