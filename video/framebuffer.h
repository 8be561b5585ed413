// The pixel formats, single pixels and the EMS drawing target. Addresses,
// banks and runs of pixels are the pixel engine's (video/pixel_engine.h).
#pragma once
#include <cstdint>

#include "video/pixel_engine.h"
#include "video/screen_state.h"

// Colour value <-> stored pixel for the current BitsPerPixel. Inline, as
// every span and shape packs its colour once.
inline uint32_t PackColour(int32_t colour) {
  const auto value = static_cast<uint32_t>(colour);
  const uint32_t r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
  switch (Screen.BitsPerPixel) {
    case 8: return value & 0xFF;
    // R keeps six bits: its bit 5 lands in bit 15 of the word.
    case 15: return ((r & 0x3F) << 10 | (g & 0x1F) << 5 | (b & 0x1F)) & 0xFFFF;
    case 16: return (r & 0x1F) << 11 | (g & 0x3F) << 5 | (b & 0x1F);
    case 32: return value;
    default: return 0;
  }
}
int32_t UnpackPixel(uint32_t stored);
// The stored pixel repeated to 32 bits (byte x4, word x2, or the value).
inline uint32_t FillValue(int32_t colour) {
  // By the colour format, not the pixel size: the two differ only when the
  // pixel format was not matched to the mode, and then the pattern still
  // follows the colour.
  const uint32_t stored = PackColour(colour);
  switch (Screen.BitsPerPixel) {
    case 8: return stored * 0x01010101u;
    case 15:
    case 16: return stored * 0x00010001u;
    default: return stored;
  }
}

// One pixel of the current target; outside it or the clip rectangle
// nothing is stored. GetPixel reads the whole target.
void PutPixel(int16_t x, int16_t y, int32_t colour);
int32_t GetPixel(int16_t x, int16_t y);
// Later drawing goes to the width x height surface in that EMS allocation.
void SetEmsTarget(int16_t handle, int16_t width, int16_t height);
