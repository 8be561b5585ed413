// Pixels that the GIF and PCX readers decode one at a time, handed to the
// pixel engine's gatherer, which stores those that lie side by side in the
// target's memory as one run. The bytes stored, the banks selected and
// their order are those of storing each pixel on its own; no colour key
// applies, as none does to a single pixel.
//
// The pixel format colours are packed for is taken at the first AddPixel
// or AddPixels.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "video/framebuffer.h"
#include "video/pixel_engine.h"
#include "video/screen_state.h"

struct DecodedPixels {
  RunGatherer Run;
  // Colours 0..255, the readers' palette indices, packed once.
  bool Packing = false;  // Drawn and Packed are set
  bool Drawn = false;    // PutPixel draws in this pixel format
  bool Bytes = false;    // one byte a pixel, a colour's low byte (8 bits)
  std::array<uint32_t, 256> Packed{};
};

// Stores the gathered pixels; due before anything else draws or reads the
// target.
inline void FlushPixels(DecodedPixels& pixels) { pixels.Run.Flush(); }
// Sets Drawn and Packed for the current pixel format.
void PreparePacking(DecodedPixels& pixels);

// As PlotPoint(x, y, packed): nothing outside the drawing area.
inline void AddPoint(DecodedPixels& pixels, int16_t x, int16_t y, uint32_t packed) {
  if (!InsideDrawingArea(x, y)) return;
  // Four bytes whatever the pixel size: the gatherer has room, and the next
  // pixel overwrites what lies beyond this one.
  std::memcpy(pixels.Run.Next(AddressOf(x, y), Screen.BytesPerPixel), &packed, 4);
}

inline uint32_t PackedColour(const DecodedPixels& pixels, uint32_t colour) {
  return colour < pixels.Packed.size() ? pixels.Packed[colour] : PackColour(static_cast<int32_t>(colour));
}

// As PutPixel(x, y, colour): packed for the mode; nothing outside the
// drawing area or in a pixel format the library does not draw.
inline void AddPixel(DecodedPixels& pixels, int16_t x, int16_t y, int32_t colour) {
  if (!pixels.Packing) PreparePacking(pixels);
  if (!pixels.Drawn) return;
  // Unsigned: negative colours are packed as they come, like the large ones.
  AddPoint(pixels, x, y, PackedColour(pixels, static_cast<uint32_t>(colour)));
}

// AddPixels where the colours may need clipping, or packing first, or are
// many.
void AddPixelsClipped(DecodedPixels& pixels, int16_t x, int16_t y, std::span<const uint16_t> colours);

// Colours handed to the gatherer at a time: well inside its buffer.
inline constexpr uint32_t DecodedPiecePixels = 512;

// AddPixel for each colour in turn, from column x to the right; the last
// column is at most 32767. Inline for the usual piece (a GIF string inside
// the target): one address and the packed colours.
inline void AddPixels(DecodedPixels& pixels, int16_t x, int16_t y, std::span<const uint16_t> colours) {
  const auto count = static_cast<uint32_t>(colours.size());
  const TargetArea area = DrawingArea();
  const bool inside = y >= area.Top && y <= area.Bottom && x >= area.Left && int32_t{x} + int32_t(count) - 1 <= area.Right;
  if (!pixels.Drawn || !inside || count == 0 || count > DecodedPiecePixels || !PixelsSideBySide(x, count)) {
    AddPixelsClipped(pixels, x, y, colours);
    return;
  }
  const uint32_t step = Screen.BytesPerPixel;
  uint8_t* to = pixels.Run.Next(AddressOf(x, y), count * step);
  if (pixels.Bytes) {
    for (const uint16_t colour : colours) *to++ = static_cast<uint8_t>(colour);
    return;
  }
  for (const uint16_t colour : colours) {
    const uint32_t packed = PackedColour(pixels, colour);
    std::memcpy(to, &packed, 4);  // as in AddPoint
    to += step;
  }
}
