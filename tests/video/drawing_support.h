// Reading drawn pixels back straight from video memory, so that checks do not
// depend on the drawing code's own addressing.
#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include "machine/devices.h"
#include "video/screen_state.h"

namespace rvtest {

struct Point {
  int X = 0;
  int Y = 0;
  auto operator<=>(const Point&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << '(' << p.X << ',' << p.Y << ')';
  }
};

// Byte `byte` of pixel (x, y) of page `page` of the screen.
inline uint8_t ScreenByte(int x, int y, int page = 0, int byte = 0) {
  const uint32_t row = static_cast<uint32_t>(y + page * Screen.ScreenHeight);
  const uint32_t at = row * Screen.ScreenBytesPerLine +
                      (static_cast<uint32_t>(x) << Screen.PixelShift) + static_cast<uint32_t>(byte);
  return machine::VideoMemory()[at];
}

// The stored pixel of (x, y) on page 0, BytesPerPixel bytes, low byte first.
inline uint32_t StoredPixel(int x, int y) {
  uint32_t value = 0;
  for (int b = Screen.BytesPerPixel - 1; b >= 0; --b) value = (value << 8) | ScreenByte(x, y, 0, b);
  return value;
}

// Pixels of page 0 within [x0, x1] x [y0, y1] whose stored value is not 0,
// in row order.
inline std::vector<Point> PaintedPoints(int x0, int y0, int x1, int y1) {
  std::vector<Point> points;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (StoredPixel(x, y) != 0) points.push_back({x, y});
  return points;
}

}  // namespace rvtest
