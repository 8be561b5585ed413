#include "imagefiles/image_check.h"

#include <algorithm>
#include <cstdlib>

#include "imagefiles/bmp_header.h"

namespace {

uint32_t LittleEndian(std::span<const uint8_t> file, size_t offset, size_t size) {
  uint32_t value = 0;
  for (size_t i = size; i-- > 0;) value = value << 8 | (offset + i < file.size() ? file[offset + i] : 0);
  return value;
}

uint8_t ByteAt(std::span<const uint8_t> file, size_t offset) { return offset < file.size() ? file[offset] : 0; }

// OS/2 2.x headers (64 bytes) give 3 and 4 meanings of their own.
std::string CompressionName(uint32_t compression, uint32_t infoSize) {
  if (infoSize == 64 && compression == 3) return "a Huffman-compressed OS/2 BMP";
  if (infoSize == 64 && compression == 4) return "an RLE24-compressed OS/2 BMP";
  switch (compression) {
    case 1: return "an RLE8-compressed BMP";
    case 2: return "an RLE4-compressed BMP";
    case 3: return "a BMP with bit fields";
    case 4: return "a BMP holding a JPEG";
    case 5: return "a BMP holding a PNG";
    case 6: return "a BMP with alpha bit fields";
    default: return "a BMP with compression " + std::to_string(compression);
  }
}

// The reader takes 4-, 8- and 24-bit uncompressed rows after a Windows
// information header, bottom row first; its rows count in 16 bits.
ImageFacts CheckBmp(std::span<const uint8_t> file) {
  // A short file's missing header bytes read as zero, as the reader's do.
  std::array<uint8_t, BmpHeaderBytes> bytes{};
  std::copy_n(file.begin(), std::min(file.size(), bytes.size()), bytes.begin());
  const BmpHeader header = ParseBmpHeader(bytes);
  ImageFacts facts;
  facts.Kind = ImageKind::Bmp;
  facts.Width = static_cast<int16_t>(header.Width);
  facts.Height = static_cast<int16_t>(header.Height);
  const uint32_t infoSize = header.InfoHeaderSize;
  const uint16_t bits = header.BitsPerPixel;
  const uint32_t compression = header.Compression;
  facts.TrueColour = bits == 24;
  // The OS/2 header keeps 16-bit sizes where the Windows one keeps 32-bit ones.
  if (infoSize < 40) facts.Refusal = "an OS/2 BMP (" + std::to_string(infoSize) + "-byte header)";
  else if (compression != 0) facts.Refusal = CompressionName(compression, infoSize);
  else if (bits != 4 && bits != 8 && bits != 24) facts.Refusal = "a " + std::to_string(bits) + "-bit BMP";
  else if (header.Height < 0) facts.Refusal = "a top-down BMP";
  else if (facts.Height <= 0 || facts.Width <= 0) facts.Refusal = "a BMP of a size beyond 16 bits or of no pixels";
  return facts;
}

// Walks the blocks as the reader does, up to the first image descriptor.
std::string GifRefusal(std::span<const uint8_t> file) {
  const std::string signature(file.begin(), file.begin() + std::min<size_t>(6, file.size()));
  if (signature != "GIF87a") return "a " + signature + " file";
  const uint8_t flags = ByteAt(file, 10);
  if (ByteAt(file, 12) != 0) return "a GIF with a bad screen descriptor";
  size_t at = 13 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0);
  for (;;) {
    const uint8_t block = ByteAt(file, at);
    if (block == 0x2C) break;
    if (block != 0x21) return "a GIF with a block of unknown type before its image";
    at += 2;
    for (uint8_t length = ByteAt(file, at); length != 0; length = ByteAt(file, at)) at += 1 + length;
    ++at;
  }
  if (ByteAt(file, at + 9) & 0x80) return "a GIF with a local colour table";
  return "";
}

ImageFacts CheckGif(std::span<const uint8_t> file) {
  ImageFacts facts;
  facts.Kind = ImageKind::Gif;
  facts.Width = static_cast<int32_t>(LittleEndian(file, 6, 2));
  facts.Height = static_cast<int32_t>(LittleEndian(file, 8, 2));
  facts.Refusal = GifRefusal(file);
  return facts;
}

// The reader draws one plane of 8-bit pixels with the palette at the end.
ImageFacts CheckPcx(std::span<const uint8_t> file) {
  ImageFacts facts;
  facts.Kind = ImageKind::Pcx;
  const auto span = [&](size_t low, size_t high) {
    return std::abs(static_cast<int32_t>(LittleEndian(file, high, 2)) - static_cast<int32_t>(LittleEndian(file, low, 2))) + 1;
  };
  facts.Width = span(4, 8);
  facts.Height = span(6, 10);
  const uint8_t bits = ByteAt(file, 3);
  const uint8_t planes = ByteAt(file, 65);
  if (bits != 8 || planes != 1) facts.Refusal = "a " + std::to_string(bits * planes) + "-bit PCX";
  return facts;
}

}  // namespace

std::optional<ImageFacts> CheckImageFile(std::span<const uint8_t> file) {
  if (file.size() < 4) return std::nullopt;
  if (file[0] == 'B' && file[1] == 'M') return CheckBmp(file);
  if (file[0] == 'G' && file[1] == 'I' && file[2] == 'F') return CheckGif(file);
  if (file[0] == 10) return CheckPcx(file);
  return std::nullopt;
}
