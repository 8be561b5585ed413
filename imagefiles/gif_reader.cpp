#include "imagefiles/gif_reader.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "imagefiles/file_names.h"
#include "imagefiles/stop.h"
#include "platform/ports.h"
#include "video/framebuffer.h"
#include "video/shapes.h"

namespace {

constexpr uint8_t ExtensionIntroducer = 0x21;
constexpr uint8_t ImageSeparator = 0x2C;

// The current row's pixels so far: nothing at or right of MaxX; pixels left
// over from a string after the last row may lie further down than 16 bits
// reach, and are not drawn. Every drawn column lies below MaxX, so in 16 bits.
void DrawRowSoFar(GifOutput& output) {
  const auto drawn = static_cast<size_t>(std::clamp<int32_t>(output.MaxX - output.Left, 0, output.X - output.Left));
  if (drawn == 0 || !std::in_range<int16_t>(output.Y)) return;
  const std::span<const uint16_t> row(output.Row.data(), drawn);
  // Pieces the gatherer takes inline.
  for (size_t done = 0; done < drawn; done += DecodedPiecePixels) {
    const size_t piece = std::min<size_t>(DecodedPiecePixels, drawn - done);
    AddPixels(output.Pixels, static_cast<int16_t>(output.Left + done), static_cast<int16_t>(output.Y),
              row.subspan(done, piece));
  }
}

// The pixels in output order, gathered a row at a time: a string's pixels
// are a few, and a row's the unit worth drawing.
void Emit(GifOutput& output, std::span<const uint16_t> pixels) {
  while (!pixels.empty()) {
    const auto inRow = std::min<size_t>(pixels.size(), static_cast<size_t>(output.Right - output.X));
    std::copy_n(pixels.data(), inRow, output.Row.data() + (output.X - output.Left));
    output.X += static_cast<int32_t>(inRow);
    pixels = pixels.subspan(inRow);
    if (output.X == output.Right) {
      DrawRowSoFar(output);
      NextGifRow(output);
    }
  }
}

std::vector<uint8_t> ReadScreenDescriptor(ByteReader& file, uint8_t& background) {
  std::array<uint8_t, 6> signature{};
  ReadNext(file, signature);
  const std::string text(signature.begin(), signature.end());
  if (text != "GIF87a") StopWithMessage("Not a GIF87a file.(" + text + ")", file);
  NextWord(file);  // the logical screen's size plays no part
  NextWord(file);
  const uint8_t flags = NextByte(file);
  background = NextByte(file);
  if (NextByte(file) != 0) StopWithMessage("Bad screen descriptor.", file);
  std::vector<uint8_t> table;
  if (flags & 0x80) table.resize(3u << ((flags & 7) + 1));
  ReadNext(file, table);
  return table;
}

// The decoder's pieces go to the output rows.
struct OutputSink {
  GifOutput& Output;
  void Put(std::span<const uint16_t> pixels) { Emit(Output, pixels); }
  bool Done() const { return Output.RowsDone; }
};

// Skips extensions up to the first image descriptor. At the file's end the
// lengths read as 0, so the walk always ends.
void SkipToImage(ByteReader& file) {
  for (;;) {
    const uint8_t block = NextByte(file);
    if (block == ImageSeparator) return;
    if (block != ExtensionIntroducer) StopWithMessage("Unknown extension type.", file);
    NextByte(file);  // the label
    for (uint8_t length = NextByte(file); length != 0; length = NextByte(file)) SkipBytes(file, length);
  }
}

// Table components are 8 bits; the DAC keeps the top six.
void LoadGlobalTable(const std::vector<uint8_t>& table) {
  platform::OutPort(platform::PortDacReadIndex, 0);
  platform::OutPort(platform::PortDacWriteIndex, 0);
  for (const uint8_t component : table) platform::OutPort(platform::PortDacData, static_cast<uint8_t>(component / 4));
}

// Once the output is past the image's bottom row, or past the last row of
// the target (and the 16-bit coordinates), data that goes on can draw
// nothing more. An interlaced image's earlier passes go back up, so this
// holds only in its last pass.
bool NoRowLeftToDraw(const GifOutput& output) {
  constexpr int16_t LastPass = 3;
  if (output.Interlaced && output.Pass < LastPass) return false;
  const int32_t targetRows = std::min<int32_t>(Screen.Height, int32_t{INT16_MAX} + 1);
  return output.Y >= output.Bottom || output.Y >= targetRows;
}

}  // namespace

void NextGifRow(GifOutput& output) {
  if (output.Interlaced) {
    output.Y += output.Step;
    // Passes 1 to 3 start at rows 4, 2, 1 and step 8, 4, 2; after the
    // fourth the rows simply go on.
    constexpr int16_t PassStart[] = {0, 4, 2, 1};
    constexpr int16_t PassStep[] = {8, 8, 4, 2};
    if (output.Y >= output.Bottom && ++output.Pass <= 3) {
      output.Y = output.Top + PassStart[output.Pass];
      output.Step = PassStep[output.Pass];
    }
  } else {
    ++output.Y;
  }
  output.X = output.Left;
  output.RowsDone = output.Y >= output.MaxY || NoRowLeftToDraw(output);
}

void DecodeGifImage(LzwDecoder& decoder, GifOutput& output, ByteReader& file, uint8_t rootSize) {
  output.Row.assign(static_cast<size_t>(output.Right - output.Left), 0);
  OutputSink sink{output};
  DecodeLzw(decoder, file, rootSize, sink);
  // Data that ends inside a row leaves its pixels so far.
  DrawRowSoFar(output);
  FlushPixels(output.Pixels);
}

void LoadGif(std::string& fileName, int16_t maxX, int16_t maxY) {
  CompleteGifName(fileName);
  ByteReader file = OpenImageFile(fileName);
  DrawGif(file, maxX, maxY);
  CloseReader(file);
}

void DrawGif(ByteReader& file, int16_t maxX, int16_t maxY) {
  uint8_t background = 0;
  const std::vector<uint8_t> table = ReadScreenDescriptor(file, background);
  SkipToImage(file);
  GifOutput output;
  output.Left = NextWord(file);
  output.Top = NextWord(file);
  const uint16_t width = NextWord(file);
  output.Right = output.Left + width;
  output.Bottom = output.Top + NextWord(file);
  const uint8_t flags = NextByte(file);
  if (flags & 0x80) StopWithoutWait("Can't handle local colormaps.", file);
  output.Interlaced = (flags & 0x40) != 0;
  output.X = output.Left;
  output.Y = output.Top;
  output.MaxX = maxX;
  output.MaxY = maxY;
  const uint8_t rootSize = NextByte(file);
  if (!table.empty()) LoadGlobalTable(table);
  FillBox(1, 1, maxX, maxY, background);
  // An image of width 0 has no pixels, and its output would never finish a row.
  if (width == 0) return;
  const auto decoder = std::make_unique<LzwDecoder>();
  DecodeGifImage(*decoder, output, file, rootSize);
}
