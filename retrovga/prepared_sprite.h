// Prepared sprites: a sprite or picture with its colour key, encoded once
// for the current pixel format as the runs of the pixels it draws, so that
// drawing it copies those runs and never compares the keyed pixels again.
// For a sprite drawn many times (tiles, a player's ship) with a key.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "retrovga/picture.h"
#include "video/pixel_engine.h"

namespace rv {

class PreparedSprite {
 public:
  PreparedSprite() = default;
  int Width() const { return source_.Width; }
  int Height() const { return source_.Height; }
  int BytesPerPixel() const { return source_.BytesPerPixel; }
  int32_t Key() const { return key_; }
  // Why it could not be prepared; empty when it was.
  const std::string& Error() const { return source_.Error; }
  explicit operator bool() const { return static_cast<bool>(source_); }

 private:
  friend PreparedSprite PrepareSprite(const Picture& picture, int32_t key);
  friend void PutPreparedSprite(const PreparedSprite& sprite, int x, int y);

  Picture source_;
  int32_t key_ = -1;
  std::vector<DrawnRun> runs_;
  std::vector<uint32_t> firstRun_;  // Height() + 1 entries
};

// The picture with `key` (a stored pixel, as KeyOf gives; negative: none),
// encoded for the pixel format it was made for.
PreparedSprite PrepareSprite(const Picture& picture, int32_t key);
// A SpriteBuffer (width - 1, height - 1, then the pixels) in the current
// pixel format, with `key`. A buffer shorter than its header claims gives
// a sprite whose Error says so.
PreparedSprite PrepareSprite(std::span<const uint8_t> spriteBuffer, int32_t key);

// Draws the sprite with its top-left pixel at (x, y): the same pixels and
// the same requests of the machine as DrawPicture of its source with its
// key, which for a sprite inside the target without a layer clip is
// PutSprite of the source with that key. A sprite made for another pixel
// format, or one that failed, draws nothing.
void PutPreparedSprite(const PreparedSprite& sprite, int x, int y);

}  // namespace rv
