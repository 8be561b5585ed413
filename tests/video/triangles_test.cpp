#include "video/triangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "gfx/mode_select.h"
#include "tests/support/machine_test.h"
#include "tests/video/drawing_support.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"
#include "video/shapes.h"
#include "video/sprites.h"

namespace {

using rvtest::PaintedPoints;
using rvtest::Point;
using rvtest::StoredPixel;

constexpr int32_t Ink = 7;
constexpr uint32_t Background = 99;

void BootMode(int width, int16_t depth) {
  rvtest::BootFresh();
  if (width == 320) SetMode320x200(depth);
  else SetMode640x480(depth);
  ASSERT_EQ(Screen.Width, width);
}

// Every pixel from x0 to x1 on each row, as (x, y) points.
std::vector<Point> Rows(const std::vector<std::array<int, 3>>& rows) {
  std::vector<Point> points;
  for (const auto& [y, x0, x1] : rows)
    for (int x = x0; x <= x1; ++x) points.push_back({x, y});
  return points;
}

// A SpriteBuffer of w x h texels in the current pixel format; texel (s, t)
// holds value(s + w * t).
template <typename Value>
std::vector<uint8_t> MakeTexture(uint16_t w, uint16_t h, Value value) {
  std::vector<uint8_t> buffer(SpriteBufferBytes(w, h));
  buffer[0] = static_cast<uint8_t>(w - 1);
  buffer[1] = static_cast<uint8_t>((w - 1) >> 8);
  buffer[2] = static_cast<uint8_t>(h - 1);
  buffer[3] = static_cast<uint8_t>((h - 1) >> 8);
  for (uint32_t i = 0; i < uint32_t{w} * h; ++i)
    StorePixel(buffer.data() + SpriteHeaderBytes + i * Screen.BytesPerPixel, value(i));
  return buffer;
}

// Stored pixels of row y from x0 to x1.
std::vector<uint32_t> Row(int y, int x0, int x1) {
  std::vector<uint32_t> row;
  for (int x = x0; x <= x1; ++x) row.push_back(StoredPixel(x, y));
  return row;
}

class TrianglesTest : public ::testing::Test {
 protected:
  void SetUp() override { BootMode(320, 8); }
};

TEST_F(TrianglesTest, FlatTrianglesFollowTheScanConversion) {
  struct Case {
    std::array<int16_t, 6> Corners;
    std::vector<Point> Expected;
  };
  const Case cases[] = {
      // Corners 1 and 2 share line 0: straight into the lower part.
      {{0, 0, 10, 0, 0, 10},
       Rows({{0, 0, 10}, {1, 0, 9}, {2, 0, 8}, {3, 0, 7}, {4, 0, 6}, {5, 0, 5}, {6, 0, 4},
             {7, 0, 3}, {8, 0, 2}, {9, 0, 1}, {10, 0, 0}})},
      // Upper part down to the line before corner 2, lower part from it.
      {{0, 0, 4, 4, 0, 8},
       Rows({{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}, {5, 0, 3}, {6, 0, 2},
             {7, 0, 1}, {8, 0, 0}})},
      // The long edge's slope 65536 / -3 truncates toward zero (-21845):
      // line 3 ends exactly on x 9, where a floored slope would reach 8.
      {{10, 0, 60, 1, 9, 3}, Rows({{0, 10, 10}, {1, 9, 60}, {2, 9, 34}, {3, 9, 9}})},
      // Clipped at the left and the top.
      {{-5, -5, 20, -5, -5, 20}, [] {
         std::vector<std::array<int, 3>> rows;
         for (int y = 0; y <= 15; ++y) rows.push_back({y, 0, 15 - y});
         return Rows(rows);
       }()},
      // Edge values round toward minus infinity: the right edge is at -0.5
      // on line 7, which stays off the screen, and reaches column 0 on line 8.
      {{-4, 0, 1, 10, -20, 10}, Rows({{8, 0, 0}, {9, 0, 0}, {10, 0, 1}})},
      // All corners on one line: one span, from corner 2 to corner 1.
      {{3, 5, 9, 5, 30, 5}, Rows({{5, 3, 9}})},
  };
  for (const Case& c : cases) {
    ClearScreen(0);
    const auto& k = c.Corners;
    FillTriangle(k[0], k[1], k[2], k[3], k[4], k[5], Ink);
    EXPECT_EQ(PaintedPoints(0, 0, 80, 30), c.Expected)
        << "triangle (" << k[0] << "," << k[1] << ")-(" << k[2] << "," << k[3] << ")-(" << k[4]
        << "," << k[5] << ")";
  }
}

TEST_F(TrianglesTest, CornerOrderDoesNotMatterWhenTheLinesDiffer) {
  std::array<std::array<int16_t, 2>, 3> corners = {{{5, 2}, {30, 12}, {12, 25}}};
  std::sort(corners.begin(), corners.end());
  ClearScreen(0);
  FillTriangle(corners[0][0], corners[0][1], corners[1][0], corners[1][1], corners[2][0],
               corners[2][1], Ink);
  const auto reference = PaintedPoints(0, 0, 40, 30);
  ASSERT_GT(reference.size(), 100u);
  while (std::next_permutation(corners.begin(), corners.end())) {
    ClearScreen(0);
    FillTriangle(corners[0][0], corners[0][1], corners[1][0], corners[1][1], corners[2][0],
                 corners[2][1], Ink);
    EXPECT_EQ(PaintedPoints(0, 0, 40, 30), reference)
        << "first corner (" << corners[0][0] << "," << corners[0][1] << ")";
  }
}

TEST_F(TrianglesTest, ExtremeCornersNeitherFaultNorHang) {
  // 0 - (-32768) is -32768 as a 16-bit difference, over -1 line: the one
  // 32-bit quotient that overflows.
  FillTriangle(0, 0, 5, 0, -32768, 1, Ink);
  FillGouraudTriangle(0, 0, 5, 0, 9, 1, 0, 0, -32768);
  // The last line is the largest 16-bit y.
  FillTriangle(0, 32760, 10, 32767, 0, 32767, Ink);
  FillTriangle(-32768, -32768, 32767, 0, -32768, 32767, Ink);
  EXPECT_EQ(StoredPixel(0, 0), static_cast<uint32_t>(Ink));
}

TEST_F(TrianglesTest, GradientSpansInterpolateFromTheUnclippedEnds) {
  struct Case {
    int16_t Xa, Xb, Ca, Cb;
    int First;                      // column of the first stored pixel
    std::vector<uint32_t> Colours;  // from First on; the rest stays Background
  };
  const Case cases[] = {
      {0, 4, 10, 14, 0, {10, 11, 12, 13, 14}},
      {4, 0, 14, 10, 0, {10, 11, 12, 13, 14}},
      {-2, 2, 0, 4, 0, {2, 3, 4}},
      {317, 321, 0, 4, 317, {0, 1, 2}},
      {5, 5, 3, 9, 5, {9}},            // one pixel takes the second colour
      {0, 3, 0, 1, 0, {0, 0, 0, 0}},   // 65536 / 3 per pixel never reaches 1
      {0, 3, 1, 0, 0, {1, 0, 0, 0}},
      {-9, -1, 0, 8, 0, {}},
  };
  for (const Case& c : cases) {
    ClearScreen(static_cast<int32_t>(Background));
    DrawGradientHLine(7, c.Xa, c.Xb, c.Ca, c.Cb);
    std::vector<uint32_t> expected(320, Background);
    std::copy(c.Colours.begin(), c.Colours.end(), expected.begin() + c.First);
    EXPECT_EQ(Row(7, 0, 319), expected) << "span " << c.Xa << ".." << c.Xb;
    EXPECT_EQ(Row(6, 0, 319), std::vector<uint32_t>(320, Background));
  }
}

TEST_F(TrianglesTest, GouraudTriangleShadesAlongItsSpans) {
  ClearScreen(0);
  FillGouraudTriangle(0, 0, 4, 0, 0, 4, 10, 14, 10);
  for (int y = 0; y <= 4; ++y) {
    std::vector<uint32_t> expected;
    for (int x = 0; x <= 4 - y; ++x) expected.push_back(static_cast<uint32_t>(10 + x));
    expected.resize(6, 0);
    EXPECT_EQ(Row(y, 0, 5), expected) << "line " << y;
  }
}

TEST_F(TrianglesTest, TexturedSpansSampleInsideTheTextureOnly) {
  const auto texture = MakeTexture(4, 4, [](uint32_t i) { return i + 1; });
  struct Case {
    int16_t Xa, Xb, Sa, Sb, Ta, Tb;
    std::vector<uint32_t> Pixels;  // x 0..7
  };
  const uint32_t b = Background;
  const Case cases[] = {
      {0, 7, 0, 7, 0, 0, {1, 2, 3, 4, b, b, b, b}},
      {7, 0, 7, 0, 0, 0, {1, 2, 3, 4, b, b, b, b}},
      {0, 3, 0, 0, 0, 3, {1, 5, 9, 13, b, b, b, b}},
      {-2, 5, 0, 7, 1, 1, {7, 8, b, b, b, b, b, b}},  // two texels skipped at the left
      {0, 7, -2, 5, 0, 0, {b, b, 1, 2, 3, 4, b, b}},  // negative columns are outside
  };
  for (const Case& c : cases) {
    ClearScreen(static_cast<int32_t>(Background));
    DrawTexturedHLine(3, c.Xa, c.Xb, c.Sa, c.Sb, c.Ta, c.Tb, texture);
    EXPECT_EQ(Row(3, 0, 7), c.Pixels) << "span " << c.Xa << ".." << c.Xb << " s " << c.Sa << ".."
                                      << c.Sb << " t " << c.Ta << ".." << c.Tb;
  }
}

TEST_F(TrianglesTest, ColourKeySkipsMatchingTexels) {
  // Texels 0, 1, 0, 2: only a non-negative key hides anything.
  const auto texture = MakeTexture(4, 1, [](uint32_t i) { return i % 2 == 0 ? 0u : (i + 1) / 2; });
  const uint32_t b = Background;
  struct Case {
    int32_t Key;
    std::vector<uint32_t> Pixels;
  };
  for (const Case& c : {Case{-1, {0, 1, 0, 2}}, Case{0, {b, 1, b, 2}}, Case{2, {0, 1, 0, b}}}) {
    ClearScreen(static_cast<int32_t>(Background));
    SetTransparentColor(c.Key);
    DrawTexturedHLine(0, 0, 3, 0, 3, 0, 0, texture);
    EXPECT_EQ(Row(0, 0, 3), c.Pixels) << "key " << c.Key;
  }
}

TEST_F(TrianglesTest, TextureShorterThanItsHeaderIsNotReadPastItsEnd) {
  auto texture = MakeTexture(4, 4, [](uint32_t i) { return i + 1; });
  texture.resize(SpriteHeaderBytes + 6);  // header claims 16 texels, 6 are there
  ClearScreen(static_cast<int32_t>(Background));
  DrawTexturedHLine(0, 0, 7, 0, 7, 1, 1, texture);  // row 1: texels 5..8
  const uint32_t b = Background;
  EXPECT_EQ(Row(0, 0, 7), (std::vector<uint32_t>{5, 6, b, b, b, b, b, b}));
  ClearScreen(static_cast<int32_t>(Background));
  FillTexturedTriangle(0, 0, 9, 0, 0, 9, 0, 0, 3, 0, 0, 3, std::span<const uint8_t>(texture).first(3));
  EXPECT_EQ(Row(0, 0, 9), std::vector<uint32_t>(10, b)) << "no header: nothing drawn";
}

TEST(TrianglesWideTest, TexturedTriangleSamplesTheSameTexelsInEveryFormat) {
  // Texel i holds a value unique to it in each format; the picture is
  // compared by texel index, so the formats must agree pixel for pixel.
  struct Format {
    int16_t Depth;
    uint32_t (*Value)(uint32_t);
  };
  const Format formats[] = {
      {8, [](uint32_t i) { return i + 1; }},
      {15, [](uint32_t i) { return (i + 1) * 0x0421u; }},
      {16, [](uint32_t i) { return (i + 1) * 0x0841u; }},
      {32, [](uint32_t i) { return (i + 1) * 0x01020304u; }},
  };
  std::vector<int> reference;
  for (const Format& format : formats) {
    BootMode(640, format.Depth);
    const auto texture = MakeTexture(4, 4, format.Value);
    ClearScreen(0);
    FillTexturedTriangle(10, 10, 17, 10, 10, 17, 0, 0, 4, 0, 0, 4, texture);
    FillTexturedTriangle(30, 10, 22, 18, 36, 16, 3, 0, 0, 3, 3, 3, texture);
    std::vector<int> indices;
    for (int y = 8; y <= 20; ++y) {
      for (int x = 8; x <= 40; ++x) {
        const uint32_t stored = StoredPixel(x, y);
        int index = -1;
        for (uint32_t i = 0; i < 16; ++i)
          if (stored == format.Value(i)) index = static_cast<int>(i);
        if (stored != 0) {
          EXPECT_GE(index, 0) << format.Depth << "-bit pixel (" << x << "," << y << ")";
        }
        indices.push_back(index);
      }
    }
    EXPECT_EQ(StoredPixel(10, 10), format.Value(0)) << format.Depth << "-bit";
    if (reference.empty()) reference = indices;
    EXPECT_EQ(indices, reference) << format.Depth << "-bit";
  }
}

TEST(TrianglesWideTest, TexturedSpanCrossesABankBoundary) {
  // 640 x 16 bits: line 51 holds linear offset 65536 at x = 128.
  BootMode(640, 16);
  const auto texture = MakeTexture(16, 1, [](uint32_t i) { return 0x1000u + i; });
  ClearScreen(0);
  SetTransparentColor(0x1000 + 9);  // a skipped pixel just after the boundary
  DrawTexturedHLine(51, 120, 135, 0, 15, 0, 0, texture);
  SetTransparentColor(-1);
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 16; ++i) expected.push_back(i == 9 ? 0 : 0x1000u + i);
  EXPECT_EQ(Row(51, 120, 135), expected);
}

TEST(TrianglesWideTest, GradientStoresBytesEvenInWiderModes) {
  BootMode(640, 16);
  ClearScreen(0x1F3F1F);  // FFFFh everywhere
  DrawGradientHLine(4, 0, 2, 10, 12);
  // Bytes 10, 11, 12 from the line's start: one whole pixel and a half.
  EXPECT_EQ(Row(4, 0, 2), (std::vector<uint32_t>{0x0B0A, 0xFF0C, 0xFFFF}));
}

}  // namespace
