#include "imagefiles/pixel_run.h"

#include <algorithm>

namespace {

// A run holds at most a row of the target, and no more than the 16-bit
// column reaches; four bytes more for the store of its last pixel.
size_t RunBufferBytes() {
  const size_t pixels = std::min<size_t>(Screen.Width, size_t{0x10000} >> Screen.PixelShift);
  return (pixels << Screen.PixelShift) + 4;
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

}  // namespace

void PreparePacking(PixelRun& run) {
  run.Drawn = DrawnFormat();
  for (size_t i = 0; i < run.Packed.size(); ++i) run.Packed[i] = PackColour(static_cast<int32_t>(i));
  run.Packing = true;
}

void AddPixelsClipped(PixelRun& run, int16_t x, int16_t y, std::span<const uint16_t> colours) {
  if (!run.Packing) PreparePacking(run);
  // Unsigned comparison: negative rows are outside too.
  if (!run.Drawn || static_cast<uint16_t>(y) >= Screen.Height) return;
  // The colours that land inside the target's columns.
  const int32_t end = std::min<int32_t>(static_cast<int32_t>(colours.size()), int32_t{Screen.Width} - x);
  for (int32_t i = std::max<int32_t>(0, -x); i < end;) {
    const auto column = static_cast<int16_t>(x + i);
    if (y != run.Y || column != run.NextX || column > run.LastX) StartRun(run, column, y);
    const int32_t piece = std::min(end - i, run.LastX - column + 1);
    AppendPacked(run, colours.subspan(static_cast<size_t>(i), static_cast<size_t>(piece)));
    i += piece;
  }
}

void StartRun(PixelRun& run, int16_t x, int16_t y) {
  FlushPixels(run);
  if (run.Bytes.empty()) run.Bytes.resize(RunBufferBytes());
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
