/*
 * Turns the headers of a BMP file into a BmpInfo, and its packed, masked or run-length coded
 * pixels into plain values. ReadBmpInfo reads either header form, settles the colour masks and the
 * palette's place and length, and only then judges whether the kind is supported. The pixel
 * helpers work on values handed to them, while DecodeBmpRle reads on from the reader's current
 * position, so the caller must first place the reader at the coded data.
 */
#include "imagefiles/bmp_rows.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace {

constexpr int64_t InfoAt = 14;
constexpr uint32_t Os2CoreHeader = 12;
constexpr uint32_t WindowsHeader = 40;
constexpr uint32_t LargestHeader = 124;

// Shift is the lowest set bit and Bits the span up to the highest: 0x03E0 gives Shift 5 and Bits
// 32 - 22 - 5 = 5. A zero mask returns early, since the subtraction would go negative.
BmpMask MaskOf(uint32_t mask) {
  BmpMask m;
  m.Mask = mask;
  if (mask == 0) return m;
  m.Shift = static_cast<uint8_t>(std::countr_zero(mask));
  m.Bits = static_cast<uint8_t>(32 - std::countl_zero(mask) - m.Shift);
  return m;
}

void DefaultMasks(BmpInfo& info) {
  if (info.Bits == 16) info.Masks = {MaskOf(0x7C00), MaskOf(0x03E0), MaskOf(0x001F), MaskOf(0)};
  else info.Masks = {MaskOf(0xFF0000), MaskOf(0x00FF00), MaskOf(0x0000FF), MaskOf(0)};
}

// The masks follow a 40-byte header; larger headers hold them at 40.
void ReadMasks(std::span<const uint8_t> header, std::span<const uint8_t> after, BmpInfo& info) {
  // A header of 52 bytes has room for three masks at offset 40, and one of 56 for alpha too. With
  // a shorter header only the compression code tells whether a fourth mask follows.
  const bool inHeader = info.HeaderSize >= 52;
  const auto at = [&](size_t k) { return inHeader ? DwordAt(header, 40 + 4 * k) : DwordAt(after, 4 * k); };
  const bool alpha = inHeader ? info.HeaderSize >= 56 : info.Compression == BmpAlphaBitFields;
  info.Masks = {MaskOf(at(0)), MaskOf(at(1)), MaskOf(at(2)), MaskOf(alpha ? at(3) : 0)};
}

std::string CompressionProblem(const BmpInfo& info) {
  // These tests come before the switch because codes 3 and 4 mean bit fields and JPEG in Windows
  // headers.
  const bool os2v2 = info.HeaderSize == 16 || info.HeaderSize == 64;
  if (os2v2 && info.Compression == 3) return "OS/2 Huffman-coded BMP not supported";
  if (os2v2 && info.Compression == 4) return "OS/2 RLE24 BMP not supported";
  switch (info.Compression) {
    case BmpRgb: return "";
    case BmpRle8: return info.Bits == 8 ? "" : "BMP RLE8 with " + std::to_string(info.Bits) + " bits is damaged";
    case BmpRle4: return info.Bits == 4 ? "" : "BMP RLE4 with " + std::to_string(info.Bits) + " bits is damaged";
    case BmpBitFields:
    case BmpAlphaBitFields:
      return info.Bits == 16 || info.Bits == 32
                 ? ""
                 : "bit-field BMP with " + std::to_string(info.Bits) + " bits not supported";
    case BmpJpeg: return "BMP holding a JPEG not supported";
    case BmpPng: return "BMP holding a PNG not supported";
    default: return "BMP compression " + std::to_string(info.Compression) + " not supported";
  }
}

std::string KindProblem(const BmpInfo& info) {
  if (info.HeaderSize < Os2CoreHeader || (info.HeaderSize > Os2CoreHeader && info.HeaderSize < 16))
    return "BMP information header of " + std::to_string(info.HeaderSize) + " bytes not supported";
  switch (info.Bits) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: return "BMP bit depth " + std::to_string(info.Bits) + " not supported";
  }
  if (info.Planes != 1) return "BMP with " + std::to_string(info.Planes) + " planes is damaged";
  if (const std::string problem = CompressionProblem(info); !problem.empty()) return problem;
  const bool rle = info.Compression == BmpRle4 || info.Compression == BmpRle8;
  if (rle && info.Height < 0) return "top-down BMP cannot be run-length coded: damaged";
  // Only red, green and blue must be present; an empty alpha mask is allowed. Uncompressed images
  // pass through their default masks.
  for (size_t k = 0; k < 3 && info.Bits >= 16; ++k)
    if (info.Masks[k].Mask == 0) return "bit-field BMP with an empty colour mask";
  return "";
}

}  // namespace

