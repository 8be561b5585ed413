// The BMP format core: what the information header says (whatever its
// size: OS/2 1.x, OS/2 2.x, Windows 3 and its later versions), how a pixel
// sits in a stored row, the colour masks of bit-field files, and the RLE4
// and RLE8 state machines. LoadBmp draws the uncompressed kinds it knows
// through it; rv::LoadPicture reads every kind through it.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "imagefiles/byte_reader.h"

inline constexpr uint32_t BmpRgb = 0, BmpRle8 = 1, BmpRle4 = 2, BmpBitFields = 3, BmpJpeg = 4, BmpPng = 5,
                          BmpAlphaBitFields = 6;

// One colour mask of a 16- or 32-bit pixel.
struct BmpMask {
  uint32_t Mask = 0;
  uint8_t Shift = 0;  // of the lowest set bit
  uint8_t Bits = 0;   // set bits above it (a mask with a gap counts to its top)
};

struct BmpInfo {
  uint32_t HeaderSize = 0;
  bool Os2Core = false;  // the 12-byte header: 16-bit sizes, 3-byte palette entries
  int32_t Width = 0;
  int32_t Height = 0;    // negative: top row first
  uint16_t Planes = 0;
  uint16_t Bits = 0;
  uint32_t Compression = BmpRgb;
  uint32_t PixelData = 0;
  int64_t PaletteAt = 0;          // file offset of the first entry
  uint32_t PaletteEntryBytes = 4;
  uint32_t PaletteEntries = 0;    // what the file declares, at most 2^Bits
  std::array<BmpMask, 4> Masks{};  // red, green, blue, alpha (alpha: Mask 0 for none)
};

// The information header at offset 14. Empty `error` when the kind is one
// rv::LoadPicture reads; otherwise the reason, naming the kind.
BmpInfo ReadBmpInfo(ByteReader& file, std::string& error);

// Rows padded to a multiple of 4 bytes, as every writer stores them.
inline int64_t StandardRowBytes(int64_t width, uint16_t bits) { return (width * bits + 31) / 32 * 4; }

// The palette index of pixel k of a stored row of Bits (1, 2, 4 or 8) bits
// a pixel: the leftmost pixel is in the highest bits of its byte.
template <unsigned Bits>
inline uint8_t BmpIndexAt(std::span<const uint8_t> row, size_t k) {
  constexpr unsigned PerByte = 8 / Bits;
  const unsigned shift = 8 - Bits * (1 + static_cast<unsigned>(k % PerByte));
  return static_cast<uint8_t>((row[k / PerByte] >> shift) & ((1u << Bits) - 1));
}
uint8_t BmpIndexAt(std::span<const uint8_t> row, uint16_t bits, size_t k);

// A mask's component as 8 bits: v * 255 / (2^n - 1), rounded down.
uint8_t MaskedComponent(uint32_t pixel, const BmpMask& mask);

// Decodes RLE4 or RLE8 data from the file's running position into
// `indices` (width x height, top row first; what the data skips stays as
// it is). False when the data ends before the end-of-bitmap marker or the
// last row.
bool DecodeBmpRle(ByteReader& file, uint16_t bits, int32_t width, int32_t height, std::span<uint8_t> indices);
