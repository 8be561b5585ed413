// Drawing cases the shape tests leave open: the order in which a line visits
// its points, and a clear of an expanded-memory surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/mode_select.h"
#include "platform/ems_driver.h"
#include "platform/realmode.h"
#include "tests/support/machine_test.h"
#include "tests/video/drawing_support.h"
#include "video/framebuffer.h"
#include "video/shapes.h"

namespace {

using rvtest::PaintedPoints;
using rvtest::Point;

constexpr int32_t Ink = 7;

class DrawingOrder : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    int16_t depth = 8;
    SetMode320x200(depth);
  }
};

// The pattern is taken point by point in drawing order, so AAAAh keeps the
// 1st, 3rd and 5th point of the walk: a reversed line must keep the other
// end's points.
TEST_F(DrawingOrder, ReversedLineWalksItsPointsBackwards) {
  struct Case {
    int16_t X1, Y1, X2, Y2;
    std::vector<Point> Kept;
  };
  const Case cases[] = {
      {0, 0, 5, 2, {{0, 0}, {2, 1}, {4, 2}}},
      {5, 2, 0, 0, {{5, 2}, {3, 1}, {1, 0}}},
      {0, 0, 2, 5, {{0, 0}, {1, 2}, {2, 4}}},
      {2, 5, 0, 0, {{2, 5}, {1, 3}, {0, 1}}},
  };
  for (const Case& c : cases) {
    ClearScreen(0);
    DrawLine(c.X1, c.Y1, c.X2, c.Y2, Ink, 0xAAAA);
    std::vector<Point> expected = c.Kept;
    std::sort(expected.begin(), expected.end(), [](const Point& a, const Point& b) {
      return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
    });
    EXPECT_EQ(PaintedPoints(0, 0, 10, 10), expected)
        << "line (" << c.X1 << "," << c.Y1 << ")-(" << c.X2 << "," << c.Y2 << ")";
  }
}

// 320 x 240 bytes need five 16 KB pages; the last one is only partly the
// surface's, and the clear must stop where the surface does.
TEST_F(DrawingOrder, ClearScreenOnAnEmsSurfaceFillsTheSurfaceOnly) {
  uint16_t handle = 0;
  ASSERT_EQ(platform::EmsAllocatePages(5, handle), platform::EmsStatus::Ok);
  SetEmsTarget(static_cast<int16_t>(handle), 320, 240);
  ASSERT_NE(Screen.DrawSegment, ScreenSegment);
  ClearScreen(9);
  for (const Point p : {Point{0, 0}, Point{319, 0}, Point{0, 204}, Point{319, 239}}) {
    EXPECT_EQ(GetPixel(static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y)), 9) << p;
  }

  // Logical page 4 holds surface bytes 65536..81919, of which 76800 on are
  // past the surface's last line.
  ASSERT_EQ(platform::EmsMapHandlePage(0, 4, handle), platform::EmsStatus::Ok);
  std::vector<uint8_t> lastPage(0x4000);
  platform::ReadReal({Screen.DrawSegment, 0}, lastPage);
  constexpr size_t SurfaceEnd = 320 * 240 - 0x10000;
  EXPECT_TRUE(std::all_of(lastPage.begin(), lastPage.begin() + SurfaceEnd, [](uint8_t b) { return b == 9; }));
  EXPECT_TRUE(std::all_of(lastPage.begin() + SurfaceEnd, lastPage.end(), [](uint8_t b) { return b == 0; }));

  SetDrawPage(0);
  EXPECT_EQ(PaintedPoints(0, 0, 319, 199), std::vector<Point>{}) << "the screen is not the target";
}

}  // namespace
