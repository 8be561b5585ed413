// Pixels that the GIF and PCX readers decode one at a time, gathered while
// they lie side by side in the target's memory and stored as one run. The
// bytes stored, the banks selected and their order are those of storing
// each pixel on its own; no colour key applies, as none does to a single
// pixel.
#pragma once
#include <cstdint>
#include <vector>

struct PixelRun {
  int16_t Y = 0;
  int16_t FirstX = 0;
  int32_t LastX = -1;  // the furthest column the run reaches without its address wrapping
  uint32_t Count = 0;
  std::vector<uint8_t> Bytes;  // Count stored pixels
};

// As PutPixel(x, y, colour): packed for the mode; nothing outside the
// target or in a pixel format the library does not draw.
void AddPixel(PixelRun& run, int16_t x, int16_t y, int32_t colour);
// As PlotPoint(x, y, packed): nothing outside the target.
void AddPoint(PixelRun& run, int16_t x, int16_t y, uint32_t packed);
// Stores the gathered pixels; due before anything else draws or reads the
// target.
void FlushPixels(PixelRun& run);
