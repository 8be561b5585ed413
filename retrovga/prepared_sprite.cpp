/*
 * Turns a picture or raw sprite buffer into per-row runs of drawn pixels, then draws from those
 * runs. The buffer form wraps its bytes in a Picture and hands over to the picture form, so both
 * share one encoder. Drawing picks between two paths: a sprite wholly inside the drawing area
 * copies its runs, while a clipped one goes through DrawPicture with the kept source and key.
 */
#include "retrovga/prepared_sprite.h"

#include <cstring>

#include "video/framebuffer.h"
#include "video/screen_state.h"
#include "video/sprites.h"

namespace rv {

namespace {

uint32_t StoredPixelAt(const uint8_t* at, size_t bytes) {
  uint32_t stored = 0;
  std::memcpy(&stored, at, bytes);
  return stored;
}

// Whether the whole sprite lands inside the drawing area (the target and
// the clip rectangle): then DrawPicture clips nothing and is PutSprite of
// the source.
bool WhollyInside(const PreparedSprite& sprite, int x, int y) {
  const TargetArea area = DrawingArea();
  // Right and Bottom are inclusive: a sprite 8 wide at x = 312 ends at column 319. The sums are
  // 64-bit so that a large x or y cannot overflow.
  return x >= area.Left && y >= area.Top && int64_t{x} + sprite.Width() - 1 <= area.Right &&
         int64_t{y} + sprite.Height() - 1 <= area.Bottom;
}

}  // namespace

PreparedSprite PrepareSprite(const Picture& picture, int32_t key) {
  PreparedSprite sprite;
  sprite.source_ = picture;
  sprite.key_ = key;
  // The copied source carries the Error along; both run tables stay empty, so drawing must test
  // the sprite first.
  if (!picture) return sprite;
  const auto pixelBytes = static_cast<size_t>(picture.BytesPerPixel);
  const size_t stride = static_cast<size_t>(picture.Width) * pixelBytes;
  // A key wider than the pixel matches none, as in PutSprite.
  const bool keyed = key >= 0 && (pixelBytes >= 4 || static_cast<uint32_t>(key) >> (8 * pixelBytes) == 0);
  const uint8_t* row = picture.Pixels.data() + SpriteHeaderBytes;
  for (int y = 0; y < picture.Height; ++y, row += stride) {
    // A row with nothing to draw adds no runs, so its entry equals the next row's.
    sprite.firstRun_.push_back(static_cast<uint32_t>(sprite.runs_.size()));
    for (size_t at = 0; at < stride;) {
      const auto drawn = [&](size_t offset) {
        return !keyed || StoredPixelAt(row + offset, pixelBytes) != static_cast<uint32_t>(key);
      };
      size_t end = at;
      while (end < stride && drawn(end)) end += pixelBytes;
      // Offsets and lengths are bytes within the row: with 2-byte pixels, key, A, B, key gives the
      // single run {2, 4}.
      if (end > at) sprite.runs_.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(end - at)});
      at = end;
      while (at < stride && !drawn(at)) at += pixelBytes;
    }
  }
  // The closing entry lets row y's runs end at entry y + 1, even for the last row.
  sprite.firstRun_.push_back(static_cast<uint32_t>(sprite.runs_.size()));
  return sprite;
}

PreparedSprite PrepareSprite(std::span<const uint8_t> spriteBuffer, int32_t key) {
  Picture picture;
  if (spriteBuffer.size() < SpriteHeaderBytes) {
    picture.Error = "a sprite buffer holds at least its 4-byte header";
    return PrepareSprite(picture, key);
  }
  // Low byte first, stored less one: 0x3F, 0x01 is 319, so the width is 320.
  picture.Width = (spriteBuffer[0] | spriteBuffer[1] << 8) + 1;
  picture.Height = (spriteBuffer[2] | spriteBuffer[3] << 8) + 1;
  picture.BytesPerPixel = Screen.BytesPerPixel;
  const size_t bytes = SpriteBufferBytes(static_cast<uint32_t>(picture.Width), static_cast<uint32_t>(picture.Height));
  if (spriteBuffer.size() < bytes) {
    picture.Error = "the sprite buffer is shorter than its header says";
    return PrepareSprite(picture, key);
  }
  picture.Pixels.assign(spriteBuffer.begin(), spriteBuffer.begin() + static_cast<std::ptrdiff_t>(bytes));
  return PrepareSprite(picture, key);
}

void PutPreparedSprite(const PreparedSprite& sprite, int x, int y) {
  if (!sprite || sprite.BytesPerPixel() != Screen.BytesPerPixel) return;
  // Clipped: the general way.
  if (!WhollyInside(sprite, x, y)) {
    DrawPicture(sprite.source_, x, y, sprite.key_);
    return;
  }
  const EncodedRows rows{sprite.source_.Pixels.data() + SpriteHeaderBytes,
                         static_cast<size_t>(sprite.Width()) * static_cast<size_t>(sprite.BytesPerPixel()),
                         sprite.runs_.data(), sprite.firstRun_.data()};
  BankCursor cursor;
  CopyEncodedRows(cursor, AddressOf(static_cast<int16_t>(x), static_cast<int16_t>(y)), rows,
                  static_cast<uint32_t>(sprite.Width()), static_cast<uint32_t>(sprite.Height()), sprite.key_);
}

}  // namespace rv
