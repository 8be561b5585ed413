// rv::Rgb in every depth, the plain-argument forms, and pictures drawn in
// parts through the clip rectangle at every edge.
#include <gtest/gtest.h>

#include <limits>

#include "imagefiles/dac.h"
#include "machine/devices.h"
#include "machine/display.h"
#include "retrovga/retrovga.h"
#include "tests/support/machine_test.h"
#include "tests/support/temp_dir.h"
#include "video/framebuffer.h"

namespace {

class LayerDrawingTest : public rvtest::MachineTest {
 protected:
  static uint32_t Stored(int16_t x, int16_t y) {
    std::vector<uint8_t> pixel(Screen.BytesPerPixel);
    GetRow(y, x, x, pixel);
    uint32_t value = 0;
    for (size_t i = 0; i < pixel.size(); ++i) value |= uint32_t{pixel[i]} << (8 * i);
    return value;
  }

  // A 4x3 picture whose pixel (x, y) is stored as 10 * y + x + 1, built as
  // LoadPicture would build it.
  static rv::Picture Numbered() {
    rv::Picture picture;
    picture.Width = 4, picture.Height = 3, picture.BytesPerPixel = Screen.BytesPerPixel;
    picture.Pixels.assign(SpriteHeaderBytes + 12 * size_t(picture.BytesPerPixel), 0);
    picture.Pixels[0] = 3, picture.Pixels[2] = 2;
    for (int k = 0; k < 12; ++k)
      picture.Pixels[SpriteHeaderBytes + size_t(k) * picture.BytesPerPixel] = static_cast<uint8_t>(10 * (k / 4) + k % 4 + 1);
    return picture;
  }
};

TEST_F(LayerDrawingTest, RgbInEveryDepth) {
  struct Case {
    int16_t Depth;
    int32_t White, Orange;  // (255, 255, 255) and (255, 128, 8)
  };
  const Case cases[] = {{15, 0x1F1F1F, 0x1F1001}, {16, 0x1F3F1F, 0x1F2001}, {32, 0xFFFFFF, 0xFF8008}};
  for (const Case& c : cases) {
    int16_t depth = c.Depth;
    SetMode640x480(depth);
    ASSERT_EQ(depth, c.Depth);
    EXPECT_EQ(rv::Rgb(255, 255, 255), c.White) << c.Depth;
    EXPECT_EQ(rv::Rgb(255, 128, 8), c.Orange) << c.Depth;
    EXPECT_EQ(rv::Rgb(0, 0, 0), 0) << c.Depth;
  }
  // 8 bits: the nearest entry of the DAC as it is now.
  int16_t depth = 8;
  SetMode320x200(depth);
  EXPECT_EQ(rv::Rgb(255, 255, 255), 15);  // the default palette's white
  EXPECT_EQ(rv::Rgb(0, 0, 0), 0);
  SetDacEntry(200, {63, 32, 2});
  EXPECT_EQ(rv::Rgb(255, 130, 8), 200);
}

// Over a grid of colours, in the default palette and in a graded one: the
// entry nearest as the display shows the DAC (the first of equals).
TEST_F(LayerDrawingTest, RgbIn8BitsIsTheNearestEntryAsDisplayed) {
  int16_t depth = 8;
  SetMode320x200(depth);
  const auto nearest = [](int red, int green, int blue) {
    const auto& dac = machine::DacEntries();
    int32_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < 256; ++i) {
      const int dr = machine::DacComponentBits8(dac[3 * i]) - red;
      const int dg = machine::DacComponentBits8(dac[3 * i + 1]) - green;
      const int db = machine::DacComponentBits8(dac[3 * i + 2]) - blue;
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) best = i, bestDistance = distance;
    }
    return best;
  };
  for (const bool graded : {false, true}) {
    if (graded)
      for (int i = 0; i < 256; ++i) SetDacEntry(uint8_t(i), {uint8_t(i % 64), uint8_t(i / 4), uint8_t(63 - i % 64)});
    for (int red = 0; red < 256; red += 15)
      for (int green = 0; green < 256; green += 15)
        for (int blue = 0; blue < 256; blue += 15)
          ASSERT_EQ(rv::Rgb(uint8_t(red), uint8_t(green), uint8_t(blue)), nearest(red, green, blue))
              << (graded ? "graded" : "default") << " palette, " << red << ", " << green << ", " << blue;
  }
}

