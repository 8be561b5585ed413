// The example of docs/gfxsh.md, run through the built gfxsh: its shot must
// hold exactly the pixels that each drawing call stands for.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "machine/rom_fonts.h"
#include "tests/support/png_read.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 200;

// The four palette entries the example uses, as the default VGA palette
// shows them (6-bit components widened to 8 bits).
struct PaletteColour {
  uint8_t Index;
  rvtest::PixelRgb Rgb;
};
constexpr std::array<PaletteColour, 4> UsedColours{{
    {1, {0, 0, 170}},      // blue
    {4, {170, 0, 0}},      // red
    {14, {255, 255, 85}},  // yellow
    {15, {255, 255, 255}}, // white
}};
constexpr uint8_t Blue = 1, Red = 4, Yellow = 14, White = 15;

// The screen as palette indices, row by row.
using Indexed = std::vector<uint8_t>;

uint8_t& At(Indexed& picture, int x, int y) { return picture[static_cast<size_t>(y * Width + x)]; }
uint8_t At(const Indexed& picture, int x, int y) { return picture[static_cast<size_t>(y * Width + x)]; }

// Maps every pixel back to its palette entry; nullopt names a colour that
// the example never draws.
std::optional<Indexed> ToIndices(const machine::Picture& shot, std::string& stray) {
  Indexed indices(size_t{Width} * Height);
  for (size_t p = 0; p < indices.size(); ++p) {
    const rvtest::PixelRgb rgb = rvtest::PixelAt(shot, static_cast<int>(p % Width), static_cast<int>(p / Width));
    bool known = false;
    for (const PaletteColour& colour : UsedColours) {
      if (colour.Rgb == rgb) {
        indices[p] = colour.Index;
        known = true;
      }
    }
    if (!known) {
      stray = "pixel " + std::to_string(p % Width) + "," + std::to_string(p / Width) + " has a colour never drawn";
      return std::nullopt;
    }
  }
  return indices;
}

// Half-widths of the radius-10 disc by distance from its centre row, from
// the decision pairs (0,10) (1,10) (2,10) (3,10) (4,9) (5,9) (6,8) (7,7):
// a pair (i, j) spans rows +-j with half-width i and rows +-i with half-width j.
constexpr std::array<int, 11> DiscHalfWidth{10, 10, 10, 10, 9, 9, 8, 7, 6, 5, 3};

// What each line of the example stands for, worked out by hand.
Indexed ExpectedPicture() {
  Indexed picture(size_t{Width} * Height, Blue);
  // DrawBox 10 10 69 49 15
  for (int x = 10; x <= 69; ++x) At(picture, x, 10) = At(picture, x, 49) = White;
  for (int y = 10; y <= 49; ++y) At(picture, 10, y) = At(picture, 69, y) = White;
  // DrawLine 80 10 127 57 14 &HF30F: a diagonal of 48 points, point k drawn
  // when bit 15 - (k mod 16) of the pattern is set.
  for (int k = 0; k < 48; ++k) {
    if ((0xF30Fu >> (15 - k % 16)) & 1u) At(picture, 80 + k, 10 + k) = Yellow;
  }
  // FillCircle 200 40 10 4, then GetSprite 188 28 212 52 + PutSprite 240 28.
  for (int dy = -10; dy <= 10; ++dy) {
    const int half = DiscHalfWidth[static_cast<size_t>(dy < 0 ? -dy : dy)];
    for (int dx = -half; dx <= half; ++dx) At(picture, 200 + dx, 40 + dy) = At(picture, 252 + dx, 40 + dy) = Red;
  }
  // PrintText 10 100 "Hello, 437!" 15 -1 in the 8x8 ROM font.
  const std::string text = "Hello, 437!";
  for (size_t c = 0; c < text.size(); ++c) {
    const auto code = static_cast<uint8_t>(text[c]);
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = machine::RomFont8x8[code * 8 + row];
      for (int column = 0; column < 8; ++column) {
        if (bits & (0x80 >> column)) At(picture, 10 + static_cast<int>(c) * 8 + column, 100 + row) = White;
      }
    }
  }
  return picture;
}

class GfxshRun : public testing::Test {
 protected:
  // Runs gfxsh headless with its shots in the test's folder.
  rvtest::Outcome Run(const std::string& arguments) const {
    return rvtest::RunApp("gfxsh", "--headless --shots " + dir_.Path().string() + " " + arguments);
  }

  rvtest::TempDir dir_{"rv_gfxsh"};
};

TEST_F(GfxshRun, ExampleShotHoldsExactlyTheDrawnPixels) {
  const rvtest::Outcome run = Run(std::string(RV_SOURCE_DIR) + "/tests/fixtures/gfxsh/example.gfx");
  ASSERT_EQ(run.Status, 0) << run.Errors;
  EXPECT_EQ(run.Output, "depth -> 8\n");
  machine::Picture shot;
  ASSERT_TRUE(rvtest::ReadsPng(dir_.In("example.png"), shot));
  ASSERT_EQ(shot.Width, Width);
  ASSERT_EQ(shot.Height, Height);
  std::string error;
  const auto indices = ToIndices(shot, error);
  ASSERT_TRUE(indices) << error;

  // The sprite's copy equals its source, blue surround included.
  for (int y = 28; y <= 52; ++y) {
    for (int x = 0; x <= 24; ++x) ASSERT_EQ(At(*indices, 240 + x, y), At(*indices, 188 + x, y)) << x << "," << y;
  }
  const Indexed expected = ExpectedPicture();
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      ASSERT_EQ(int{At(*indices, x, y)}, int{At(expected, x, y)}) << "at " << x << "," << y;
    }
  }

  // And the whole file's picture against the one checked by eye.
  machine::Picture golden;
  ASSERT_TRUE(rvtest::ReadsPng(std::string(RV_SOURCE_DIR) + "/tests/fixtures/gfxsh/example.png", golden));
  EXPECT_EQ(golden.Width, shot.Width);
  EXPECT_EQ(golden.Height, shot.Height);
  EXPECT_TRUE(golden.Rgb == shot.Rgb);
}

// A fatal end of the library ends the shell there, with the library's
// status, not the shell's 2 for bad lines; its message goes to stderr as
// well as to the text screen.
TEST_F(GfxshRun, FatalEndStopsTheRestWithTheLibraryStatus) {
  const std::string file = dir_.Write("fatal.gfx", "NoSuchCall\nSetGraphicsMode 1400 1050 8\nVesaPresent\n");
  const rvtest::Outcome run = Run(file);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Errors, file + ":1: unknown procedure 'NoSuchCall'\nVESA Mode not supported\n" + file +
                            ":2: the program ended here with status 1; no line after this one ran\n");
  EXPECT_EQ(run.Output, "VESA Mode not supported\n") << "nothing runs after the end";
}

}  // namespace
