// rv::PutPreparedSprite against the procedures it stands for: PutSprite of
// the source with the sprite's key (inside the target, no layer clip) or
// DrawPicture with that key, leaving the same video memory and making the
// same requests in the same order, at every depth, across a bank boundary,
// clipped, with a key that matches, one wider than the pixel, and none.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

#include "machine/devices.h"
#include "retrovga/retrovga.h"
#include "tests/support/machine_test.h"
#include "tests/support/request_log.h"

namespace {

using Logged = std::vector<std::tuple<machine::Request, uint32_t, uint32_t>>;

struct Outcome {
  std::vector<uint8_t> Memory;
  Logged Requests;
};

// Runs `draw` on a screen of known bytes, bank 0 selected and the key set
// to 7.
Outcome Drawn(const std::function<void()>& draw) {
  SelectBank(0);
  auto memory = machine::VideoMemory();
  for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 13 + (i >> 16));
  SetTransparentColor(7);
  rvtest::StartRequestLog();
  draw();
  Outcome outcome{{memory.begin(), memory.end()}, {}};
  for (const auto& entry : machine::RequestLog()) outcome.Requests.emplace_back(entry.What, entry.A, entry.B);
  EXPECT_EQ(Screen.ColorKey, 7) << "the program's key is left as it was";
  return outcome;
}

// A sprite of width x height in the current format, pixels 0..3 (0 in runs,
// so keyed runs of every length appear).
std::vector<uint8_t> SpriteOf(int width, int height, std::mt19937& random) {
  const size_t size = Screen.BytesPerPixel;
  std::vector<uint8_t> sprite(SpriteBufferBytes(uint32_t(width), uint32_t(height)));
  sprite[0] = uint8_t(width - 1), sprite[1] = uint8_t((width - 1) >> 8);
  sprite[2] = uint8_t(height - 1), sprite[3] = uint8_t((height - 1) >> 8);
  uint32_t pixel = 0;
  for (size_t at = SpriteHeaderBytes; at < sprite.size(); at += size) {
    if (random() % 5 == 0) pixel = random() % 4;
    std::memcpy(&sprite[at], &pixel, size);
  }
  return sprite;
}

class PreparedSpriteTest : public rvtest::MachineTest {};

TEST_F(PreparedSpriteTest, DrawsAsPutSpriteOrDrawPictureWithItsKey) {
  struct Place {
    int X, Y;
    rv::Rect LayerClip;  // empty: none
  };
  // Inside; across the first bank boundary at every depth; off the bottom
  // right and the top left; cut by a layer clip, and wholly inside one.
  const Place places[] = {{10, 10, {}}, {600, 20, {}}, {200, 95, {}}, {620, 470, {}}, {-7, -3, {}}, {10, -3, {}},
                          {10, 10, {12, 14, 20, 9}}, {10, 10, {10, 10, 37, 30}}};
  std::mt19937 random(20261229);
  for (const int16_t depth : {8, 16, 32}) {
    int16_t set = depth;
    SetMode640x480(set);
    const std::vector<uint8_t> buffer = SpriteOf(37, 30, random);
    const uint32_t widest = Screen.BytesPerPixel == 4 ? 0xFFFFFFFFu : (1u << (8 * Screen.BytesPerPixel)) - 1;
    for (const int32_t key : {-1, 0, 3, int32_t(widest) + 1}) {
      const rv::PreparedSprite sprite = rv::PrepareSprite(buffer, key);
      ASSERT_TRUE(sprite) << sprite.Error();
      const rv::Picture picture = [&] {
        rv::Picture p;
        p.Width = 37, p.Height = 30, p.BytesPerPixel = Screen.BytesPerPixel, p.Pixels = buffer;
        return p;
      }();
      for (const Place& place : places) {
        const bool clipped = place.LayerClip.Width > 0;
        if (clipped) rv::SetClip(place.LayerClip);
        const Outcome expected = Drawn([&] {
          if (clipped || place.X < 0 || place.Y < 0 || place.X + 37 > 640 || place.Y + 30 > 480) {
            rv::DrawPicture(picture, place.X, place.Y, key);
            return;
          }
          SetTransparentColor(key);
          PutSprite(int16_t(place.X), int16_t(place.Y), buffer);
          SetTransparentColor(7);
        });
        const Outcome prepared = Drawn([&] { rv::PutPreparedSprite(sprite, place.X, place.Y); });
        rv::ClearClip();
        EXPECT_TRUE(prepared.Memory == expected.Memory)
            << depth << " bits, key " << key << ", at " << place.X << "," << place.Y;
        EXPECT_EQ(prepared.Requests, expected.Requests)
            << depth << " bits, key " << key << ", at " << place.X << "," << place.Y;
      }
    }
  }
}

TEST_F(PreparedSpriteTest, ABadBufferOrAnotherFormatDrawsNothing) {
  int16_t depth = 8;
  SetMode640x480(depth);
  const std::vector<uint8_t> header = {3, 0, 3, 0, 1, 2};  // 4x4 claimed, 2 pixels given
  const rv::PreparedSprite shortOne = rv::PrepareSprite(header, -1);
  EXPECT_FALSE(shortOne);
  EXPECT_FALSE(shortOne.Error().empty());
  EXPECT_FALSE(rv::PrepareSprite(std::span<const uint8_t>(header.data(), 3), -1));

  std::mt19937 random(7);
  const rv::PreparedSprite eightBit = rv::PrepareSprite(SpriteOf(5, 5, random), 0);
  depth = 32;
  SetMode640x480(depth);
  for (const rv::PreparedSprite* sprite : {&shortOne, &eightBit}) {
    const Outcome nothing = Drawn([] {});
    const Outcome drawn = Drawn([&] { rv::PutPreparedSprite(*sprite, 0, 0); });
    EXPECT_TRUE(drawn.Memory == nothing.Memory);
    EXPECT_TRUE(drawn.Requests.empty());
  }
}

}  // namespace
