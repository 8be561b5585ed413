#include "imagefiles/bmp_writer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/library_state.h"
#include "imagefiles/bmp_header.h"
#include "imagefiles/dac.h"
#include "imagefiles/file_names.h"
#include "imagefiles/stop.h"
#include "platform/files.h"
#include "video/screen_state.h"
#include "video/sprites.h"

namespace {

// The widening factor 4.05 is a single-precision constant; the product is
// formed in double, as the old floating-point unit did.
constexpr double DacToByte = static_cast<double>(4.05f);

// Half-way cases go to the even neighbour (the default rounding mode).
int64_t RoundHalfEven(double value) { return std::llrint(value); }

uint8_t PaletteByte(uint8_t dac) { return static_cast<uint8_t>(RoundHalfEven(dac * DacToByte)); }

struct FileLayout {
  uint32_t PixelDataOffset = 0;
  uint16_t BitsPerPixel = 0;
  double Factor = 0;
};

// A 16-bit display is written like a 15-bit one: 24-bit rows of three
// bytes per 2-byte pixel.
FileLayout LayoutFor(int16_t format) {
  if (format == 0) return {1078, 8, 1.0};
  if (format == 3) return {54, 24, 0.75};
  return {54, 24, 1.5};
}

// What the file shows: the mode's picture on the screen, as high as the
// screen's lines (a virtual size set on it makes more of them); any other
// target (an EMS surface, a virtual screen) as it is, its rows padded to
// whole 32-bit words as every reader of the format expects. The screen's
// files keep the mode's width with the line's bytes unpadded.
struct Picture {
  int32_t Width = 0;
  int32_t Rows = 0;
  size_t RowBytes = 0;
};

Picture PictureFor(const FileLayout& layout) {
  if (Screen.DrawSegment == ScreenSegment) {
    const int32_t rows = std::max<int16_t>(GetScreenHeight(), 0);
    const auto rowBytes = static_cast<size_t>(std::max<int64_t>(RoundHalfEven(GetBytesPerLine() * layout.Factor), 0));
    return {Library.GraphicsWidth, rows, rowBytes};
  }
  const size_t bytes = size_t{Screen.Width} * (layout.BitsPerPixel / 8);
  return {Screen.Width, Screen.Height, (bytes + 3) / 4 * 4};
}

BmpHeader HeaderFor(const FileLayout& layout, const Picture& picture) {
  const auto imageSize = static_cast<uint32_t>(picture.RowBytes * static_cast<size_t>(picture.Rows));
  BmpHeader header;
  header.Signature = BmpSignature;
  header.FileSize = layout.PixelDataOffset + imageSize;
  header.PixelDataOffset = layout.PixelDataOffset;
  header.InfoHeaderSize = 40;
  header.Width = picture.Width;
  // The rows written: on a screen with a virtual size, all of its lines.
  header.Height = picture.Rows;
  header.Planes = 1;
  header.BitsPerPixel = layout.BitsPerPixel;
  header.ImageSize = imageSize;
  return header;
}

// Writes at the file's running position; a write the file system refuses
// ends the program.
struct Writer {
  platform::FileHandle File = platform::NoFile;
  const std::string& Name;
  int64_t Position = 0;

  void Put(std::span<const uint8_t> bytes) {
    if (!platform::FileWrite(File, Position, bytes)) Fail();
    Position += static_cast<int64_t>(bytes.size());
  }
  [[noreturn]] void Fail() {
    platform::FileClose(File);
    EndForFileError("Cannot write " + Name);
  }
};

std::vector<uint8_t> PaletteFromDac() {
  std::vector<uint8_t> bytes(1024);
  for (size_t i = 0; i < 256; ++i) {
    const DacColour colour = GetDacEntry(static_cast<uint8_t>(i));
    bytes[4 * i] = PaletteByte(colour.Blue);
    bytes[4 * i + 1] = PaletteByte(colour.Green);
    bytes[4 * i + 2] = PaletteByte(colour.Red);
  }
  return bytes;
}

// Blue, green, red from a stored pixel of `format`, each component scaled
// to 8 bits by its width (5-bit values times 8, 6-bit values times 4).
void ToBgr(const uint8_t* pixel, int16_t format, uint8_t* bgr) {
  if (format == 3) {
    std::copy_n(pixel, 3, bgr);
    return;
  }
  const auto p = static_cast<uint16_t>(pixel[0] | pixel[1] << 8);
  bgr[0] = static_cast<uint8_t>((p & 0x1F) * 8);
  if (format == 2) {
    bgr[1] = static_cast<uint8_t>(((p >> 5) & 0x3F) * 4);
    bgr[2] = static_cast<uint8_t>((p >> 11) * 8);
  } else {
    bgr[1] = static_cast<uint8_t>((p & 0x3E0) / 4);
    bgr[2] = static_cast<uint8_t>((p & 0x7C00) / 128);
  }
}

// Rows bottom first. A row written longer than its pixels (a line wider
// than the mode, a padded row) is filled up with zero bytes. Columns past
// 32767 cannot be named to GetRow and stay zero.
void WriteRows(Writer& writer, int16_t format, const Picture& picture) {
  const size_t rowBytes = picture.RowBytes;
  const int32_t rows = picture.Rows;
  const size_t width = static_cast<size_t>(std::clamp<int32_t>(picture.Width, 0, INT16_MAX));
  const size_t pixelBytes = format == 0 ? 1 : format == 3 ? 4 : 2;
  const auto right = static_cast<int16_t>(width - 1);
  std::vector<uint8_t> pixels(std::max(width * pixelBytes, format == 0 ? rowBytes : 0));
  std::vector<uint8_t> converted(std::max(rowBytes, 3 * width));
  for (int32_t y = rows - 1; y >= 0; --y) {
    GetRow(static_cast<int16_t>(y), 0, right, pixels);
    if (format == 0) {
      writer.Put(std::span(pixels).first(rowBytes));
      continue;
    }
    for (size_t k = 0; k < width; ++k) ToBgr(&pixels[k * pixelBytes], format, &converted[3 * k]);
    writer.Put(std::span(converted).first(rowBytes));
  }
}

}  // namespace

void SaveBmp(std::string& fileName) {
  const int16_t format = Library.PixelFormatCode;
  const FileLayout layout = LayoutFor(format);
  const Picture picture = PictureFor(layout);
  const BmpHeader header = HeaderFor(layout, picture);
  if (fileName.empty()) return;
  CompleteDotlessName(fileName, ".bmp", true);
  // The header's sizes are 32-bit: a surface of more than 4 GB of pixels
  // has no file (a screen never comes near).
  if (uint64_t{layout.PixelDataOffset} + uint64_t{picture.RowBytes} * static_cast<uint64_t>(picture.Rows) >
      UINT32_MAX)
    EndForFileError("Cannot write " + fileName + ": too large for a BMP file");
  // The file takes its name only once it is whole: a write that fails leaves
  // what was there. Where it is written in place (a device), the cut at the
  // end removes what an older file had beyond it.
  const platform::FileHandle file = platform::FileOpenReplacement(fileName);
  if (file == platform::NoFile) EndForFileError("Cannot open " + fileName);
  Writer writer{file, fileName};
  writer.Put(BmpHeaderLayout(header));
  if (format == 0) writer.Put(PaletteFromDac());
  WriteRows(writer, format, picture);
  if (!platform::FileTruncate(file, writer.Position)) writer.Fail();
  if (!platform::FileCommit(file)) EndForFileError("Cannot write " + fileName);
}
