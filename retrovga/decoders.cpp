// BMP, GIF and PCX decoders over bytes in memory, and the dispatch by
// signature. PNG is in png_decoder.cpp (libpng).
#include "retrovga/decoders.h"

#include <algorithm>
#include <cstring>

#include "imagefiles/bmp_header.h"

namespace rv {

namespace {

uint16_t Word(std::span<const uint8_t> bytes, size_t at) {
  return at + 2 <= bytes.size() ? static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8) : 0;
}

bool SizeUsable(int64_t width, int64_t height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "no pixels";
    return false;
  }
  if (width > MaxPictureSide || height > MaxPictureSide || width * height > MaxPicturePixels) {
    error = "too large";
    return false;
  }
  return true;
}

DecodedImage Blank(int width, int height, bool indexed) {
  DecodedImage image;
  image.Width = width;
  image.Height = height;
  image.Indexed = indexed;
  image.Samples.assign(size_t(width) * size_t(height) * (indexed ? 1 : 3), 0);
  return image;
}

// ---------------------------------------------------------------------------
// BMP: uncompressed 4-, 8- and 24-bit, rows padded to four bytes, bottom row
// first (a negative height: top row first).

constexpr size_t kBmpFileHeader = 14;

DecodedImage BmpFailure(std::string& error, const char* reason) {
  error = reason;
  return {};
}

}  // namespace

DecodedImage DecodeBmp(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < BmpHeaderBytes) return BmpFailure(error, "not a BMP file");
  std::array<uint8_t, BmpHeaderBytes> headerBytes{};
  std::copy_n(bytes.begin(), BmpHeaderBytes, headerBytes.begin());
  const BmpHeader header = ParseBmpHeader(headerBytes);
  if (header.Signature != BmpSignature) return BmpFailure(error, "not a BMP file");
  const uint32_t infoSize = header.InfoHeaderSize;
  const int32_t width = header.Width;
  const int32_t height = header.Height;
  const uint16_t bits = header.BitsPerPixel;
  if (header.Compression != 0) return BmpFailure(error, "compressed BMP not supported");
  if (bits != 4 && bits != 8 && bits != 24) return BmpFailure(error, "BMP bit depth not supported");
  const int64_t rows = height < 0 ? -int64_t{height} : height;
  if (!SizeUsable(width, rows, error)) return {};
  const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
  const size_t pixelData = header.PixelDataOffset;
  if (pixelData > bytes.size() || (bytes.size() - pixelData) / stride < size_t(rows))
    return BmpFailure(error, "BMP file is truncated");

  DecodedImage image = Blank(width, static_cast<int>(rows), bits != 24);
  image.FromBmp24 = bits == 24;
  if (bits != 24) {
    // Four bytes an entry: blue, green, red, reserved.
    const size_t entries = bits == 8 ? 256 : 16;
    const size_t table = kBmpFileHeader + infoSize;
    for (size_t i = 0; i < entries && table + 4 * i + 3 <= bytes.size(); ++i) {
      image.Palette[3 * i] = bytes[table + 4 * i + 2];
      image.Palette[3 * i + 1] = bytes[table + 4 * i + 1];
      image.Palette[3 * i + 2] = bytes[table + 4 * i];
    }
  }
  for (int64_t r = 0; r < rows; ++r) {
    const size_t fileRow = height < 0 ? size_t(r) : size_t(rows - 1 - r);
    const uint8_t* from = bytes.data() + pixelData + fileRow * stride;
    uint8_t* to = image.Samples.data() + size_t(r) * size_t(width) * (bits == 24 ? 3 : 1);
    for (int32_t x = 0; x < width; ++x) {
      if (bits == 24) {
        to[3 * x] = from[3 * x + 2];
        to[3 * x + 1] = from[3 * x + 1];
        to[3 * x + 2] = from[3 * x];
      } else if (bits == 8) {
        to[x] = from[x];
      } else {
        // The left pixel of two is the high half of the byte.
        to[x] = static_cast<uint8_t>(x % 2 == 0 ? from[x / 2] >> 4 : from[x / 2] & 0x0F);
      }
    }
  }
  return image;
}

// ---------------------------------------------------------------------------
// PCX: version 5, 8 bits per pixel, one plane (palette after a 0Ch byte at
// the end) or three (red, green, blue lines), run-length packets.

