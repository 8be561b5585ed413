#include "imagefiles/pixel_run.h"

namespace {

// A run never spans more than the 16-bit column of one row.
constexpr size_t RunBufferBytes = 0x10000 + 4;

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

}  // namespace

void PreparePacking(PixelRun& run) {
  run.Drawn = DrawnFormat();
  for (size_t i = 0; i < run.Packed.size(); ++i) run.Packed[i] = PackColour(static_cast<int32_t>(i));
  run.Packing = true;
}

void StartRun(PixelRun& run, int16_t x, int16_t y) {
  FlushPixels(run);
  if (run.Bytes.empty()) run.Bytes.resize(RunBufferBytes);
  run.Y = y;
  run.FirstX = x;
  run.NextX = x;
  run.LastX = LastContiguousColumn(x);
}

void FlushPixels(PixelRun& run) {
  if (run.Count == 0) return;
  PixelAddress at = AddressOf(run.FirstX, run.Y);
  WriteRun(at, run.Bytes.data(), run.Count, -1);
  run.Count = 0;
  run.LastX = -1;  // the next pixel starts afresh
}
