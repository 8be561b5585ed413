/*
 * Draws lines, boxes, spans, circles and discs on an emulated machine, then reads video memory
 * back to see which pixels were painted. The fixture boots a fresh machine in a 320-wide 8-bit
 * mode before each test, and a test that needs another mode boots again. The geometry tests
 * compare PaintedPoints with an expected list as ordered vectors, so that list has to run row by
 * row, left to right, without repeats. The later tests look instead at stored pixel values, pages
 * and the number of bank switches.
 */
#include "video/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/mode_select.h"
#include "machine/machine.h"
#include "tests/support/machine_test.h"
#include "tests/video/drawing_support.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"

namespace {

using rvtest::PaintedPoints;
using rvtest::Point;
using rvtest::ScreenByte;

constexpr int32_t Ink = 7;

// Puts points in the order PaintedPoints reports them, by row and then column. The sort has to
// come first because std::unique drops only neighbouring duplicates.
std::vector<Point> Sorted(std::vector<Point> points) {
  std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
    return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
  });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

class ShapesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMode(320, 8); }

  // Reboots, so a test that calls this loses whatever it drew before. Any width other than 320
  // selects 640x480, and the assertion then fails unless 640 was asked for. A failed ASSERT leaves
  // only this helper; the calling test goes on.
  static void SetMode(int width, int16_t depth) {
    rvtest::BootFresh();
    if (width == 320) SetMode320x200(depth);
    else SetMode640x480(depth);
    ASSERT_EQ(Screen.Width, width);
  }
};

struct LineCase {
  int16_t X1, Y1, X2, Y2;
  uint16_t Style;
  std::vector<Point> Expected;
};

