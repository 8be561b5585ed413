#include "gfx/rotated_sprites.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/mode_select.h"
#include "tests/support/machine_test.h"
#include "tests/video/drawing_support.h"
#include "video/screen_state.h"
#include "video/shapes.h"
#include "video/triangles.h"

namespace {

using rvtest::StoredPixel;

// An 8-bit SpriteBuffer of (maxX + 1) x (maxY + 1) pixels whose pixel
// (s, t) is TexelValue(maxX, s, t): never 0, so every drawn pixel shows.
uint32_t TexelValue(int16_t maxX, int s, int t) {
  // Values run from 1 to 250 and repeat only after 250 pixels. The largest sprite used here has 21
  // x 11 = 231, so each of its pixels is unique and a shift or mirroring shows.
  return static_cast<uint32_t>((s + (maxX + 1) * t) % 250 + 1);
}

std::vector<uint8_t> PatternSprite(int16_t maxX, int16_t maxY) {
  std::vector<uint8_t> sprite = {static_cast<uint8_t>(maxX), static_cast<uint8_t>(maxX >> 8),
                                 static_cast<uint8_t>(maxY), static_cast<uint8_t>(maxY >> 8)};
  for (int t = 0; t <= maxY; ++t)
    for (int s = 0; s <= maxX; ++s) sprite.push_back(static_cast<uint8_t>(TexelValue(maxX, s, t)));
  return sprite;
}

std::vector<uint32_t> Picture() {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < Screen.Height; ++y)
    for (int x = 0; x < Screen.Width; ++x) pixels.push_back(StoredPixel(x, y));
  return pixels;
}

// Only meaningful after ClearScreen(0), since any other value counts as drawn.
bool AnythingDrawn() {
  for (const uint32_t pixel : Picture())
    if (pixel != 0) return true;
  return false;
}

using Quad = std::array<std::array<int16_t, 2>, 4>;  // top-left, top-right, bottom-right, bottom-left

// The two triangles the procedures are expected to draw: 0-3-2, then 0-1-2.
void DrawQuad(const Quad& screen, const Quad& texture, const std::vector<uint8_t>& sprite) {
  // Both triangles share the diagonal from corner 0 to corner 2. Where they overlap the later one
  // stays visible, so the order 3, then 1 is part of what is compared.
  for (const int middle : {3, 1}) {
    FillTexturedTriangle(screen[0][0], screen[0][1], screen[middle][0], screen[middle][1],
                         screen[2][0], screen[2][1], texture[0][0], texture[0][1],
                         texture[middle][0], texture[middle][1], texture[2][0], texture[2][1],
                         sprite);
  }
}

// Draws with `draw`, then with the expected triangles, and compares the
// whole screen: corners, texture points and triangle order all show.
template <typename Draw>
void ExpectSameAsQuad(Draw draw, const Quad& screen, const Quad& texture,
                      const std::vector<uint8_t>& sprite) {
  ClearScreen(0);
  draw();
  const auto drawn = Picture();
  ClearScreen(0);
  DrawQuad(screen, texture, sprite);
  // Two empty screens would be equal too, so a procedure that draws nothing has to be caught
  // before the comparison.
  ASSERT_TRUE(AnythingDrawn());
  EXPECT_TRUE(drawn == Picture());
}

class RotatedSpritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::BootFresh();
    int16_t depth = 8;
    SetMode320x200(depth);
    // PatternSprite writes one byte per pixel; at another depth the sprites would be read wrongly.
    ASSERT_EQ(Screen.BitsPerPixel, 8);
  }
};

