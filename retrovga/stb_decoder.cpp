// PNG and JPEG through stb_image (header-only, so the browser build has
// them too). Before stb_image allocates anything, the file's own chunks or
// markers are walked: a header declaring far more pixels than the data
// could hold, or data cut short, is refused with the reason.
#include <algorithm>
#include <cstring>
#include <memory>

#include "retrovga/decoders.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace rv {

namespace {

DecodedImage Failure(std::string& error, std::string reason) {
  error = std::move(reason);
  return {};
}

uint32_t BigEndian(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// What the chunks of a PNG say, walked without decompressing.
struct PngChunks {
  uint32_t Width = 0, Height = 0;
  uint8_t Depth = 0, ColourType = 0;
  bool Interlaced = false;
  uint64_t DataBytes = 0;  // of all IDAT chunks
  std::span<const uint8_t> Palette, Transparency;
  bool Ended = false;      // IEND reached inside the file
};

PngChunks WalkPng(std::span<const uint8_t> bytes) {
  PngChunks png;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = BigEndian(bytes, at);
    if (length > bytes.size() - at - 12) break;  // cut by the file's end
    const std::span<const uint8_t> data = bytes.subspan(at + 8, length);
    const std::string type(bytes.begin() + std::ptrdiff_t(at) + 4, bytes.begin() + std::ptrdiff_t(at) + 8);
    if (type == "IHDR" && length >= 13) {
      png.Width = BigEndian(data, 0), png.Height = BigEndian(data, 4);
      png.Depth = data[8], png.ColourType = data[9], png.Interlaced = data[12] != 0;
    }
    if (type == "IDAT") png.DataBytes += length;
    if (type == "PLTE") png.Palette = data;
    if (type == "tRNS") png.Transparency = data;
    if (type == "IEND") {
      png.Ended = true;
      break;
    }
    at += size_t{length} + 12;
  }
  return png;
}

int PngChannels(uint8_t colourType) {
  switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    default: return 4;
  }
}

std::string PngKind(const PngChunks& png) {
  const char* const kinds[] = {"grey", "?", "RGB", "palette", "grey and alpha", "?", "RGBA"};
  const std::string kind = png.ColourType <= 6 ? kinds[png.ColourType] : "?";
  return std::to_string(png.Depth) + "-bit " + kind + (png.Interlaced ? " interlaced" : "") + " PNG";
}

// stb_image's pixels, freed with it.
using StbPixels = std::unique_ptr<stbi_uc, decltype(&stbi_image_free)>;

StbPixels Decode(std::span<const uint8_t> bytes, int channels, int& width, int& height) {
  int inFile = 0;
  return {stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &inFile, channels),
          stbi_image_free};
}

// Palette pictures keep their indices: each pixel's colour (with its
// alpha) is that of the first entry holding it.
void IndicesFromPalette(const PngChunks& png, const stbi_uc* rgba, DecodedImage& image) {
  const size_t entries = std::min<size_t>(png.Palette.size() / 3, 256);
  std::vector<std::pair<uint32_t, uint8_t>> byColour;
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t alpha = i < png.Transparency.size() ? png.Transparency[i] : 255;
    const uint32_t colour = uint32_t{png.Palette[3 * i]} << 24 | uint32_t{png.Palette[3 * i + 1]} << 16 |
                            uint32_t{png.Palette[3 * i + 2]} << 8 | alpha;
    byColour.emplace_back(colour, static_cast<uint8_t>(i));
  }
  // Stable: among equal colours the lowest index comes first.
  const auto byFirst = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(byColour.begin(), byColour.end(), byFirst);
  std::memcpy(image.Palette.data(), png.Palette.data(), 3 * entries);
  for (size_t k = 0; k < image.Samples.size(); ++k) {
    const stbi_uc* p = rgba + 4 * k;
    const uint32_t colour = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    const auto found = std::lower_bound(byColour.begin(), byColour.end(), std::pair<uint32_t, uint8_t>{colour, 0}, byFirst);
    image.Samples[k] = found != byColour.end() && found->first == colour ? found->second : 0;
  }
}

// Alpha below half is see-through.
void KeepTransparency(const stbi_uc* rgba, DecodedImage& image) {
  const size_t pixels = size_t(image.Width) * size_t(image.Height);
  image.Transparent.resize(pixels);
  for (size_t k = 0; k < pixels; ++k) image.Transparent[k] = rgba[4 * k + 3] < 128;
}

}  // namespace

