/*
 * Fills pixel buffers with computed test values, so a case needs no image file. The patterned
 * picture is the base: the disc version starts from it and overwrites the outside with the key,
 * and the sprite buffer copies finished pixels behind a size header. Pixel writes go through one
 * helper that takes the pixel size in bytes.
 */
#include "bench/pictures.h"

#include <algorithm>
#include <cstring>

namespace bench {

namespace {

// Copies the low bytes of `value` on a little-endian machine; `bytes` must not exceed 4.
void StoreValue(uint8_t* at, uint32_t value, uint32_t bytes) { std::memcpy(at, &value, bytes); }

// 2..251 in 8 bits, blue 40h in 32: never a key or the background.
uint32_t PatternValue(uint32_t x, uint32_t y, uint32_t bytesPerPixel) {
  // Adding 2 skips 0 and 1: x = 36, y = 0 gives 252 % 250 + 2 = 4.
  if (bytesPerPixel == 1) return (x * 7 + y * 13) % 250 + 2;
  return ((x * 4) & 0xFF) << 16 | ((y * 4) & 0xFF) << 8 | 0x40;
}

}  // namespace

Picture PatternPicture(uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
  Picture picture{width, height, bytesPerPixel, machine::PageAlignedBytes(size_t{width} * height * bytesPerPixel)};
  uint8_t* at = picture.Pixels.data();
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x, at += bytesPerPixel) {
      StoreValue(at, PatternValue(x, y, bytesPerPixel), bytesPerPixel);
    }
  }
  return picture;
}

Picture DiscPicture(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t key) {
  Picture picture = PatternPicture(width, height, bytesPerPixel);
  const int64_t cx = width / 2;
  const int64_t cy = height / 2;
  const int64_t radius = std::min(width, height) / 2;
  uint8_t* at = picture.Pixels.data();
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x, at += bytesPerPixel) {
      const int64_t dx = x - cx;
      const int64_t dy = y - cy;
      // Signed offsets matter left of and above the centre. In 32 x 32, (0, 16) gives 256, not
      // above 16 * 16, and stays; (0, 0) gives 512 and becomes key.
      if (dx * dx + dy * dy > radius * radius) StoreValue(at, key, bytesPerPixel);
    }
  }
  return picture;
}

std::vector<uint8_t> SpriteBufferOf(const Picture& picture) {
  std::vector<uint8_t> buffer(4 + picture.Pixels.size());
  // Sixteen bits hold sizes 1 to 65536; a zero width would wrap to 65535.
  const uint16_t maxX = static_cast<uint16_t>(picture.Width - 1);
  const uint16_t maxY = static_cast<uint16_t>(picture.Height - 1);
  std::memcpy(buffer.data(), &maxX, 2);
  std::memcpy(buffer.data() + 2, &maxY, 2);
  std::memcpy(buffer.data() + 4, picture.Pixels.data(), picture.Pixels.size());
  return buffer;
}

void MemoryTarget::Fill(uint32_t value) {
  for (size_t at = 0; at < Bytes.size(); at += BytesPerPixel) StoreValue(&Bytes[at], value, BytesPerPixel);
}

uint32_t DrawColour(uint32_t bytesPerPixel) { return bytesPerPixel == 1 ? 15 : 0x00FFC040; }
uint32_t BackgroundColour(uint32_t bytesPerPixel) { return bytesPerPixel == 1 ? 1 : 0x00102030; }

}  // namespace bench
