// GIF pictures: the first image of a GIF87a or GIF89a file, with its local
// colour table if it has one and the transparent index of the graphic
// control extension before it, on its logical screen filled with the
// background colour. The LZW codes go through the readers' decoder.
#include <algorithm>
#include <memory>

#include "imagefiles/lzw.h"
#include "retrovga/decoders.h"

namespace rv {

namespace {

constexpr uint8_t Extension = 0x21, Image = 0x2C, GraphicControl = 0xF9;

DecodedImage Failure(std::string& error, const char* reason) {
  error = reason;
  return {};
}

struct GifHeader {
  int ScreenWidth = 0, ScreenHeight = 0;
  uint8_t Background = 0;
  int Transparent = -1;  // the index drawn see-through, or -1
  std::array<uint8_t, 768> Table{};
};

// A colour table of 2^(n+1) entries when the flag's top bit is set.
void ReadTable(ByteReader& file, uint8_t flags, std::array<uint8_t, 768>& table) {
  if ((flags & 0x80) == 0) return;
  table.fill(0);
  ReadNext(file, std::span(table).first(size_t{3} << ((flags & 7) + 1)));
}

// Extensions up to the first image; a graphic control extension gives the
// transparent index. False where the file ends, or holds another block.
bool SkipToImage(ByteReader& file, GifHeader& header) {
  for (;;) {
    const uint8_t block = NextByte(file);
    if (file.Truncated || block != Extension) return block == Image && !file.Truncated;
    const uint8_t label = NextByte(file);
    for (uint8_t length = NextByte(file); length != 0 && !file.Truncated; length = NextByte(file)) {
      std::array<uint8_t, 255> data{};
      ReadNext(file, std::span(data).first(length));
      if (label == GraphicControl && length >= 4) header.Transparent = (data[0] & 1) ? data[3] : -1;
    }
  }
}

// The decoded indices, at most the image's pixel count; a code above the
// table's roots (after a clear code) is damage.
struct IndexSink {
  size_t Wanted = 0;
  uint16_t Roots = 0;
  std::vector<uint8_t> Indices;
  bool Damaged = false;
  void Put(std::span<const uint16_t> pixels) {
    for (const uint16_t p : pixels.first(std::min(pixels.size(), Wanted - Indices.size()))) {
      if (p >= Roots) Damaged = true;
      Indices.push_back(static_cast<uint8_t>(p));
    }
  }
  bool Done() const { return Damaged || Indices.size() == Wanted; }
};

// The rows of the image in the order they are stored.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  constexpr int Start[] = {0, 4, 2, 1}, Step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = Start[pass]; y < height; y += Step[pass]) order.push_back(y);
  return order;
}

}  // namespace

DecodedImage DecodeGif(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < 6 || std::string(bytes.begin(), bytes.begin() + 6) != "GIF87a") {
    if (bytes.size() < 6 || std::string(bytes.begin(), bytes.begin() + 6) != "GIF89a")
      return Failure(error, "not a GIF87a or GIF89a file");
  }
  ByteReader file = MemoryReader(bytes);
  file.Position = 6;
  GifHeader header;
  header.ScreenWidth = NextWord(file);
  header.ScreenHeight = NextWord(file);
  const uint8_t flags = NextByte(file);
  header.Background = NextByte(file);
  NextByte(file);  // aspect ratio
  ReadTable(file, flags, header.Table);
  if (!SkipToImage(file, header))
    return Failure(error, file.Truncated ? "GIF file is truncated" : "GIF file holds no image");
  const int left = NextWord(file), top = NextWord(file);
  const int width = NextWord(file), height = NextWord(file);
  const uint8_t imageFlags = NextByte(file);
  ReadTable(file, imageFlags, header.Table);
  const uint8_t rootSize = NextByte(file);
  if (file.Truncated) return Failure(error, "GIF file is truncated");
  if (!PictureSizeUsable(width, height, error)) return {};
  if (rootSize < 1 || rootSize > 8) return Failure(error, "GIF data is damaged (code size)");

  // The indices first: only what the data really holds is allocated.
  IndexSink sink{size_t(width) * size_t(height), static_cast<uint16_t>(1u << rootSize), {}, false};
  const auto decoder = std::make_unique<LzwDecoder>();
  const LzwEnd end = DecodeLzw(*decoder, file, rootSize, sink, RepeatedClear::Reset);
  if (sink.Damaged || end == LzwEnd::BadCode) return Failure(error, "GIF data is damaged");
  if (sink.Indices.size() < sink.Wanted && file.Truncated) return Failure(error, "GIF file is truncated");

  // The logical screen as far as the image reaches: a screen declared far
  // larger than its image costs nothing to write and must not cost memory.
  const int pictureWidth = std::min(header.ScreenWidth, left + width);
  const int pictureHeight = std::min(header.ScreenHeight, top + height);
  if (!PictureSizeUsable(pictureWidth, pictureHeight, error)) return {};
  DecodedImage image = BlankImage(pictureWidth, pictureHeight, true);
  image.Kind = std::string(bytes.begin(), bytes.begin() + 6) + ((imageFlags & 0x40) ? " (interlaced)" : "");
  image.Palette = header.Table;
  std::ranges::fill(image.Samples, header.Background);
  // Pixels the data did not reach keep the background.
  const std::vector<int> rows = RowOrder(height, (imageFlags & 0x40) != 0);
  for (size_t k = 0; k < sink.Indices.size(); ++k) {
    const int y = top + rows[k / size_t(width)], x = left + static_cast<int>(k % size_t(width));
    if (x < pictureWidth && y < pictureHeight) image.Samples[size_t(y) * size_t(pictureWidth) + size_t(x)] = sink.Indices[k];
  }
  if (header.Transparent >= 0) {
    image.Transparent.resize(image.Samples.size());
    std::transform(image.Samples.begin(), image.Samples.end(), image.Transparent.begin(),
                   [&](uint8_t index) { return static_cast<uint8_t>(index == header.Transparent); });
  }
  return image;
}

}  // namespace rv