namespace {

constexpr size_t kPcxHeader = 128;
constexpr size_t kPcxPalette = 768;

// Unpacks `out.size()` bytes of packets from `at` on; false when the data
// ends first.
bool UnpackPcx(std::span<const uint8_t> bytes, size_t& at, std::span<uint8_t> out) {
  size_t filled = 0;
  while (filled < out.size()) {
    if (at >= bytes.size()) return false;
    uint8_t value = bytes[at++];
    size_t count = 1;
    if ((value & 0xC0) == 0xC0) {
      count = value & 0x3F;
      if (at >= bytes.size()) return false;
      value = bytes[at++];
    }
    // A run may go on into the next line, as the encoders' lines are contiguous.
    const size_t stored = std::min(count, out.size() - filled);
    std::memset(out.data() + filled, value, stored);
    filled += stored;
  }
  return true;
}

}  // namespace

DecodedImage DecodePcx(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < kPcxHeader || bytes[0] != 0x0A || bytes[2] != 1) {
    error = "not a PCX file";
    return {};
  }
  const int width = Word(bytes, 8) - Word(bytes, 4) + 1;
  const int height = Word(bytes, 10) - Word(bytes, 6) + 1;
  const uint8_t bits = bytes[3];
  const uint8_t planes = bytes[65];
  const size_t lineBytes = Word(bytes, 66);
  if (bits != 8 || (planes != 1 && planes != 3)) {
    error = "PCX kind not supported (8 bits, one or three planes)";
    return {};
  }
  if (!SizeUsable(width, height, error)) return {};
  if (lineBytes < size_t(width)) {
    error = "PCX lines shorter than the picture";
    return {};
  }
  const bool indexed = planes == 1;
  const size_t end = indexed ? bytes.size() - std::min(bytes.size(), kPcxPalette + 1) : bytes.size();
  if (indexed && (bytes.size() < kPcxHeader + kPcxPalette + 1 || bytes[end] != 0x0C)) {
    error = "PCX palette missing";
    return {};
  }
  DecodedImage image = Blank(width, height, indexed);
  if (indexed) std::memcpy(image.Palette.data(), bytes.data() + end + 1, kPcxPalette);
  std::vector<uint8_t> line(lineBytes * planes);
  size_t at = kPcxHeader;
  const std::span<const uint8_t> packets = bytes.first(end);
  for (int y = 0; y < height; ++y) {
    if (!UnpackPcx(packets, at, line)) {
      error = "PCX file is truncated";
      return {};
    }
    uint8_t* to = image.Samples.data() + size_t(y) * size_t(width) * planes;
    for (int x = 0; x < width; ++x)
      for (size_t p = 0; p < planes; ++p) to[size_t(x) * planes + p] = line[p * lineBytes + size_t(x)];
  }
  return image;
}

// ---------------------------------------------------------------------------
// GIF: the first image (87a or 89a; extensions skipped), on the logical
// screen filled with the background colour, interlaced rows put in place.

namespace {

struct GifBits {
  std::span<const uint8_t> bytes;
  size_t at = 0;         // next byte of the current sub-block
  size_t blockEnd = 0;   // end of the current sub-block
  bool ended = false;    // the terminating empty sub-block was reached
  uint32_t buffer = 0;
  int held = 0;

  bool NextByte(uint8_t& byte) {
    while (at >= blockEnd) {
      if (ended || blockEnd >= bytes.size()) return false;
      const uint8_t length = bytes[blockEnd];
      at = blockEnd + 1;
      blockEnd = at + length;
      if (length == 0) {
        ended = true;
        return false;
      }
      if (blockEnd > bytes.size()) return false;
    }
    byte = bytes[at++];
    return true;
  }

