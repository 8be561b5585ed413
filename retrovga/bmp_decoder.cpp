// BMP pictures of every kind the format core reads: 1-, 2-, 4- and 8-bit
// palettes (OS/2 three-byte entries too), RLE4 and RLE8, 16- and 32-bit
// pixels with or without bit fields (and alpha), 24-bit; either row order.
#include <algorithm>

#include "imagefiles/bmp_rows.h"
#include "retrovga/decoders.h"

namespace rv {

namespace {

DecodedImage Failure(std::string& error, std::string reason) {
  error = std::move(reason);
  return {};
}

std::string KindOf(const BmpInfo& info) {
  std::string kind = std::to_string(info.Bits) + "-bit ";
  if (info.Compression == BmpRle8) kind += "RLE8 ";
  if (info.Compression == BmpRle4) kind += "RLE4 ";
  if (info.Compression == BmpBitFields || info.Compression == BmpAlphaBitFields) kind += "bit-field ";
  if (info.HeaderSize < 40) kind += "OS/2 ";
  kind += "BMP";
  if (info.Masks[3].Mask != 0) kind += " with alpha";
  return kind;
}

// Entries past the ones the file declares, or past its end, stay black:
// an index beyond the palette shows black in every depth.
void ReadPalette(std::span<const uint8_t> bytes, const BmpInfo& info, DecodedImage& image) {
  for (size_t i = 0; i < info.PaletteEntries; ++i) {
    const size_t at = size_t(info.PaletteAt) + i * info.PaletteEntryBytes;
    if (info.PaletteAt < 0 || at + 3 > bytes.size()) break;
    image.Palette[3 * i] = bytes[at + 2];
    image.Palette[3 * i + 1] = bytes[at + 1];
    image.Palette[3 * i + 2] = bytes[at];
  }
}

// One stored row into the image's row `to`.
void UnpackRow(std::span<const uint8_t> from, const BmpInfo& info, DecodedImage& image, size_t row) {
  const auto width = static_cast<size_t>(image.Width);
  if (info.Bits <= 8) {
    uint8_t* to = image.Samples.data() + row * width;
    for (size_t x = 0; x < width; ++x) to[x] = BmpIndexAt(from, info.Bits, x);
    return;
  }
  uint8_t* to = image.Samples.data() + row * width * 3;
  for (size_t x = 0; x < width; ++x, to += 3) {
    if (info.Bits == 24) {
      to[0] = from[3 * x + 2], to[1] = from[3 * x + 1], to[2] = from[3 * x];
      continue;
    }
    const uint32_t pixel = info.Bits == 16 ? WordAt(from, 2 * x) : DwordAt(from, 4 * x);
    to[0] = MaskedComponent(pixel, info.Masks[0]);
    to[1] = MaskedComponent(pixel, info.Masks[1]);
    to[2] = MaskedComponent(pixel, info.Masks[2]);
    // Alpha below half is see-through.
    if (!image.Transparent.empty()) image.Transparent[row * width + x] = MaskedComponent(pixel, info.Masks[3]) < 128;
  }
}

bool ReadRows(std::span<const uint8_t> bytes, const BmpInfo& info, DecodedImage& image) {
  const auto rows = static_cast<size_t>(image.Height);
  const auto stride = static_cast<size_t>(StandardRowBytes(image.Width, info.Bits));
  const size_t rowBytes = (size_t(image.Width) * info.Bits + 7) / 8;
  // The last row needs only its own bytes, not its padding.
  if (info.PixelData > bytes.size() || bytes.size() - info.PixelData < rowBytes ||
      (bytes.size() - info.PixelData - rowBytes) / stride < rows - 1)
    return false;
  for (size_t r = 0; r < rows; ++r) {
    const size_t fileRow = info.Height < 0 ? r : rows - 1 - r;
    UnpackRow(bytes.subspan(info.PixelData + fileRow * stride, rowBytes), info, image, r);
  }
  return true;
}

}  // namespace

DecodedImage DecodeBmp(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < 18 || bytes[0] != 'B' || bytes[1] != 'M') return Failure(error, "not a BMP file");
  ByteReader file = MemoryReader(bytes);
  const BmpInfo info = ReadBmpInfo(file, error);
  if (!error.empty()) return {};
  if (bytes.size() < size_t(info.PaletteAt)) return Failure(error, "BMP file is truncated");
  const int64_t rows = info.Height < 0 ? -int64_t{info.Height} : info.Height;
  if (!PictureSizeUsable(info.Width, rows, error)) return {};
  const bool rle = info.Compression == BmpRle4 || info.Compression == BmpRle8;
  // Uncompressed rows must be there before anything is allocated; RLE data
  // can code a whole row in two bytes, so at least that.
  const int64_t dataBytes = int64_t(bytes.size()) - int64_t{info.PixelData};
  if (dataBytes <= 0 || (rle && dataBytes < 2 * rows)) return Failure(error, "BMP file is truncated");
  DecodedImage image = BlankImage(info.Width, static_cast<int>(rows), info.Bits <= 8);
  image.FromBmp24 = info.Bits == 24;
  image.Kind = KindOf(info);
  if (info.Masks[3].Mask != 0) image.Transparent.assign(image.Samples.size() / 3, 0);
  if (image.Indexed) ReadPalette(bytes, info, image);
  bool whole = false;
  if (rle) {
    // A reader of its own: the header's fixed-size reads run past the end
    // of a small file, and that must not count as the data's end.
    ByteReader data = MemoryReader(bytes);
    data.Position = info.PixelData;
    whole = DecodeBmpRle(data, info.Bits, image.Width, image.Height, image.Samples);
  } else {
    whole = ReadRows(bytes, info, image);
  }
  if (!whole) return Failure(error, "BMP file is truncated");
  return image;
}

}  // namespace rv
