// BmpHeader: the first 54 bytes of a Windows bitmap file, little-endian.
//
//   0 signature "BM"     2 file size       6, 8 reserved   10 pixel data offset
//  14 info header size  18 width (signed) 22 height (signed, >0: bottom row first)
//  26 planes            28 bits per pixel 30 compression   34 image size
//  38, 42 resolution    46 colours used   50 important colours
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr uint16_t BmpSignature = 0x4D42;
inline constexpr size_t BmpHeaderBytes = 54;

struct BmpHeader {
  uint16_t Signature = 0;
  uint32_t FileSize = 0;
  uint16_t Reserved1 = 0;
  uint16_t Reserved2 = 0;
  uint32_t PixelDataOffset = 0;
  uint32_t InfoHeaderSize = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t Planes = 0;
  uint16_t BitsPerPixel = 0;
  uint32_t Compression = 0;
  uint32_t ImageSize = 0;
  int32_t HorizontalResolution = 0;
  int32_t VerticalResolution = 0;
  uint32_t ColoursUsed = 0;
  uint32_t ImportantColours = 0;
};

// The header from its 54 bytes, and back.
BmpHeader ParseBmpHeader(const std::array<uint8_t, BmpHeaderBytes>& bytes);
std::array<uint8_t, BmpHeaderBytes> BmpHeaderLayout(const BmpHeader& header);
