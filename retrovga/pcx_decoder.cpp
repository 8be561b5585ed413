// PCX pictures: 8 bits in one plane (the palette after a 0Ch byte at the
// end), 8 bits in three planes (red, green, blue lines) and 1 bit in one
// plane (black and white). The packets go through the readers' core.
#include <algorithm>
#include <cstring>

#include "imagefiles/bmp_rows.h"
#include "imagefiles/pcx_packets.h"
#include "retrovga/decoders.h"

namespace rv {

namespace {

constexpr size_t Header = 128;
constexpr size_t Palette = 768;
constexpr uint8_t PaletteMarker = 0x0C;
// A packet of two bytes holds at most 63 pixels.
constexpr size_t MostBytesPerPacketByte = 63 / 2;

DecodedImage Failure(std::string& error, std::string reason) {
  error = std::move(reason);
  return {};
}

// Fills `line` from the packets; a run may go on into the next plane's
// line, as the encoders' lines are contiguous. False when the data ends.
bool UnpackLine(ByteReader& packets, std::span<uint8_t> line) {
  for (size_t filled = 0; filled < line.size();) {
    const PcxPacket packet = NextPcxPacket(packets);
    if (packets.Truncated) return false;
    const size_t stored = std::min<size_t>(packet.Count, line.size() - filled);
    std::memset(line.data() + filled, packet.Colour, stored);
    filled += stored;
  }
  return true;
}

void StoreLine(std::span<const uint8_t> line, size_t lineBytes, uint8_t bits, uint8_t planes, DecodedImage& image,
               size_t y) {
  const auto width = static_cast<size_t>(image.Width);
  uint8_t* to = image.Samples.data() + y * width * planes;
  for (size_t x = 0; x < width; ++x)
    for (size_t p = 0; p < planes; ++p)
      to[x * planes + p] = bits == 1 ? BmpIndexAt<1>(line, x) : line[p * lineBytes + x];
}

}  // namespace

DecodedImage DecodePcx(std::span<const uint8_t> bytes, std::string& error) {
  // The encoding byte is not consulted: writers that mark a file 0
  // (uncompressed) still write packets, and the readers take them as such.
  if (bytes.size() < Header || bytes[0] != 0x0A || bytes[2] > 1) return Failure(error, "not a PCX file");
  const int width = WordAt(bytes, 8) - WordAt(bytes, 4) + 1;
  const int height = WordAt(bytes, 10) - WordAt(bytes, 6) + 1;
  const uint8_t bits = bytes[3];
  const uint8_t planes = bytes[65];
  const size_t lineBytes = WordAt(bytes, 66);
  const bool kindRead = (bits == 8 && (planes == 1 || planes == 3)) || (bits == 1 && planes == 1);
  if (!kindRead)
    return Failure(error, "PCX of " + std::to_string(bits) + " bits in " + std::to_string(planes) +
                              " planes not supported (8 bits in one or three planes, 1 bit in one)");
  if (!PictureSizeUsable(width, height, error)) return {};
  if (lineBytes * 8 / bits < size_t(width)) return Failure(error, "PCX lines shorter than the picture");
  const bool palette = bits == 8 && planes == 1;
  const size_t end = palette ? bytes.size() - std::min(bytes.size(), Palette + 1) : bytes.size();
  if (palette && (bytes.size() < Header + Palette + 1 || bytes[end] != PaletteMarker))
    return Failure(error, "PCX file is truncated: no palette at its end");
  // The packets must be able to hold the lines before they are allocated.
  const size_t packetBytes = end - std::min(end, Header);
  if (packetBytes * MostBytesPerPacketByte < size_t(height) * lineBytes * planes)
    return Failure(error, "PCX file is truncated");

  DecodedImage image = BlankImage(width, height, planes == 1);
  image.Kind = bits == 1 ? "1-bit PCX" : planes == 1 ? "8-bit PCX" : "24-bit PCX";
  if (palette) std::memcpy(image.Palette.data(), bytes.data() + end + 1, Palette);
  if (bits == 1) std::fill_n(image.Palette.begin() + 3, 3, uint8_t{255});  // 0 black, 1 white
  ByteReader packets = MemoryReader(bytes.first(end));
  packets.Position = Header;
  std::vector<uint8_t> line(lineBytes * planes);
  for (size_t y = 0; y < size_t(height); ++y) {
    if (!UnpackLine(packets, line)) return Failure(error, "PCX file is truncated");
    StoreLine(line, lineBytes, bits, planes, image, y);
  }
  return image;
}

}  // namespace rv
