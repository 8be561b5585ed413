// The picture decoders of rv::LoadPicture: a file's bytes to its pixels and
// palette, with no drawing and no machine request. Every failure is a
// short reason, never an end of the program. BMP, GIF and PCX go through
// the same format cores as the readers (imagefiles/); PNG and JPEG through
// stb_image.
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
  std::array<uint8_t, 768> Palette{};  // 8-bit red, green, blue per entry (indexed images); unused entries black
  std::vector<uint8_t> Transparent;    // one a pixel, 1 where the file says see-through; empty: none is
  bool FromBmp24 = false;        // a 24-bit BMP: on a 32-bit screen LoadBmp stores 20h as the fourth byte
  std::string Kind;              // what the file is, in words: "8-bit RLE8 BMP", "GIF89a", "progressive JPEG"
};

// Empty `error` on success. The format is told by the file's first bytes.
DecodedImage DecodeImage(std::span<const uint8_t> bytes, std::string& error);

DecodedImage DecodeBmp(std::span<const uint8_t> bytes, std::string& error);
DecodedImage DecodeGif(std::span<const uint8_t> bytes, std::string& error);
DecodedImage DecodePcx(std::span<const uint8_t> bytes, std::string& error);
DecodedImage DecodePng(std::span<const uint8_t> bytes, std::string& error);
DecodedImage DecodeJpeg(std::span<const uint8_t> bytes, std::string& error);

// Larger pictures are refused before anything is allocated: a few bytes of
// a damaged header must not ask for gigabytes.
inline constexpr int MaxPictureSide = 16384;
inline constexpr int64_t MaxPicturePixels = int64_t{1} << 26;

// False, with the reason in `error`, for a size of no pixels or past the limits.
bool PictureSizeUsable(int64_t width, int64_t height, std::string& error);
// An image of the size, its samples zero.
DecodedImage BlankImage(int width, int height, bool indexed);
// The bytes of a file worth reading, from its first bytes (`start`, up to
// 64 KB) and its length: the whole file, or no more than the picture its
// header declares can use.
int64_t BytesWorthReading(std::span<const uint8_t> start, int64_t length);

}  // namespace rv
