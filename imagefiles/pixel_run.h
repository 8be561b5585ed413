// Pixels that the GIF and PCX readers decode one at a time, gathered while
// they lie side by side in the target's memory and stored as one run. The
// bytes stored, the banks selected and their order are those of storing
// each pixel on its own; no colour key applies, as none does to a single
// pixel.
//
// A run lives for one drawing call: the pixel format it packs colours for
// is taken at its first AddPixel.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "video/framebuffer.h"
#include "video/screen_state.h"

struct PixelRun {
  int16_t Y = 0;
  int16_t FirstX = 0;
  int32_t NextX = 0;   // where the run goes on
  int32_t LastX = -1;  // the furthest column it reaches without its address wrapping
  uint32_t Count = 0;
  std::vector<uint8_t> Bytes;  // Count stored pixels, and room for four bytes more
  // Colours 0..255, the readers' palette indices, packed once.
  bool Packing = false;  // Drawn and Packed are set
  bool Drawn = false;    // PutPixel draws in this pixel format
  std::array<uint32_t, 256> Packed{};
};

// Stores the gathered pixels; due before anything else draws or reads the
// target.
void FlushPixels(PixelRun& run);
// Flushes and starts a run at (x, y).
void StartRun(PixelRun& run, int16_t x, int16_t y);
// Sets Drawn and Packed for the current pixel format.
void PreparePacking(PixelRun& run);

// As PlotPoint(x, y, packed): nothing outside the target. Inline, as the
// readers add most pixels this way or through AddPixel.
inline void AddPoint(PixelRun& run, int16_t x, int16_t y, uint32_t packed) {
  // Unsigned comparison: negative coordinates are outside too.
  if (static_cast<uint16_t>(x) >= Screen.Width || static_cast<uint16_t>(y) >= Screen.Height) return;
  if (y != run.Y || x != run.NextX || x > run.LastX) StartRun(run, x, y);
  // Four bytes whatever the pixel size: the buffer has room, and the next
  // pixel overwrites what lies beyond this one.
  std::memcpy(run.Bytes.data() + (run.Count << Screen.PixelShift), &packed, 4);
  ++run.Count;
  ++run.NextX;
}

// As PutPixel(x, y, colour): packed for the mode; nothing outside the
// target or in a pixel format the library does not draw.
inline void AddPixel(PixelRun& run, int16_t x, int16_t y, int32_t colour) {
  if (!run.Packing) PreparePacking(run);
  if (!run.Drawn) return;
  // Unsigned: negative colours are packed as they come, like the large ones.
  const auto index = static_cast<uint32_t>(colour);
  AddPoint(run, x, y, index < run.Packed.size() ? run.Packed[index] : PackColour(colour));
}

// Packed colours on at the run's end, which they continue.
inline void AppendPacked(PixelRun& run, std::span<const uint16_t> colours) {
  const size_t step = size_t{1} << Screen.PixelShift;
  uint8_t* to = run.Bytes.data() + run.Count * step;
  for (const uint16_t colour : colours) {
    const uint32_t packed = colour < run.Packed.size() ? run.Packed[colour] : PackColour(colour);
    std::memcpy(to, &packed, 4);  // as in AddPoint
    to += step;
  }
  run.Count += static_cast<uint32_t>(colours.size());
  run.NextX += static_cast<int32_t>(colours.size());
}

// AddPixels where the colours may start a run or need clipping.
void AddPixelsClipped(PixelRun& run, int16_t x, int16_t y, std::span<const uint16_t> colours);

// AddPixel for each colour in turn, from column x to the right; the last
// column is at most 32767.
inline void AddPixels(PixelRun& run, int16_t x, int16_t y, std::span<const uint16_t> colours) {
  const int32_t last = x + static_cast<int32_t>(colours.size()) - 1;
  // Going on with a run of packed pixels and staying inside the target: no clipping.
  if (run.Drawn && run.Count > 0 && y == run.Y && x == run.NextX && last <= run.LastX && last < Screen.Width)
    AppendPacked(run, colours);
  else
    AddPixelsClipped(run, x, y, colours);
}