TEST_F(LayerDrawingTest, KeyForIsTheStoredFormOfAColour) {
  int16_t depth = 15;
  SetMode640x480(depth);
  EXPECT_EQ(rv::KeyFor(rv::Rgb(255, 0, 255)), 0x7C1F);
  depth = 16;
  SetMode640x480(depth);
  EXPECT_EQ(rv::KeyFor(rv::Rgb(255, 0, 255)), 0xF81F);
}

TEST_F(LayerDrawingTest, PlainArgumentsTakeLiterals) {
  EXPECT_EQ(rv::SetMode640x480(32), 32);
  EXPECT_EQ(Screen.BitsPerPixel, 32);
  EXPECT_EQ(rv::SetMode320x200(8), 8);
  rv::SetMouseRange(300, 150, 10, 20);  // any order
  EXPECT_EQ(rv::SetGraphicsMode(640, 480, 16), 16);
}

// Parts and clips at every edge of the picture, the clip and the screen;
// canaries (0) around what may be drawn.
TEST_F(LayerDrawingTest, PartsAndClipAtEveryEdge) {
  constexpr int Min = std::numeric_limits<int>::min(), Max = std::numeric_limits<int>::max();
  for (const int16_t wanted : {int16_t{8}, int16_t{32}}) {
    int16_t depth = wanted;
    SetMode640x480(depth);
    ASSERT_EQ(depth, wanted);
    const rv::Picture picture = Numbered();
    struct Case {
      const char* What;
      int X, Y;
      rv::Rect Source;
      std::optional<rv::Rect> Clip;
      // Where the picture's (0, 0) lands, and the visible window of the screen.
      int Left, Top, Right, Bottom;  // visible screen pixels, inclusive
    };
    const Case cases[] = {
        {"whole", 10, 10, {0, 0, 4, 3}, std::nullopt, 10, 10, 13, 12},
        {"part", 10, 10, {1, 1, 2, 2}, std::nullopt, 10, 10, 11, 11},
        {"part past the picture", 10, 10, {2, 1, 9, 9}, std::nullopt, 10, 10, 11, 11},
        {"negative source", 10, 10, {-1, -1, 3, 3}, std::nullopt, 11, 11, 12, 12},
        {"off the left and top", -1, -2, {0, 0, 4, 3}, std::nullopt, 0, 0, 2, 0},
        {"off the right and bottom", 638, 478, {0, 0, 4, 3}, std::nullopt, 638, 478, 639, 479},
        {"clip left and top", 10, 10, {0, 0, 4, 3}, rv::Rect{11, 11, 50, 50}, 11, 11, 13, 12},
        {"clip right and bottom", 10, 10, {0, 0, 4, 3}, rv::Rect{0, 0, 12, 12}, 10, 10, 11, 11},
        {"clip inside", 10, 10, {0, 0, 4, 3}, rv::Rect{11, 11, 1, 1}, 11, 11, 11, 11},
        {"empty clip", 10, 10, {0, 0, 4, 3}, rv::Rect{11, 11, 0, 5}, 1, 1, 0, 0},
        {"clip past the screen", 636, 477, {0, 0, 4, 3}, rv::Rect{620, 470, 100, 100}, 636, 477, 639, 479},
        // Extreme arguments: sums of them overflow an int.
        {"place at the int minimum", Min, Min, {0, 0, 4, 3}, std::nullopt, 1, 1, 0, 0},
        {"place at the int maximum", Max, Max, {0, 0, 4, 3}, std::nullopt, 1, 1, 0, 0},
        {"source at the int minimum", 10, 10, {Min, Min, 4, 3}, std::nullopt, 1, 1, 0, 0},
        {"source of unlimited size", 10, 10, {0, 0, Max, Max}, std::nullopt, 10, 10, 13, 12},
        {"source from below zero, unlimited", 10, 10, {-2, -1, Max, Max}, std::nullopt, 12, 11, 15, 13},
        {"source from the minimum, unlimited", 10, 10, {Min, Min, Max, Max}, std::nullopt, 1, 1, 0, 0},
        {"clip of unlimited size", 10, 10, {0, 0, 4, 3}, rv::Rect{11, 11, Max, Max}, 11, 11, 13, 12},
        {"clip from the minimum, unlimited", 10, 10, {0, 0, 4, 3}, rv::Rect{Min, Min, Max, Max}, 1, 1, 0, 0},
        {"clip at the maximum", 10, 10, {0, 0, 4, 3}, rv::Rect{Max, Max, Max, Max}, 1, 1, 0, 0},
        {"negative clip size", 10, 10, {0, 0, 4, 3}, rv::Rect{11, 11, Min, Min}, 1, 1, 0, 0},
        {"place just left of the source's minimum", Min, 10, {Max, 0, Max, 3}, std::nullopt, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.What) + " at depth " + std::to_string(wanted));
      ClearScreen(0);
      if (c.Clip) rv::SetClip(*c.Clip);
      else rv::ClearClip();
      rv::DrawPicturePart(picture, c.X, c.Y, c.Source);
      rv::ClearClip();
      // Picture pixel under screen (sx, sy): source origin plus the offset.
      const int64_t sourceX = c.Source.X, sourceY = c.Source.Y;
      for (int sy = std::max(0, c.Top - 2); sy <= std::min(479, c.Bottom + 2); ++sy)
        for (int sx = std::max(0, c.Left - 2); sx <= std::min(639, c.Right + 2); ++sx) {
          const bool visible = sx >= c.Left && sx <= c.Right && sy >= c.Top && sy <= c.Bottom;
          const int64_t px = sourceX + sx - c.X, py = sourceY + sy - c.Y;
          const uint32_t expected = visible ? uint32_t(10 * py + px + 1) : 0;
          ASSERT_EQ(Stored(int16_t(sx), int16_t(sy)), expected) << "screen (" << sx << ", " << sy << ")";
        }
    }
  }
}