BmpInfo ReadBmpInfo(ByteReader& file, std::string& error) {
  std::array<uint8_t, InfoAt + LargestHeader + 16> bytes{};
  ReadAt(file, 0, bytes);
  const std::span<const uint8_t> header = std::span<const uint8_t>(bytes).subspan(InfoAt);
  BmpInfo info;
  info.PixelData = DwordAt(bytes, 10);
  info.HeaderSize = DwordAt(header, 0);
  // The 12-byte header has 16-bit sizes, 3-byte palette entries and no compression or palette
  // count, so those two keep their initial values here.
  if (info.HeaderSize == Os2CoreHeader) {
    info.Os2Core = true;
    info.Width = static_cast<int16_t>(WordAt(header, 4));
    info.Height = static_cast<int16_t>(WordAt(header, 6));
    info.Planes = WordAt(header, 8);
    info.Bits = WordAt(header, 10);
    info.PaletteEntryBytes = 3;
  } else {
    // OS/2 2.x headers (16 to 64 bytes) end early: the fields they leave out are 0.
    std::array<uint8_t, LargestHeader> fields{};
    // Copying only the declared bytes keeps what follows a short header from being read as fields:
    // with 16 bytes, the compression at offset 16 comes out as 0.
    std::copy_n(header.begin(), std::min<uint32_t>(info.HeaderSize, LargestHeader), fields.begin());
    info.Width = static_cast<int32_t>(DwordAt(fields, 4));
    info.Height = static_cast<int32_t>(DwordAt(fields, 8));
    info.Planes = WordAt(fields, 12);
    info.Bits = WordAt(fields, 14);
    info.Compression = DwordAt(fields, 16);
    info.PaletteEntries = DwordAt(fields, 32);
  }
  const int64_t headerEnd = InfoAt + int64_t{info.HeaderSize};
  int64_t masksBytes = 0;
  DefaultMasks(info);
  if (info.Compression == BmpBitFields || info.Compression == BmpAlphaBitFields) {
    // Only a 40-byte header leaves the masks outside its own size, which pushes the palette back:
    // with three masks it starts at 14 + 40 + 12 = 66.
    if (info.HeaderSize == WindowsHeader) masksBytes = info.Compression == BmpBitFields ? 12 : 16;
    std::array<uint8_t, 16> after{};
    ReadAt(file, headerEnd, after);
    ReadMasks(header, after, info);
  }
  info.PaletteAt = headerEnd + masksBytes;
  // A count of 0 means a full palette, and one too large is cut to it: at 8 bits both 0 and 300
  // become 256, while 10 stays 10. Depths above 8 get 0.
  const uint32_t most = info.Bits <= 8 ? 1u << info.Bits : 0;
  if (info.PaletteEntries == 0 || info.PaletteEntries > most) info.PaletteEntries = most;
  // Comes last because the check needs the final masks. The info is returned even with an error
  // set, so callers must look at the error before using it.
  error = KindProblem(info);
  return info;
}

uint8_t BmpIndexAt(std::span<const uint8_t> row, uint16_t bits, size_t k) {
  switch (bits) {
    case 1: return BmpIndexAt<1>(row, k);
    case 2: return BmpIndexAt<2>(row, k);
    case 4: return BmpIndexAt<4>(row, k);
    default: return BmpIndexAt<8>(row, k);
  }
}

// Scales the field to 0..255, rounding down: in a 5-bit field 31 gives 255 and 16 gives 16 * 255 /
// 31 = 131. The 64-bit arithmetic leaves room for a mask of all 32 bits, and the early return
// avoids dividing by zero.
uint8_t MaskedComponent(uint32_t pixel, const BmpMask& mask) {
  if (mask.Bits == 0) return 0;
  const uint64_t most = (uint64_t{1} << mask.Bits) - 1;
  const uint64_t value = (pixel & mask.Mask) >> mask.Shift;
  return static_cast<uint8_t>(value * 255 / most);
}

namespace {

// Where the next pixel of run-length data goes; rows count from the bottom.
struct RleCursor {
  int32_t Width, Height;
  std::span<uint8_t> Indices;
  int32_t X = 0, Y = 0;
  void Put(uint8_t index) {
    // Pixels past the right edge are dropped, not wrapped to the next row.
    if (X < Width && Y < Height) Indices[static_cast<size_t>(Height - 1 - Y) * static_cast<size_t>(Width) + size_t(X)] = index;
    // X moves on even when the pixel was dropped, so the rest of an overlong row is dropped too,
    // until an end-of-row code resets X.
    ++X;
  }
  bool Finished() const { return Y >= Height; }
};

// Pixel k of a run or of absolute data: RLE4 packs two a byte, high half first.
uint8_t RlePixel(uint8_t byte, uint16_t bits, uint32_t k) {
  if (bits == 8) return byte;
  return static_cast<uint8_t>(k % 2 == 0 ? byte >> 4 : byte & 0x0F);
}

}  // namespace

// Returns false when the data runs out, with the pixels decoded so far left in `indices`. That
// span must hold width * height entries, top row first; entries the codes skip keep the caller's
// values.
bool DecodeBmpRle(ByteReader& file, uint16_t bits, int32_t width, int32_t height, std::span<uint8_t> indices) {
  RleCursor at{width, height, indices};
  std::vector<uint8_t> absolute;
  while (!at.Finished()) {
    const uint8_t count = NextByte(file), value = NextByte(file);
    if (file.Truncated) return false;
    if (count > 0) {
      // In RLE4 the two halves alternate: count 5 with value 0x47 draws 4, 7, 4, 7, 4.
      for (uint32_t k = 0; k < count; ++k) at.Put(RlePixel(value, bits, k));
      continue;
    }
    switch (value) {
      case 0: at.X = 0, ++at.Y; break;  // end of the row
      case 1: return true;              // end of the bitmap
      case 2: {                         // move right and up
        const uint8_t dx = NextByte(file), dy = NextByte(file);
        at.X += dx, at.Y += dy;
        break;
      }
      default: {
        // `value` pixels as they are, padded to a whole 16-bit word.
        const uint32_t bytes = bits == 8 ? value : (value + 1u) / 2;
        // The padding must be read as well, or the next code pair would start a byte early: 5 RLE4
        // pixels take 3 bytes, read as 4.
        absolute.resize((bytes + 1) / 2 * 2);
        ReadNext(file, absolute);
        for (uint32_t k = 0; k < value; ++k) at.Put(RlePixel(absolute[bits == 8 ? k : k / 2], bits, k));
      }
    }
    // Catches data that ended inside a move or absolute run, after the check on the code pair had
    // passed.
    if (file.Truncated) return false;
  }
  return true;
}