TEST_F(RotatedSpritesTest, PutRotatedSpriteMapsTheWholePictureOntoTheTurnedOutline) {
  struct Case {
    int16_t MaxX, MaxY, Xc, Yc, Angle;
    float Scale;
    Quad Corners;
  };
  const Case cases[] = {
      {20, 10, 100, 50, 0, 1.0f, {{{90, 45}, {110, 45}, {110, 55}, {90, 55}}}},
      {20, 10, 100, 50, 90, 1.0f, {{{95, 60}, {95, 40}, {105, 40}, {105, 60}}}},
      // Half sizes of 1.5: 8.5 and 11.5 go to the even neighbours.
      {3, 3, 10, 10, 0, 1.0f, {{{8, 8}, {12, 8}, {12, 12}, {8, 12}}}},
      {20, 10, 100, 50, 0, 2.0f, {{{80, 40}, {120, 40}, {120, 60}, {80, 60}}}},
      {20, 10, 100, 50, 0, -1.0f, {{{110, 55}, {90, 55}, {90, 45}, {110, 45}}}},
      // Pi one unit in the last place higher would put corner 0 on line 47.
      {5, 9, 100, 50, 270, 1.0f, {{{104, 48}, {104, 52}, {96, 52}, {96, 48}}}},
      // Corners 100000 pixels out saturate at -32768 and 32767, the full
      // 16-bit range; the picture is what the triangles make of such corners.
      {3999, 2, -20000, 100, 0, 50.0f, {{{-32768, 50}, {32767, 50}, {32767, 150}, {-32768, 150}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.MaxX + 1 << "x" << c.MaxY + 1 << " at angle " << c.Angle
                                      << " scale " << c.Scale);
    const auto sprite = PatternSprite(c.MaxX, c.MaxY);
    const auto w = static_cast<int16_t>(c.MaxX + 1), h = static_cast<int16_t>(c.MaxY + 1);
    ExpectSameAsQuad([&] { PutRotatedSprite(c.Xc, c.Yc, c.Angle, c.Scale, sprite); }, c.Corners,
                     {{{0, 0}, {w, 0}, {w, h}, {0, h}}}, sprite);
  }
}

// Corners 65600 pixels from the centre saturate at the 16-bit limits, far
// off the screen; wrapped, they would come back as a box from (36, -14) to
// (164, 114).
TEST_F(RotatedSpritesTest, CornersPast16BitsStayOffTheScreen) {
  const auto sprite = PatternSprite(20, 20);
  ClearScreen(0);
  PutRotatedSprite(100, 50, 0, 6560.0f, sprite);
  EXPECT_FALSE(AnythingDrawn());
}

TEST_F(RotatedSpritesTest, QuarterTurnPutsTheTopLeftTexelAtTheBottomLeft) {
  const auto sprite = PatternSprite(20, 10);
  ClearScreen(0);
  PutRotatedSprite(100, 50, 90, 1.0f, sprite);
  // Texel (0, 0) sits in the turned corner, and the blank pixels to its left and below show that
  // the outline ends there.
  EXPECT_EQ(StoredPixel(95, 60), TexelValue(20, 0, 0));
  EXPECT_EQ(StoredPixel(94, 60), 0u);
  EXPECT_EQ(StoredPixel(95, 61), 0u);
}

TEST_F(RotatedSpritesTest, RotateSpriteInBoxTurnsTheTexturePointsInsideTheBox) {
  struct Case {
    int16_t MaxX, MaxY, Angle;
    float Scale;
    Quad TexturePoints;
  };
  // The scale divides: at 2, the half sizes 10 and 5 become 5 and 2.5 around the centre (10, 5).
  // The turn runs opposite to the one on the screen: at 90 degrees the offset (-10, -5) becomes
  // (5, -10), hence (15, -5), a point outside the sprite that is passed on as it is.
  const Case cases[] = {
      {20, 10, 0, 1.0f, {{{0, 0}, {20, 0}, {20, 10}, {0, 10}}}},
      // The middle half of the sprite: 2.5 and 7.5 go to the even neighbours.
      {20, 10, 0, 2.0f, {{{5, 2}, {15, 2}, {15, 8}, {5, 8}}}},
      {20, 10, 90, 1.0f, {{{15, -5}, {15, 15}, {5, 15}, {5, -5}}}},
      // Pi one unit in the last place lower would give point 1 = (4, 4).
      {4, 5, 90, 1.0f, {{{4, 1}, {4, 5}, {-1, 4}, {0, 0}}}},
  };
  const int16_t x = 30, y = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.MaxX + 1 << "x" << c.MaxY + 1 << " at angle " << c.Angle
                                      << " scale " << c.Scale);
    const auto sprite = PatternSprite(c.MaxX, c.MaxY);
    // The box depends only on the position and the sprite's size, so angle and scale never move
    // its edges.
    const auto right = static_cast<int16_t>(x + c.MaxX), bottom = static_cast<int16_t>(y + c.MaxY);
    ExpectSameAsQuad([&] { RotateSpriteInBox(x, y, c.Angle, c.Scale, sprite); },
                     {{{x, y}, {right, y}, {right, bottom}, {x, bottom}}}, c.TexturePoints, sprite);
  }
}

TEST_F(RotatedSpritesTest, UnturnedBoxShowsTheSpriteUnchanged) {
  const auto sprite = PatternSprite(20, 10);
  ClearScreen(0);
  RotateSpriteInBox(30, 40, 0, 1.0f, sprite);
  // Reads the pixels directly instead of comparing with triangles, so a fault shared by both ways
  // of drawing would still show.
  for (int t = 0; t <= 10; ++t)
    for (int s = 0; s <= 20; ++s)
      ASSERT_EQ(StoredPixel(30 + s, 40 + t), TexelValue(20, s, t)) << "texel " << s << "," << t;
}

TEST_F(RotatedSpritesTest, BoxScalesUpToTheThresholdDrawNothing) {
  // Pins the exact float, because the first case sits on the threshold itself and must not draw,
  // while 0.0081 must.
  ASSERT_EQ(std::bit_cast<uint32_t>(0.008f), 0x3C03126Fu);
  const auto sprite = PatternSprite(20, 10);
  struct Case {
    float Scale;
    bool Draws;
  };
  // NaN compares false with everything, so a check that rejects scales at or below the threshold
  // would let it through; the condition has to ask whether the scale is greater.
  for (const Case c : {Case{0.008f, false}, Case{0.0081f, true}, Case{0.0f, false},
                       Case{-1.0f, false}, Case{std::nanf(""), false}}) {
    ClearScreen(0);
    RotateSpriteInBox(30, 40, 0, c.Scale, sprite);
    EXPECT_EQ(AnythingDrawn(), c.Draws) << "scale " << c.Scale;
  }
}

TEST_F(RotatedSpritesTest, SpriteWithoutAHeaderDrawsNothing) {
  // Two bytes hold only the first half of the four-byte header, so the height cannot be read. Both
  // procedures must leave the screen blank.
  const std::vector<uint8_t> stub = {20, 0};
  ClearScreen(0);
  PutRotatedSprite(100, 50, 30, 1.0f, stub);
  RotateSpriteInBox(30, 40, 30, 1.0f, stub);
  EXPECT_FALSE(AnythingDrawn());
}

}  // namespace