// The style is consumed from bit 15 down, one bit per pixel: 0xAAAA paints the even steps, 0x5555
// the odd ones. A single-point line therefore depends on the top bit alone, so 0x8000 paints it
// and 0x7FFF does not. Swapping the end points must give the same pixels.
TEST_F(ShapesTest, LinePointsFollowBresenhamAndThePattern) {
  const std::vector<LineCase> cases = {
      {0, 0, 5, 2, 0xFFFF, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {5, 2, 0, 0, 0xFFFF, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {0, 0, 2, 5, 0xFFFF, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {0, 0, 9, 0, 0xAAAA, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}},
      {0, 0, 0, 4, 0x5555, {{0, 1}, {0, 3}}},
      {3, 3, 3, 3, 0x8000, {{3, 3}}},
      {3, 3, 3, 3, 0x7FFF, {}},
      {-2, 0, 2, 0, 0xFFFF, {{0, 0}, {1, 0}, {2, 0}}},  // clipped, nothing wraps
  };
  for (const LineCase& c : cases) {
    ClearScreen(0);
    DrawLine(c.X1, c.Y1, c.X2, c.Y2, Ink, c.Style);
    EXPECT_EQ(PaintedPoints(0, 0, 319, 10), Sorted(c.Expected))
        << "line (" << c.X1 << "," << c.Y1 << ")-(" << c.X2 << "," << c.Y2 << ") style " << std::hex
        << c.Style;
  }
}

// Five pixels use up the bits 10101. If the pattern carried on, the second line would start with
// 01010 and paint x = 1 and 3 instead of 0, 2 and 4.
TEST_F(ShapesTest, LinePatternStartsAfreshAtEveryCall) {
  DrawLine(0, 0, 4, 0, Ink, 0xAAAA);  // odd count: a static pattern would be out of step
  DrawLine(0, 1, 4, 1, Ink, 0xAAAA);
  EXPECT_EQ(PaintedPoints(0, 0, 9, 1),
            (std::vector<Point>{{0, 0}, {2, 0}, {4, 0}, {0, 1}, {2, 1}, {4, 1}}));
}

// A box with distinct sides covers 2 * (width + height) - 4 points, while one flattened to a row
// or column covers just its length, such as 7 for x = 2 to 8.
TEST_F(ShapesTest, BoxOutlineStoresEachOutlinePixelOnce) {
  struct BoxCase {
    int16_t X1, Y1, X2, Y2;
    size_t Pixels;
  };
  const BoxCase cases[] = {
      {10, 10, 10, 10, 1}, {3, 3, 7, 5, 12}, {7, 5, 3, 3, 12},  // 5 + 2 + 5
      {2, 4, 8, 4, 7},     {4, 2, 4, 8, 7},  {0, 0, 1, 1, 4},
  };
  for (const BoxCase& c : cases) {
    ClearScreen(0);
    DrawBox(c.X1, c.Y1, c.X2, c.Y2, Ink);
    EXPECT_EQ(PaintedPoints(0, 0, 20, 20).size(), c.Pixels)
        << "box (" << c.X1 << "," << c.Y1 << ")-(" << c.X2 << "," << c.Y2 << ")";
  }
  ClearScreen(0);
  DrawBox(3, 3, 7, 5, Ink);
  EXPECT_EQ(PaintedPoints(4, 4, 6, 4), std::vector<Point>{}) << "interior stays clear";
  EXPECT_EQ(PaintedPoints(3, 4, 3, 4).size(), 1u);
  EXPECT_EQ(PaintedPoints(7, 4, 7, 4).size(), 1u);
}

// A 16-bit counter stepped past 32767 never exceeds that limit, so a loop relying on it would not
// finish. The right and bottom sides lie off the screen, leaving only the top row and left column.
TEST_F(ShapesTest, BoxOutlineAtTheCoordinateLimitEnds) {
  DrawBox(316, 197, 32767, 32767, Ink);
  EXPECT_EQ(PaintedPoints(310, 190, 319, 199),
            (std::vector<Point>{{316, 197}, {317, 197}, {318, 197}, {319, 197},
                                {316, 198}, {316, 199}}));
}

TEST_F(ShapesTest, FillBoxTakesCornersInAnyOrder) {
  FillBox(5, 9, 2, 1, Ink);
  std::vector<Point> expected;
  for (int y = 1; y <= 9; ++y)
    for (int x = 2; x <= 5; ++x) expected.push_back({x, y});
  EXPECT_EQ(PaintedPoints(0, 0, 12, 12), expected);
}

// Row 200, checked too, is the first row of page 1.
TEST_F(ShapesTest, FillBoxIsClippedAtEveryEdge) {
  struct Case {
    int16_t X1, Y1, X2, Y2;
    int Left, Top, Right, Bottom;  // what is filled
  };
  // The last case spans 65536 columns and rows, a size that 16 bits cannot hold, so clipping has
  // to come before any 16-bit width is formed.
  const Case cases[] = {
      {-5, -7, 3, 2, 0, 0, 3, 2},
      {316, 190, 400, 205, 316, 190, 319, 199},
      {10, 197, 12, 32767, 10, 197, 12, 199},
      {-32768, -32768, 32767, 32767, 0, 0, 319, 199},
  };
  for (const Case& c : cases) {
    ClearScreen(0);
    FillBox(c.X1, c.Y1, c.X2, c.Y2, Ink);
    std::vector<Point> expected;
    for (int y = c.Top; y <= c.Bottom; ++y)
      for (int x = c.Left; x <= c.Right; ++x) expected.push_back({x, y});
    EXPECT_EQ(PaintedPoints(0, 0, 319, 200), expected)
        << "box (" << c.X1 << "," << c.Y1 << ")-(" << c.X2 << "," << c.Y2 << ")";
  }
}

TEST_F(ShapesTest, SpansAreClippedToTheTarget) {
  struct SpanCase {
    int16_t Y, Xa, Xb;
    int First, Last;  // expected columns; First > Last: nothing
  };
  // Covers spans wholly left, right, above and below the screen, then partly visible, reversed and
  // full-range ones. First 1 with Last 0 makes the loop below add no points.
  const SpanCase cases[] = {
      {5, -20, -1, 1, 0},   {5, 320, 329, 1, 0}, {-1, 0, 9, 1, 0}, {200, 0, 9, 1, 0},
      {5, -3, 2, 0, 2},     {5, 318, 400, 318, 319}, {5, 9, 3, 3, 9}, {5, -32768, 32767, 0, 319},
  };
  for (const SpanCase& c : cases) {
    ClearScreen(0);
    DrawHLine(c.Y, c.Xa, c.Xb, Ink);
    std::vector<Point> expected;
    for (int x = c.First; x <= c.Last; ++x) expected.push_back({x, c.Y});
    EXPECT_EQ(PaintedPoints(0, 0, 319, 199), expected)
        << "span y " << c.Y << " from " << c.Xa << " to " << c.Xb;
  }
}

// Pairs lists one octant as offsets from the centre: i climbs from 0 while j falls from the
// radius, ending before i would pass j. For radius 5 the step after (3, 4) would be (4, 3), which
// mirroring already supplies.
struct CircleCase {
  int16_t Radius;
  std::vector<Point> Pairs;  // (i, j) of the decision sequence
};

const std::vector<CircleCase>& CircleCases() {
  static const std::vector<CircleCase> cases = {
      {0, {{0, 0}}},
      {1, {{0, 1}}},
      {5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}}},
      {10, {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 9}, {5, 9}, {6, 8}, {7, 7}}},
  };
  return cases;
}

