// The picture decoders of rv::LoadPicture: a file's bytes to its pixels and
// palette, with no drawing and no machine request. Every failure is a
// short reason, never an end of the program.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rv {

struct DecodedImage {
  int Width = 0;
  int Height = 0;
  bool Indexed = false;          // Samples: one palette index a pixel; else red, green, blue
  std::vector<uint8_t> Samples;  // row after row, top row first
  std::array<uint8_t, 768> Palette{};  // 8-bit red, green, blue per entry (indexed images)
  bool FromBmp24 = false;        // a 24-bit BMP: on a 32-bit screen LoadBmp stores 20h as the fourth byte
};

// Empty `error` on success. The format is told by the file's first bytes.
DecodedImage DecodeImage(std::span<const uint8_t> bytes, std::string& error);

DecodedImage DecodeBmp(std::span<const uint8_t> bytes, std::string& error);
DecodedImage DecodeGif(std::span<const uint8_t> bytes, std::string& error);
DecodedImage DecodePcx(std::span<const uint8_t> bytes, std::string& error);
DecodedImage DecodePng(std::span<const uint8_t> bytes, std::string& error);

// Larger pictures are refused before anything is allocated: a few bytes of
// a damaged header must not ask for gigabytes.
inline constexpr int MaxPictureSide = 16384;
inline constexpr int64_t MaxPicturePixels = int64_t{1} << 26;

}  // namespace rv
