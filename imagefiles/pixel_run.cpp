#include "imagefiles/pixel_run.h"

#include <algorithm>

#include "video/framebuffer.h"
#include "video/screen_state.h"

namespace {

// A run never spans more than the 16-bit column of one row, plus the tail
// of its last pixel.
constexpr size_t RunBufferBytes = 0x10000 + 4;

bool InsideTarget(int16_t x, int16_t y) {
  // Unsigned comparison: negative coordinates are outside too.
  return static_cast<uint16_t>(x) < Screen.Width && static_cast<uint16_t>(y) < Screen.Height;
}

// The depths PutPixel draws in; it stores nothing in any other.
bool DrawnFormat() {
  const uint8_t bits = Screen.BitsPerPixel;
  return bits == 8 || bits == 15 || bits == 16 || bits == 32;
}

// AddressOf keeps the column (x + PageOffsetX) << PixelShift in 16 bits:
// the run may go on only as far as that stays unwrapped, since a wrapped
// pixel is not next to its left neighbour.
int32_t LastContiguousColumn(int16_t x) {
  const auto column = static_cast<uint16_t>(x + Screen.PageOffsetX);
  const uint32_t widest = 0xFFFFu >> Screen.PixelShift;
  return column > widest ? x : int32_t{x} + static_cast<int32_t>(widest - column);
}

void StartRun(PixelRun& run, int16_t x, int16_t y) {
  FlushPixels(run);
  if (run.Bytes.empty()) run.Bytes.resize(RunBufferBytes);
  run.Y = y;
  run.FirstX = x;
  run.LastX = LastContiguousColumn(x);
}

void Append(PixelRun& run, int16_t x, int16_t y, uint32_t stored) {
  if (y != run.Y || int32_t{x} != run.FirstX + static_cast<int32_t>(run.Count) || x > run.LastX) StartRun(run, x, y);
  StorePixel(run.Bytes.data() + (run.Count << Screen.PixelShift), stored);
  ++run.Count;
}

}  // namespace

void AddPixel(PixelRun& run, int16_t x, int16_t y, int32_t colour) {
  if (!InsideTarget(x, y) || !DrawnFormat()) return;
  Append(run, x, y, PackColour(colour));
}

void AddPoint(PixelRun& run, int16_t x, int16_t y, uint32_t packed) {
  if (!InsideTarget(x, y)) return;
  Append(run, x, y, packed);
}

void FlushPixels(PixelRun& run) {
  if (run.Count == 0) return;
  PixelAddress at = AddressOf(run.FirstX, run.Y);
  WriteRun(at, run.Bytes.data(), run.Count, -1);
  run.Count = 0;
  run.LastX = -1;  // the next pixel starts afresh
}
