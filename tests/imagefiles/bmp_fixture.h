// Hand-made BMP files for the reader's edge cases and faults.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "imagefiles/bmp_header.h"

namespace rvtest {

struct BmpFixture {
  uint16_t Bits = 8;
  int32_t Width = 1;
  int32_t Height = 1;
  uint32_t InfoHeaderSize = 40;
  std::vector<std::array<uint8_t, 4>> Palette;  // blue, green, red, reserved
  std::vector<uint8_t> Pixels;                  // the stored rows, bottom first
  int64_t PixelDataOffset = -1;                 // -1: right after the palette
  uint32_t ImageSize = 0;                       // the declared size of the pixel data

  std::vector<uint8_t> Bytes() const {
    BmpHeader header;
    header.Signature = BmpSignature;
    header.InfoHeaderSize = InfoHeaderSize;
    header.Width = Width;
    header.Height = Height;
    header.Planes = 1;
    header.BitsPerPixel = Bits;
    header.ImageSize = ImageSize;
    const size_t paletteAt = 14 + InfoHeaderSize;
    const size_t pixelsAt = paletteAt + 4 * Palette.size();
    header.PixelDataOffset = static_cast<uint32_t>(PixelDataOffset < 0 ? int64_t(pixelsAt) : PixelDataOffset);
    const auto layout = BmpHeaderLayout(header);
    std::vector<uint8_t> file(layout.begin(), layout.end());
    file.resize(paletteAt, 0);
    for (const auto& entry : Palette) file.insert(file.end(), entry.begin(), entry.end());
    file.insert(file.end(), Pixels.begin(), Pixels.end());
    return file;
  }
};

}  // namespace rvtest