DecodedImage DecodePng(std::span<const uint8_t> bytes, std::string& error) {
  const PngChunks png = WalkPng(bytes);
  if (png.Width == 0 && png.Height == 0 && png.DataBytes == 0) return Failure(error, "PNG file is truncated");
  if (!PictureSizeUsable(png.Width, png.Height, error)) return {};
  // Deflate makes at most 1032 bytes of each; rows that the data cannot
  // hold are not there.
  const uint64_t rowBytes = (uint64_t{png.Width} * PngChannels(png.ColourType) * png.Depth + 7) / 8 + 1;
  if (!png.Ended || png.DataBytes * 1032 + 64 < rowBytes * png.Height) return Failure(error, "PNG file is truncated");
  int width = 0, height = 0;
  const StbPixels rgba = Decode(bytes, 4, width, height);
  if (!rgba) return Failure(error, std::string("PNG data is damaged (") + stbi_failure_reason() + ")");
  const bool indexed = png.ColourType == 3;
  DecodedImage image = BlankImage(width, height, indexed);
  image.Kind = PngKind(png);
  if (indexed) {
    IndicesFromPalette(png, rgba.get(), image);
  } else {
    for (size_t k = 0, pixels = size_t(width) * size_t(height); k < pixels; ++k)
      std::memcpy(&image.Samples[3 * k], rgba.get() + 4 * k, 3);
  }
  const bool alpha = png.ColourType == 4 || png.ColourType == 6 || !png.Transparency.empty();
  if (alpha) KeepTransparency(rgba.get(), image);
  return image;
}

namespace {

// What the markers say, walked from the start to the end-of-image marker,
// over the scans' coded data.
struct JpegFrame {
  uint32_t Width = 0, Height = 0;
  uint8_t Kind = 0xFF;  // the start-of-frame marker's low byte: 0 baseline, 1 extended, 2 progressive, ...
  bool Ended = false;   // the end-of-image marker reached
  bool TablesSound = true;
};

// A Huffman table segment whose tables hold at most 256 codes each and
// fit it. stb_image 2.27 does not check, and writes past its tables.
bool HuffmanTablesSound(std::span<const uint8_t> segment) {
  for (size_t at = 0; at < segment.size();) {
    if (at + 17 > segment.size() || (segment[at] >> 4) > 1 || (segment[at] & 15) > 3) return false;
    size_t codes = 0;
    for (size_t i = 1; i <= 16; ++i) codes += segment[at + i];
    if (codes > 256) return false;
    at += 17 + codes;
  }
  return true;
}

// The end of a scan's coded data: the first marker that is not a stuffed
// byte (FF 00) or a restart (FF D0..D7).
size_t EndOfScan(std::span<const uint8_t> bytes, size_t at) {
  for (; at + 1 < bytes.size(); ++at)
    if (bytes[at] == 0xFF && bytes[at + 1] != 0 && (bytes[at + 1] < 0xD0 || bytes[at + 1] > 0xD7) &&
        bytes[at + 1] != 0xFF)
      return at;
  return bytes.size();
}

JpegFrame WalkJpeg(std::span<const uint8_t> bytes) {
  JpegFrame frame;
  size_t at = 2;
  while (at + 2 <= bytes.size() && bytes[at] == 0xFF) {
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    if (marker == 0xD9) {
      frame.Ended = true;
      break;
    }
    if (at + 4 > bytes.size()) break;
    const size_t length = size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    if (length < 2 || at + 2 + length > bytes.size()) break;
    const std::span<const uint8_t> segment = bytes.subspan(at + 4, length - 2);
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame && frame.Kind == 0xFF && segment.size() >= 5) {
      frame.Kind = static_cast<uint8_t>(marker - 0xC0);
      frame.Height = uint32_t{segment[1]} << 8 | segment[2];
      frame.Width = uint32_t{segment[3]} << 8 | segment[4];
    }
    if (marker == 0xC4 && !HuffmanTablesSound(segment)) frame.TablesSound = false;
    at += 2 + length;
    if (marker == 0xDA) at = EndOfScan(bytes, at);
  }
  return frame;
}

}  // namespace

DecodedImage DecodeJpeg(std::span<const uint8_t> bytes, std::string& error) {
  const JpegFrame frame = WalkJpeg(bytes);
  if (frame.Kind == 0xFF) return Failure(error, "JPEG file is truncated");
  if (!PictureSizeUsable(frame.Width, frame.Height, error)) return {};
  if (frame.Kind != 0 && frame.Kind != 1 && frame.Kind != 2)
    return Failure(error, "JPEG of this coding (lossless, hierarchical or arithmetic) not supported");
  if (!frame.TablesSound) return Failure(error, "JPEG data is damaged (Huffman tables)");
  // Every 8 x 8 block codes at least one bit: more pixels than that
  // allows are not in the file.
  if (!frame.Ended || uint64_t{frame.Width} * frame.Height > uint64_t{bytes.size()} * 1024)
    return Failure(error, "JPEG file is truncated");
  int width = 0, height = 0;
  const StbPixels rgb = Decode(bytes, 3, width, height);
  if (!rgb) return Failure(error, std::string("JPEG data is damaged (") + stbi_failure_reason() + ")");
  DecodedImage image = BlankImage(width, height, false);
  image.Kind = frame.Kind == 2 ? "progressive JPEG" : "baseline JPEG";
  std::memcpy(image.Samples.data(), rgb.get(), image.Samples.size());
  return image;
}

}  // namespace rv
