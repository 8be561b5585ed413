// The dispatch by signature, and what every decoder shares: the size
// limits and how much of a file is worth reading.
#include "retrovga/decoders.h"

#include <algorithm>
#include <cstring>

#include "imagefiles/bmp_header.h"
#include "imagefiles/bmp_rows.h"
#include "imagefiles/byte_reader.h"

namespace rv {

bool PictureSizeUsable(int64_t width, int64_t height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "no pixels";
    return false;
  }
  if (width > MaxPictureSide || height > MaxPictureSide || width * height > MaxPicturePixels) {
    error = "too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    return false;
  }
  return true;
}

DecodedImage BlankImage(int width, int height, bool indexed) {
  DecodedImage image;
  image.Width = width;
  image.Height = height;
  image.Indexed = indexed;
  image.Samples.assign(size_t(width) * size_t(height) * (indexed ? 1 : 3), 0);
  return image;
}

namespace {

bool StartsWith(std::span<const uint8_t> bytes, const char* signature, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

}  // namespace

int64_t BytesWorthReading(std::span<const uint8_t> start, int64_t length) {
  // The largest picture at four bytes a pixel, and room for headers and
  // tables: nothing larger can be a picture the decoders take.
  constexpr int64_t MostBytes = MaxPicturePixels * 4 + (int64_t{1} << 20);
  length = std::min(length, MostBytes);
  if (!StartsWith(start, "BM", 2)) return length;
  // An uncompressed BMP needs its rows and nothing after them.
  ByteReader header = MemoryReader(start);
  std::string error;
  const BmpInfo info = ReadBmpInfo(header, error);
  if (!error.empty() || info.Compression != BmpRgb) return length;
  const int64_t rows = info.Height < 0 ? -int64_t{info.Height} : info.Height;
  const int64_t needed = int64_t{info.PixelData} + rows * StandardRowBytes(info.Width, info.Bits);
  return std::clamp<int64_t>(needed, int64_t(start.size()), length);
}

DecodedImage DecodeImage(std::span<const uint8_t> bytes, std::string& error) {
  error.clear();
  if (StartsWith(bytes, "BM", 2)) return DecodeBmp(bytes, error);
  if (StartsWith(bytes, "GIF8", 4)) return DecodeGif(bytes, error);
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) return DecodePng(bytes, error);
  if (StartsWith(bytes, "\xFF\xD8\xFF", 3)) return DecodeJpeg(bytes, error);
  if (!bytes.empty() && bytes[0] == 0x0A) return DecodePcx(bytes, error);
  error = bytes.empty() ? "empty file" : "not a BMP, GIF, PCX, PNG or JPEG file";
  return {};
}

}  // namespace rv
