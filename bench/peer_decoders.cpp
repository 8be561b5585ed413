/*
 * Writes a picture as a grey GIF through giflib, and decodes image files through giflib and
 * stb_image. The two decoders return a view straight into the library's own buffer, paired with an
 * owner whose deleter gives that buffer back. The view therefore stays valid only while a copy of
 * the owner lives.
 */
#include "bench/peer_decoders.h"

#include <gif_lib.h>
#include <stb/stb_image.h>

#include <stdexcept>

namespace bench::decoders {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path);
}

}  // namespace

void WriteGif(const Picture& picture, const std::string& path) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) Fail("giflib: cannot create", path);
  EGifSetGifVersion(gif, false);  // GIF87a
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<GifByteType>(i);
    colours[i] = GifColorType{level, level, level};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  const int width = static_cast<int>(picture.Width);
  const int height = static_cast<int>(picture.Height);
  // The && chain and the loop condition stop at the first failed call, as giflib needs the screen,
  // the image header and the rows in that order.
  bool written = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
                 EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  for (int y = 0; written && y < height; ++y) {
    // EGifPutLine takes a non-const pointer, hence the cast. One byte is one pixel here, so the
    // picture must be 8-bit.
    auto* row = const_cast<GifPixelType*>(picture.Pixels.data() + size_t(y) * picture.Width);
    written = EGifPutLine(gif, row, width) == GIF_OK;
  }
  GifFreeMapObject(map);
  // The close stands left of the || so that it runs after a failed row too, before Fail throws.
  if (EGifCloseFile(gif, &error) != GIF_OK || !written) Fail("giflib: cannot write", path);
}

Decoded SlurpGif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) Fail("giflib: cannot open", path);
  // Owned before decoding starts, so the throw below closes the file as well.
  std::shared_ptr<void> owner(gif, [](void* file) {
    int ignored = 0;
    DGifCloseFile(static_cast<GifFileType*>(file), &ignored);
  });
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) Fail("giflib: cannot decode", path);
  const SavedImage& image = gif->SavedImages[0];
  const auto width = static_cast<uint32_t>(image.ImageDesc.Width);
  // RasterBits holds one palette index per byte without padding, so the pitch equals the width.
  return {owner, PixelView{image.RasterBits, width, width, static_cast<uint32_t>(image.ImageDesc.Height), 1}};
}

Decoded StbLoad(const std::string& path) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 0);
  if (!pixels) Fail("stb_image: cannot decode", path);
  const auto w = static_cast<uint32_t>(width);
  const auto bytes = static_cast<uint32_t>(channels);
  // Rows are packed: 100 pixels of 3 channels give a pitch of 300 bytes.
  return {std::shared_ptr<void>(pixels, stbi_image_free),
          PixelView{pixels, size_t{w} * bytes, w, static_cast<uint32_t>(height), bytes}};
}

}  // namespace bench::decoders
