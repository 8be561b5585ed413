#include "imagefiles/pcx_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "imagefiles/dac.h"
#include "imagefiles/decoded_pixels.h"
#include "imagefiles/file_names.h"
#include "imagefiles/pcx_packets.h"
#include "imagefiles/stop.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"
#include "video/shapes.h"

namespace {

// Layout: the 128-byte header, the packets, a marker byte, then 768 bytes
// of palette at the very end.
constexpr int64_t HeaderBytes = 128;
constexpr int64_t PaletteBytes = 768;
constexpr int64_t TrailerBytes = PaletteBytes + 1;
constexpr int64_t PlanesOffset = 65;

struct PcxHeader {
  int32_t Rows = 0;
  int32_t BytesPerLine = 0;
};

PcxHeader ReadHeader(ByteReader& file) {
  std::array<uint8_t, HeaderBytes> bytes{};
  ReadAt(file, 0, bytes);
  PcxHeader header;
  // ymin and ymax at 6 and 10; xmin and xmax give only a width nobody uses.
  header.Rows = std::abs(int32_t{WordAt(bytes, 6)} - int32_t{WordAt(bytes, 10)}) + 1;
  header.BytesPerLine = WordAt(bytes, 66);
  return header;
}

// DAC entry 0 keeps its colour. One read for the whole palette: the file
// is long enough to hold it (DrawPcx checks).
void LoadPalette(ByteReader& file) {
  std::array<uint8_t, PaletteBytes> palette{};
  ReadAt(file, file.Length - PaletteBytes, palette);
  for (size_t i = 1; i < 256; ++i) {
    const uint8_t* rgb = &palette[3 * i];
    SetDacEntry(static_cast<uint8_t>(i), {PcxDacComponent(rgb[0]), PcxDacComponent(rgb[1]), PcxDacComponent(rgb[2])});
  }
}

// Where the packets' pixels go. In the depths PutPixel draws, a literal
// pixel and a run's outline points store the same, so a row's pixels are
// gathered and handed over whole; in any other depth only the runs' points
// are stored, one by one.
struct PointByPoint {
  DecodedPixels& Pixels;
  void Literal(int32_t left, int32_t row, uint8_t v) {
    AddPixel(Pixels, static_cast<int16_t>(left), static_cast<int16_t>(row), v);
  }
  // As a solid line from left to right: outline points, ending at column 32767.
  void Run(int32_t left, int32_t row, int32_t count, uint8_t colour) {
    const int32_t right = std::min<int32_t>(left + count - 1, INT16_MAX);
    const uint32_t packed = PackPointColour(colour);
    for (int32_t column = left; column <= right; ++column)
      AddPoint(Pixels, static_cast<int16_t>(column), static_cast<int16_t>(row), packed);
  }
  void EndRow(int32_t) {}
};

// The drawn packets of a row run on from its first column without a gap:
// once one is not drawn, none after it in the row is.
struct RowByRow {
  DecodedPixels& Pixels;
  int16_t Left;
  std::vector<uint16_t> Colours;
  void Literal(int32_t, int32_t, uint8_t v) { Colours.push_back(v); }
  void Run(int32_t left, int32_t, int32_t count, uint8_t colour) {
    const int32_t right = std::min<int32_t>(left + count - 1, INT16_MAX);
    if (right >= left) Colours.insert(Colours.end(), static_cast<size_t>(right - left + 1), colour);
  }
  void EndRow(int32_t row) {
    if (!Colours.empty()) AddPixels(Pixels, Left, static_cast<int16_t>(row), Colours);
    Colours.clear();
  }
};

// The packets. Columns are tested against the screen's bytes per line and
// rows against its height, both in the picture's own coordinates.
template <typename Sink>
void DrawPackets(ByteReader& file, const PcxHeader& header, int16_t x, int16_t y, Sink& sink) {
  const int64_t packets = file.Length - HeaderBytes - TrailerBytes;
  file.Position = HeaderBytes;
  // The target does not change while the packets are drawn.
  const int32_t screenBytesPerLine = GetBytesPerLine();
  const int32_t screenHeight = GetScreenHeight();
  int32_t xx = 0;
  int32_t yy = 0;
  for (int64_t n = 0; n < packets; ++n) {
    const PcxPacket packet = NextPcxPacket(file);
    const int32_t left = x + xx;
    const int32_t row = y + yy;
    // Screen positions beyond 16 bits are off every target: skipped rather than wrapped.
    const bool drawable = xx < screenBytesPerLine && std::in_range<int16_t>(left) && std::in_range<int16_t>(row);
    if (drawable && packet.Run) sink.Run(left, row, packet.Count, packet.Colour);
    else if (drawable) sink.Literal(left, row, packet.Colour);
    xx += packet.Count;
    // A run past the end of a row does not go on to the next one.
    if (xx >= header.BytesPerLine) {
      sink.EndRow(row);
      xx = 0;
      ++yy;
    }
    if (yy > screenHeight || yy >= header.Rows) break;
  }
  sink.EndRow(y + yy);  // a row the packets ended in
}

}  // namespace

uint8_t PcxDacComponent(uint8_t component) {
  // The quotient is formed in double with the single-precision divisor, so
  // that 81 / 4.05 stays just below 20.
  constexpr double Divisor = static_cast<double>(4.05f);
  return static_cast<uint8_t>(std::floor(component / Divisor));
}

void LoadPcx(std::string& fileName, int16_t x, int16_t y) {
  CompleteDotlessName(fileName, ".PCX", false);
  ByteReader file = OpenImageFile(fileName);
  DrawPcx(file, x, y);
  CloseReader(file);
}

void DrawPcx(ByteReader& file, int16_t x, int16_t y) {
  if (file.Length == 0) return;
  uint8_t field = 0;
  ReadAt(file, 0, {&field, 1});
  if (field != 10) StopWithMessage("Unknown type.", file);
  ReadAt(file, 3, {&field, 1});
  if (field != 8) StopWithMessage("Not an 8 bit image.", file);
  // 8 bits in three planes is a 24-bit picture, one plane per colour.
  ReadAt(file, PlanesOffset, {&field, 1});
  if (field > 1) StopWithMessage("Not an 8 bit image.", file);
  const PcxHeader header = ReadHeader(file);
  // Too short to hold the palette after the header: the palette would be
  // read from inside the header or before the file's start, and no packet
  // is left to draw. Header and palette alone still load the palette.
  if (file.Length < HeaderBytes + PaletteBytes) return;
  LoadPalette(file);
  DecodedPixels pixels;
  PreparePacking(pixels);
  if (pixels.Drawn) {
    RowByRow rows{pixels, x, {}};
    DrawPackets(file, header, x, y, rows);
  } else {
    PointByPoint points{pixels};
    DrawPackets(file, header, x, y, points);
  }
  FlushPixels(pixels);
}