// Mirrors each pair by both signs and by swapping its coordinates. Pairs on an axis or diagonal
// repeat themselves, for example (0, 5) gives eight entries but four distinct points, so the
// result goes through Sorted.
std::vector<Point> EightfoldPoints(int cx, int cy, const std::vector<Point>& pairs) {
  std::vector<Point> points;
  for (const Point& p : pairs) {
    for (const int sx : {-1, 1}) {
      for (const int sy : {-1, 1}) {
        points.push_back({cx + sx * p.X, cy + sy * p.Y});
        points.push_back({cx + sx * p.Y, cy + sy * p.X});
      }
    }
  }
  return Sorted(points);
}

TEST_F(ShapesTest, CircleOutlineIsTheDecisionSequenceMirrored) {
  for (const CircleCase& c : CircleCases()) {
    ClearScreen(0);
    DrawCircle(50, 50, c.Radius, Ink);
    EXPECT_EQ(PaintedPoints(30, 30, 70, 70), EightfoldPoints(50, 50, c.Pairs)) << "radius " << c.Radius;
  }
  // Both calls draw on the same cleared screen, so one empty result covers outline and disc.
  ClearScreen(0);
  DrawCircle(50, 50, -1, Ink);
  FillCircle(50, 50, -3, Ink);
  EXPECT_EQ(PaintedPoints(30, 30, 70, 70), std::vector<Point>{}) << "negative radius";
}

// Each outline point left of the centre opens a span to its mirror at 100 - x; points to the right
// add nothing, as their loop is empty. Several pairs can share a row, so the overlapping spans
// need Sorted.
TEST_F(ShapesTest, DiscIsTheUnionOfSpansBetweenMirroredPoints) {
  for (const CircleCase& c : CircleCases()) {
    ClearScreen(0);
    FillCircle(50, 50, c.Radius, Ink);
    std::vector<Point> expected;
    for (const Point& p : EightfoldPoints(50, 50, c.Pairs))
      for (int x = p.X; x <= 50 + (50 - p.X); ++x) expected.push_back({x, p.Y});
    EXPECT_EQ(PaintedPoints(30, 30, 70, 70), Sorted(expected)) << "radius " << c.Radius;
  }
}

// Only a quarter of each shape is on screen. A coordinate that wrapped would paint outside the two
// corner areas. The loop would also pass on an empty screen, so the last two checks prove that
// something was drawn.
TEST_F(ShapesTest, CirclesAtTheCornerAreClippedWithoutWrapping) {
  DrawCircle(0, 0, 5, Ink);
  FillCircle(319, 199, 5, Ink);
  for (const Point& p : PaintedPoints(0, 0, 319, 199)) {
    const bool nearOrigin = p.X <= 5 && p.Y <= 5;
    const bool nearCorner = p.X >= 314 && p.Y >= 194;
    EXPECT_TRUE(nearOrigin || nearCorner) << p;
  }
  EXPECT_EQ(PaintedPoints(0, 5, 0, 5).size(), 1u);
  EXPECT_EQ(PaintedPoints(314, 199, 319, 199).size(), 6u);
}

TEST_F(ShapesTest, ClearScreenFillsOnlyTheDrawPage) {
  ASSERT_GE(Screen.MaxPage, 1) << "needs a mode with two pages";
  SetDrawPage(1);
  ClearScreen(9);
  for (const Point corner : {Point{0, 0}, Point{319, 0}, Point{0, 199}, Point{319, 199}}) {
    EXPECT_EQ(ScreenByte(corner.X, corner.Y, 1), 9) << corner;
    EXPECT_EQ(ScreenByte(corner.X, corner.Y, 0), 0) << corner;
  }
  // Counting over all of video memory shows that exactly one page of 64000 bytes was filled, with
  // nothing spilled beyond it.
  EXPECT_EQ(std::count(machine::VideoMemory().begin(), machine::VideoMemory().end(), uint8_t{9}),
            320 * 200);
}

