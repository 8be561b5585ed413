#include "imagefiles/bmp_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "gfx/library_state.h"
#include "imagefiles/bmp_header.h"
#include "imagefiles/bmp_rows.h"
#include "imagefiles/dac.h"
#include "imagefiles/file_names.h"
#include "imagefiles/stop.h"
#include "video/screen_state.h"
#include "video/sprites.h"

static_assert(std::endian::native == std::endian::little, "output pixels are stored as little-endian words");

namespace {

struct Rgb {
  uint8_t Red = 0, Green = 0, Blue = 0;
};

// Keeps five bits of each component: the DAC only ever gets even values.
uint8_t DacComponent(uint8_t c) { return static_cast<uint8_t>((c & 0xF8) / 4); }

uint32_t Pack555(Rgb c) { return uint32_t{c.Red / 8u} * 1024 + uint32_t{c.Green / 8u} * 32 + c.Blue / 8u; }
uint32_t Pack565(Rgb c) { return uint32_t{c.Red / 8u} * 2048 + uint32_t{c.Green / 4u} * 32 + c.Blue / 8u; }

uint32_t Pack8888(Rgb c, uint8_t fourth) {
  return c.Blue | uint32_t{c.Green} << 8 | uint32_t{c.Red} << 16 | uint32_t{fourth} << 24;
}

uint32_t PackDirect(Rgb c, int16_t format, uint8_t fourth) {
  if (format == 1) return Pack555(c);
  if (format == 2) return Pack565(c);
  return Pack8888(c, fourth);
}

size_t OutputBytesPerPixel(int16_t format) { return format == 0 ? 1 : format == 3 ? 4 : 2; }

// Palette entries are 4 bytes, blue, green, red, reserved.
void LoadPalette(ByteReader& file, const BmpHeader& header, int16_t format, BmpPalette& palette) {
  const size_t entries = header.BitsPerPixel == 8 ? 256 : 16;
  std::vector<uint8_t> bytes(entries * 4);
  // Where the information header really ends: 54 for the classic header,
  // further on for the larger ones that newer tools write.
  ReadAt(file, 14 + int64_t{header.InfoHeaderSize}, bytes);
  for (size_t i = 0; i < entries; ++i) {
    const Rgb colour{bytes[4 * i + 2], bytes[4 * i + 1], bytes[4 * i]};
    if (format == 0) {
      SetDacEntry(static_cast<uint8_t>(i),
                  {DacComponent(colour.Red), DacComponent(colour.Green), DacComponent(colour.Blue)});
    } else {
      palette[i] = PackDirect(colour, format, bytes[4 * i + 3]);
    }
  }
}

struct RowLayout {
  int16_t Width = 0;
  int16_t Height = 0;
  int64_t PixelData = 0;
  int64_t Stride = 0;
  size_t StoredBytes = 0;  // what one row draws from
};

// The stride from the file's length counts whatever follows the pixels (an
// embedded colour profile) as row padding and shears the picture. So when
// the header declares exactly height standard rows and the file holds them,
// the standard row is the stride; otherwise the file's length decides,
// which keeps the unusual padding of older writers.
int64_t RowStride(const ByteReader& file, const BmpHeader& header, const RowLayout& layout) {
  const int64_t standard = StandardRowBytes(layout.Width, header.BitsPerPixel);
  const int64_t pixelBytes = file.Length - layout.PixelData;
  if (int64_t{header.ImageSize} == standard * layout.Height && pixelBytes >= header.ImageSize) return standard;
  return pixelBytes / layout.Height;
}

// The geometry of the stored rows, or nothing when no row can be drawn
// soundly: no pixels, or no pixel data inside the file.
std::optional<RowLayout> LayoutRows(const ByteReader& file, const BmpHeader& header) {
  RowLayout layout;
  // Rows and columns are counted in the low 16 bits, read as signed.
  layout.Width = static_cast<int16_t>(header.Width & 0xFFFF);
  layout.Height = static_cast<int16_t>(header.Height & 0xFFFF);
  layout.PixelData = static_cast<int32_t>(header.PixelDataOffset);
  if (layout.Width <= 0 || layout.Height <= 0) return std::nullopt;
  if (layout.PixelData < 0 || layout.PixelData >= file.Length) return std::nullopt;
  layout.Stride = RowStride(file, header, layout);
  if (layout.Stride <= 0) return std::nullopt;
  const auto width = static_cast<size_t>(layout.Width);
  layout.StoredBytes = header.BitsPerPixel == 24 ? 3 * width : header.BitsPerPixel == 8 ? width : (width + 1) / 2;
  return layout;
}

// `value(k)` for each pixel k of the row, Size bytes each, least
// significant first.
template <size_t Size, typename Value>
void StoreOutputPixels(std::span<uint8_t> row, size_t width, Value value) {
  for (size_t k = 0; k < width; ++k) {
    const uint32_t v = value(k);
    std::memcpy(row.data() + k * Size, &v, Size);
  }
}

// One loop per output size, so that each pixel is a fixed-size store. The
// one- and four-byte sizes belong to one format each (0 and 3), whose
// packing the loops then take directly.
template <size_t Size>
void ConvertRowAs(std::span<const uint8_t> stored, uint16_t bits, int16_t format, const BmpPalette& palette,
                  std::span<uint8_t> row, size_t width) {
  const auto indexed = [&](uint8_t index) -> uint32_t {
    if constexpr (Size == 1) return index;
    else return palette[index];
  };
  const auto direct = [&](Rgb colour) {
    if constexpr (Size == 4) return Pack8888(colour, 0x20);
    else return PackDirect(colour, format, 0x20);
  };
  if (bits == 24) {
    StoreOutputPixels<Size>(row, width,
                            [&](size_t k) { return direct({stored[3 * k + 2], stored[3 * k + 1], stored[3 * k]}); });
  } else if (bits == 8) {
    StoreOutputPixels<Size>(row, width, [&](size_t k) { return indexed(stored[k]); });
  } else {
    StoreOutputPixels<Size>(row, width, [&](size_t k) { return indexed(BmpIndexAt<4>(stored, k)); });
  }
}

void ConvertRow(std::span<const uint8_t> stored, uint16_t bits, int16_t format, const BmpPalette& palette,
                std::span<uint8_t> row, size_t width) {
  switch (OutputBytesPerPixel(format)) {
    case 1: ConvertRowAs<1>(stored, bits, format, palette, row, width); return;
    case 4: ConvertRowAs<4>(stored, bits, format, palette, row, width); return;
    default: ConvertRowAs<2>(stored, bits, format, palette, row, width); return;
  }
}

void DrawRows(ByteReader& file, const BmpHeader& header, int16_t format, const BmpPalette& palette, int16_t x,
              int16_t y) {
  const auto layout = LayoutRows(file, header);
  if (!layout) return;
  const auto width = static_cast<size_t>(layout->Width);
  std::vector<uint8_t> stored(layout->StoredBytes);
  std::vector<uint8_t> row(width * OutputBytesPerPixel(format));
  // The right end can lie beyond what 16 bits hold; PutRow clips it anyway.
  const auto right = static_cast<int16_t>(std::min<int32_t>(int32_t{x} + layout->Width - 1, INT16_MAX));
  for (int32_t r = 0; r < layout->Height; ++r) {
    const int32_t screenY = y + r;
    if (screenY < 0 || screenY >= GetScreenHeight()) continue;
    ReadAt(file, layout->PixelData + (layout->Height - 1 - r) * layout->Stride, stored);
    ConvertRow(stored, header.BitsPerPixel, format, palette, row, width);
    PutRow(static_cast<int16_t>(screenY), x, right, row);
  }
}

}  // namespace

void LoadBmp(std::string& fileName, int16_t x, int16_t y) {
  if (fileName.empty()) return;
  CompleteDotlessName(fileName, ".bmp", true);
  ByteReader file = OpenImageFile(fileName);
  DrawBmp(file, x, y);
  CloseReader(file);
}

void DrawBmp(ByteReader& file, int16_t x, int16_t y) {
  const int16_t format = Library.PixelFormatCode;
  std::array<uint8_t, BmpHeaderBytes> bytes{};
  ReadAt(file, 0, bytes);
  const BmpHeader header = ParseBmpHeader(bytes);
  if (header.Compression != 0 || header.Signature != BmpSignature) StopWithMessage("Unknown type.", file);
  const uint16_t bits = header.BitsPerPixel;
  if (bits != 24 && bits != 8 && bits != 4) StopWithMessage("Bit type not supported", file);
  BmpPalette palette{};
  if (bits != 24) LoadPalette(file, header, format, palette);
  if (bits == 24 && format == 0) return;  // no true colour on a palette display
  DrawRows(file, header, format, palette, x, y);
}
