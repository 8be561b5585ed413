#include "imagefiles/decoded_pixels.h"

#include <algorithm>

namespace {

// The depths PutPixel draws in; it stores nothing in any other.
bool DrawnFormat() {
  const uint8_t bits = Screen.BitsPerPixel;
  return bits == 8 || bits == 15 || bits == 16 || bits == 32;
}

}  // namespace

void PreparePacking(DecodedPixels& pixels) {
  pixels.Drawn = DrawnFormat();
  // What PackColour gives at 8 bits, for every colour.
  pixels.Bytes = Screen.BitsPerPixel == 8 && Screen.BytesPerPixel == 1;
  for (size_t i = 0; i < pixels.Packed.size(); ++i) pixels.Packed[i] = PackColour(static_cast<int32_t>(i));
  pixels.Packing = true;
}

void AddPixelsClipped(DecodedPixels& pixels, int16_t x, int16_t y, std::span<const uint16_t> colours) {
  if (!pixels.Packing) PreparePacking(pixels);
  const TargetArea area = DrawingArea();
  if (!pixels.Drawn || y < area.Top || y > area.Bottom) return;
  // The colours that land inside the area's columns.
  const int32_t end = std::min<int32_t>(static_cast<int32_t>(colours.size()), area.Right + 1 - x);
  const uint32_t step = Screen.BytesPerPixel;
  for (int32_t i = std::max<int32_t>(0, area.Left - x); i < end;) {
    const auto column = static_cast<int16_t>(x + i);
    const uint32_t piece = std::min({static_cast<uint32_t>(end - i), DecodedPiecePixels, PixelsSideBySideFrom(column)});
    uint8_t* to = pixels.Run.Next(AddressOf(column, y), piece * step);
    for (uint32_t k = 0; k < piece; ++k, to += step) {
      const uint32_t packed = PackedColour(pixels, colours[static_cast<size_t>(i) + k]);
      std::memcpy(to, &packed, 4);  // as in AddPoint
    }
    i += static_cast<int32_t>(piece);
  }
}