  // Codes are packed least significant bit first.
  bool Code(int size, uint16_t& code) {
    while (held < size) {
      uint8_t byte = 0;
      if (!NextByte(byte)) return false;
      buffer |= uint32_t{byte} << held;
      held += 8;
    }
    code = static_cast<uint16_t>(buffer & ((1u << size) - 1));
    buffer >>= size;
    held -= size;
    return true;
  }
};

// Skips sub-blocks from `at` to just past their terminator.
bool SkipSubBlocks(std::span<const uint8_t> bytes, size_t& at) {
  while (at < bytes.size()) {
    const uint8_t length = bytes[at++];
    if (length == 0) return true;
    at += length;
  }
  return false;
}

// The rows of the image in the order they are stored.
std::vector<int> GifRowOrder(int height, bool interlaced) {
  std::vector<int> order;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  return order;
}

// LZW: codes to pixel indices, at most `count` of them.
bool DecodeLzw(GifBits& bits, int rootSize, size_t count, std::vector<uint8_t>& out, std::string& error) {
  constexpr int kMaxCodeSize = 12;
  const uint16_t clear = static_cast<uint16_t>(1u << rootSize), endCode = static_cast<uint16_t>(clear + 1);
  std::vector<uint16_t> prefix(4096), suffix(4096), length(4096);
  for (uint16_t c = 0; c < clear; ++c) suffix[c] = c, length[c] = 1;
  std::vector<uint8_t> string;
  int size = rootSize + 1;
  uint16_t next = clear + 2;
  int previous = -1;
  uint16_t code = 0;
  while (out.size() < count) {
    if (!bits.Code(size, code) || code == endCode) break;
    if (code == clear) {
      size = rootSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (code > next || (previous < 0 && code >= clear)) {
      error = "GIF data is corrupt";
      return false;
    }
    // The string of `code`, or for the code about to be made the previous
    // string and its own first pixel.
    const uint16_t known = code == next ? static_cast<uint16_t>(previous) : code;
    string.resize(length[known]);
    for (uint16_t c = known, i = length[known]; i > 0; c = prefix[c]) string[--i] = static_cast<uint8_t>(suffix[c]);
    if (code == next) string.push_back(string.front());
    if (previous >= 0 && next < 4096) {
      prefix[next] = static_cast<uint16_t>(previous);
      suffix[next] = string.front();
      length[next] = static_cast<uint16_t>(length[previous] + 1);
      ++next;
      if (next == (1u << size) && size < kMaxCodeSize) ++size;
    }
    out.insert(out.end(), string.begin(), string.begin() + std::min(string.size(), count - out.size()));
    previous = code;
  }
  return true;
}

}  // namespace

DecodedImage DecodeGif(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < 13 || std::memcmp(bytes.data(), "GIF8", 4) != 0) {
    error = "not a GIF file";
    return {};
  }
  const int screenWidth = Word(bytes, 6), screenHeight = Word(bytes, 8);
  const uint8_t flags = bytes[10];
  const uint8_t background = bytes[11];
  std::array<uint8_t, 768> global{};
  size_t at = 13;
  if (flags & 0x80) {
    const size_t entries = size_t{2} << (flags & 7);
    if (at + 3 * entries > bytes.size()) {
      error = "GIF file is truncated";
      return {};
    }
    std::memcpy(global.data(), bytes.data() + at, 3 * entries);
    at += 3 * entries;
  }
  // Extensions (89a) come before the image: skipped.
  while (at < bytes.size() && bytes[at] == 0x21) {
    at += 2;
    if (!SkipSubBlocks(bytes, at)) break;
  }
  if (at + 10 > bytes.size() || bytes[at] != 0x2C) {
    error = "GIF file holds no image";
    return {};
  }
  const int left = Word(bytes, at + 1), top = Word(bytes, at + 3);
  const int width = Word(bytes, at + 5), height = Word(bytes, at + 7);
  const uint8_t imageFlags = bytes[at + 9];
  at += 10;
  if (!SizeUsable(width, height, error) || !SizeUsable(screenWidth, screenHeight, error)) return {};
  DecodedImage image = Blank(screenWidth, screenHeight, true);
  image.Palette = global;
  if (imageFlags & 0x80) {
    const size_t entries = size_t{2} << (imageFlags & 7);
    if (at + 3 * entries > bytes.size()) {
      error = "GIF file is truncated";
      return {};
    }
    std::memcpy(image.Palette.data(), bytes.data() + at, 3 * entries);
    at += 3 * entries;
  }
  std::fill(image.Samples.begin(), image.Samples.end(), background);
  if (at >= bytes.size() || bytes[at] < 2 || bytes[at] > 8) {
    error = "GIF data is corrupt";
    return {};
  }
  const int rootSize = bytes[at++];
  GifBits bits{bytes, at, at};
  std::vector<uint8_t> pixels;
  if (!DecodeLzw(bits, rootSize, size_t(width) * size_t(height), pixels, error)) return {};
  // Pixels the data did not reach keep the background; rows and columns off
  // the logical screen are left out.
  const std::vector<int> rows = GifRowOrder(height, (imageFlags & 0x40) != 0);
  for (size_t k = 0; k < pixels.size(); ++k) {
    const int y = top + rows[k / size_t(width)], x = left + static_cast<int>(k % size_t(width));
    if (x < screenWidth && y < screenHeight) image.Samples[size_t(y) * size_t(screenWidth) + size_t(x)] = pixels[k];
  }
  return image;
}

DecodedImage DecodeImage(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes, error);
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "GIF8", 4) == 0) return DecodeGif(bytes, error);
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return DecodePng(bytes, error);
  if (!bytes.empty() && bytes[0] == 0x0A) return DecodePcx(bytes, error);
  error = bytes.empty() ? "empty file" : "not a BMP, GIF, PCX or PNG file";
  return {};
}

}  // namespace rv