TEST_F(ShapesTest, SpanAcrossABankBoundaryChangesBankOnce) {
  SetMode(640, 8);
  // Line 102 of a 640-byte mode: x = 255 is the last byte of bank 0.
  DrawHLine(0, 0, 9, 1);  // bank 0 selected beforehand
  // Counting starts after bank 0 is selected, so only the crossing is measured: x = 250 to 255 lie
  // in bank 0 and 256 to 260 in bank 1.
  machine::ClearRequestCounts();
  DrawHLine(102, 250, 260, Ink);
  EXPECT_EQ(machine::RequestCount(machine::Request::VbeSetWindow), 2u) << "window A and B, once";
  EXPECT_EQ(Screen.CurrentWindow, 1);
  for (int x = 249; x <= 261; ++x)
    EXPECT_EQ(ScreenByte(x, 102), x == 249 || x == 261 ? 0 : Ink) << "x " << x;

  machine::ClearRequestCounts();
  DrawHLine(103, 0, 639, Ink);  // inside bank 1, already shown
  EXPECT_EQ(machine::RequestCount(machine::Request::VbeSetWindow), 0u);
}

// Filled shapes go through spans, which repeat the low byte 0x34 across both bytes of the pixel,
// giving 0x3434. Outlines store the 16-bit value 0x1234 itself. A circle of radius 0 is one pixel,
// enough to tell which way each circle routine stores.
TEST_F(ShapesTest, SpansStoreTheFillValueAndOutlinesThePackedColour) {
  struct FormatCase {
    int16_t FormatCode;
    int16_t Mode;
    int32_t Colour;
    uint32_t SpanPixel, OutlinePixel;
  };
  // Two bytes per pixel in an 8-bit mode shows the two storing methods apart.
  const FormatCase cases[] = {
      {1, 0x13, 0x00001234, 0x3434, 0x1234},
      {0, 0x13, 0x00001234, 0x34, 0x34},
  };
  for (const FormatCase& c : cases) {
    rvtest::BootFresh();
    SetPixelFormat(c.FormatCode);
    SetVideoMode(c.Mode);
    FillBox(0, 0, 3, 0, c.Colour);
    DrawBox(0, 2, 3, 2, c.Colour);
    DrawLine(0, 4, 3, 4, c.Colour, 0xFFFF);
    DrawCircle(10, 10, 0, c.Colour);
    FillCircle(20, 10, 0, c.Colour);
    EXPECT_EQ(rvtest::StoredPixel(3, 0), c.SpanPixel) << "format " << c.FormatCode;
    EXPECT_EQ(rvtest::StoredPixel(20, 10), c.SpanPixel) << "format " << c.FormatCode;
    EXPECT_EQ(rvtest::StoredPixel(3, 2), c.OutlinePixel) << "format " << c.FormatCode;
    EXPECT_EQ(rvtest::StoredPixel(3, 4), c.OutlinePixel) << "format " << c.FormatCode;
    EXPECT_EQ(rvtest::StoredPixel(10, 10), c.OutlinePixel) << "format " << c.FormatCode;
  }
}

// The channels take 5, 6 and 5 bits, so 1F, 3F and 1F fill the word to 0xFFFF, and 1F in the top
// channel alone is 0x1F << 11 = 0xF800. GetPixel must unpack that to the original colour.
TEST_F(ShapesTest, HighColourShapesStoreThePackedWord) {
  SetMode(640, 16);
  FillBox(0, 0, 1, 0, 0x001F3F1F);
  DrawLine(0, 1, 1, 1, 0x001F0000, 0xFFFF);
  EXPECT_EQ(rvtest::StoredPixel(1, 0), 0xFFFFu);
  EXPECT_EQ(rvtest::StoredPixel(1, 1), 0xF800u);
  EXPECT_EQ(GetPixel(1, 1), 0x001F0000);
}

}  // namespace
