// PNG through libpng, from bytes in memory: palette images of up to 8 bits
// keep their indices, everything else becomes 8-bit red, green and blue
// (grey expanded, 16 bits cut to 8, alpha dropped).
#include "retrovga/decoders.h"

#ifdef RV_HAVE_PNG
#include <png.h>

#include <csetjmp>
#include <cstring>

namespace rv {

namespace {

struct PngSource {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep into, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source->bytes.size() - source->at < length) png_error(png, "PNG file is truncated");
  std::memcpy(into, source->bytes.data() + source->at, length);
  source->at += length;
}

// libpng reports through longjmp; the message is kept for the caller.
void KeepError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Transformations so that rows arrive as one index or three bytes a pixel.
bool Prepare(png_structp png, png_infop info) {
  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool indexed = colourType == PNG_COLOR_TYPE_PALETTE;
  if (indexed) {
    png_set_packing(png);
  } else {
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (colourType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return indexed;
}

}  // namespace

DecodedImage DecodePng(std::span<const uint8_t> bytes, std::string& error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, KeepError, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return {};
  }
  PngSource source{bytes, 0};
  DecodedImage image;
  std::vector<png_bytep> rows;
  // Nothing with a destructor may be made between here and the reads below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (error.empty()) error = "PNG data is corrupt";
    return {};
  }
  png_set_read_fn(png, &source, ReadFromMemory);
  png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
  png_read_info(png, info);
  image.Indexed = Prepare(png, info);
  image.Width = static_cast<int>(png_get_image_width(png, info));
  image.Height = static_cast<int>(png_get_image_height(png, info));
  if (int64_t{image.Width} * image.Height > MaxPicturePixels) png_error(png, "too large");
  const size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes != size_t(image.Width) * (image.Indexed ? 1 : 3)) png_error(png, "PNG kind not supported");
  if (image.Indexed) {
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) == PNG_INFO_PLTE)
      for (int i = 0; i < entries && i < 256; ++i) {
        image.Palette[3 * size_t(i)] = palette[i].red;
        image.Palette[3 * size_t(i) + 1] = palette[i].green;
        image.Palette[3 * size_t(i) + 2] = palette[i].blue;
      }
  }
  image.Samples.resize(rowBytes * size_t(image.Height));
  rows.resize(size_t(image.Height));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = image.Samples.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace rv
#else

namespace rv {

DecodedImage DecodePng(std::span<const uint8_t>, std::string& error) {
  error = "PNG is not supported in this build";
  return {};
}

}  // namespace rv

#endif