TEST_F(LayerDrawingTest, KeyedDrawingLeavesKeyedPixelsAndRestoresTheKey) {
  int16_t depth = 8;
  SetMode320x200(depth);
  const rv::Picture picture = Numbered();
  SetTransparentColor(99);
  ClearScreen(7);
  rv::DrawPicture(picture, 0, 0, rv::KeyOf(picture, 1, 0));  // keys out the 2
  EXPECT_EQ(Stored(0, 0), 1u);
  EXPECT_EQ(Stored(1, 0), 7u);
  EXPECT_EQ(Stored(2, 0), 3u);
  EXPECT_EQ(Screen.ColorKey, 99);
  rv::DrawPicture(picture, 0, 0);
  EXPECT_EQ(Stored(1, 0), 2u);
}

// Just past an edge is outside too: x == Width would be the next row's
// first pixel.
TEST_F(LayerDrawingTest, KeyOfIsNoKeyOutsideThePictureAndThePixelInside) {
  int16_t depth = 8;
  SetMode320x200(depth);
  const rv::Picture picture = Numbered();
  constexpr int32_t Outside = -1;
  const struct {
    int X, Y;
    int32_t Key;
  } cases[] = {{0, 0, 1}, {3, 0, 4}, {0, 2, 21}, {3, 2, 24}, {4, 0, Outside},
               {4, 1, Outside}, {0, 3, Outside}, {-1, 1, Outside}, {1, -1, Outside}};
  for (const auto& c : cases) EXPECT_EQ(rv::KeyOf(picture, c.X, c.Y), c.Key) << "(" << c.X << ", " << c.Y << ")";
}

// A picture made for another pixel format is not drawn as garbage.
TEST_F(LayerDrawingTest, APictureOfAnotherFormatDrawsNothing) {
  int16_t depth = 8;
  SetMode320x200(depth);
  const rv::Picture picture = Numbered();
  depth = 32;
  SetMode640x480(depth);
  ClearScreen(5);
  rv::DrawPicture(picture, 0, 0);
  EXPECT_EQ(Stored(0, 0), 5u);
}

// Before any mode and after the return to the text screen the record still
// holds a format (the last mode's), which no picture may be made for.
TEST_F(LayerDrawingTest, LoadingAPictureWithoutAGraphicsModeIsRefused) {
  rvtest::TempDir dir("rv_picture_mode");
  const std::string file = dir.In("screen.bmp");
  const auto refused = [&] {
    const rv::Picture picture = rv::LoadPicture(file);
    EXPECT_FALSE(picture);
    EXPECT_EQ(picture.Error, "no graphics mode is set (set one before loading a picture)");
  };
  rv::SetMode320x200(8);
  rv::SaveBmp(file);
  EXPECT_TRUE(rv::LoadPicture(file));
  RestoreTextMode();
  refused();
  rvtest::BootFresh();
  refused();
  rv::SetMode640x480(32);
  EXPECT_TRUE(rv::LoadPicture(file));
}

}  // namespace
