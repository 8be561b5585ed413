// PNG through libpng's simplified API, which needs no setjmp handling.
#include "host/png.h"

#include <png.h>

namespace host {

namespace {

// Converts between machine::Picture and PNG files, with pixels as packed RGB rows, three bytes
// each. Both directions fill a png_image, let libpng do the work and turn its message into a
// one-line error.
std::string LibpngReason(const png_image& image) { return image.message[0] ? image.message : "unknown error"; }

}  // namespace

bool WritePng(const std::string& path, const machine::Picture& picture, std::string& error) {
  // libpng is given only a pointer and takes the buffer's length from width and height, so a
  // shorter Rgb would be read past its end.
  if (picture.Width == 0 || picture.Height == 0 ||
      picture.Rgb.size() != size_t{picture.Width} * picture.Height * 3) {
    error = "cannot write " + path + ": the display shows no picture";
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.Width;
  image.height = picture.Height;
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, picture.Rgb.data(), 0, nullptr)) {
    error = "cannot write " + path + ": " + LibpngReason(image);
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, machine::Picture& picture, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = "cannot read " + path + ": " + LibpngReason(image);
    return false;
  }
  // Picture holds 16-bit sizes, so a larger one would be truncated by the casts below. Leaving
  // between begin and finish requires freeing the image here.
  if (image.width > 0xFFFF || image.height > 0xFFFF) {
    png_image_free(&image);
    error = "cannot read " + path + ": picture too large";
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  picture.Width = static_cast<uint16_t>(image.width);
  picture.Height = static_cast<uint16_t>(image.height);
  picture.Rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, picture.Rgb.data(), 0, nullptr)) {
    error = "cannot read " + path + ": " + LibpngReason(image);
    return false;
  }
  return true;
}

}  // namespace host
