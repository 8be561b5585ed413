#include <cstdint>
#include <utility>

#include "gfx/mode_select.h"
#include "offscreen/ems.h"
#include "offscreen/images.h"
#include "offscreen/table_block.h"
#include "offscreen_support.h"
#include "video/framebuffer.h"
#include "video/shapes.h"

namespace {

using machine::Request;

// Never 0, and different on every line of a 320-pixel row.
int32_t Pattern(int x, int y) { return ((x * 3 + y * 7) & 0xFF) | 1; }

// Both corners are included. Pixels go to the current draw target, so this paints virtual screens
// too. The colour is a plain function pointer, which is why lambdas are passed with a leading
// plus.
void PaintPattern(int x0, int y0, int x1, int y1, int32_t (*colour)(int, int) = Pattern) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour(x, y));
}

class OffscreenEmsImages : public rvtest::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    int16_t depth = 8;
    SetMode320x200(depth);
  }
  // Clears 320x200 pixels of whatever is the current draw target, so drawing has to be back on the
  // screen before the screen can be cleared with it.
  void Clear() { FillBox(0, 0, 319, 199, 0); }
  // Logical pages mapped into physical page 0 since the log started.
  std::vector<uint32_t> MappedPages() {
    std::vector<uint32_t> pages;
    // The log packs the physical page into the high 16 bits of A and the logical page into the low
    // 16.
    for (const auto& entry : rvtest::LoggedOf(Request::EmsMapPage))
      if (entry.A >> 16 == 0) pages.push_back(entry.A & 0xFFFF);
    return pages;
  }
};

TEST_F(OffscreenEmsImages, CaptureTakesTheFirstCornerAsOrigin) {
  // The painted area covers both 5..10 and 10..15, so capturing the wrong side of the corner gives
  // wrong colours and not just blanks.
  PaintPattern(0, 0, 20, 20);
  const uint16_t handle = EmsAlloc(100);
  CaptureEmsImage(10, 10, 5, 5, handle);
  const auto size = RecordedEmsImageSize(handle);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->MaxX, 5);
  EXPECT_EQ(size->MaxY, 5);
  Clear();
  PutEmsImage(100, 50, handle);
  // The pixels are those of 10..15 in both directions, although the second pair of arguments is
  // smaller than the first.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(GetPixel(int16_t(100 + x), int16_t(50 + y)), Pattern(10 + x, 10 + y));
  // Six columns put at 100 end at 105, and six rows put at 50 end at 55.
  EXPECT_EQ(GetPixel(106, 50), 0);
  EXPECT_EQ(GetPixel(100, 56), 0);
}

TEST_F(OffscreenEmsImages, ScreenImageCrossesPagesInsideRow51) {
  // Row 51 is bytes 16320..16639: 64 pixels in page 0, 256 in page 1.
  PaintPattern(0, 0, 319, 199);
  // 64000 bytes need four pages, and 16384 is no multiple of 320, so page borders fall inside
  // rows.
  const uint16_t handle = EmsAlloc(64000);
  rvtest::StartRequestLog();
  CaptureEmsImage(0, 0, 319, 199, handle);
  EXPECT_EQ(MappedPages(), (std::vector<uint32_t>{0, 1, 2, 3})) << "each page is mapped once";
  Clear();
  // The log is restarted so that the pages mapped by the capture are not counted for the put.
  rvtest::StartRequestLog();
  PutEmsImage(0, 0, handle);
  EXPECT_EQ(MappedPages(), (std::vector<uint32_t>{0, 1, 2, 3}));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(GetPixel(int16_t(x), int16_t(y)), Pattern(x, y)) << x << "," << y;
}

TEST_F(OffscreenEmsImages, PutClipsAtEveryEdge) {
  PaintPattern(0, 0, 99, 9);
  const uint16_t handle = EmsAlloc(1000);
  CaptureEmsImage(0, 0, 99, 9, handle);
  struct Case {
    int16_t X, Y;           // where the image is put
    int16_t ProbeX, ProbeY;
    int32_t Expected;       // at the probe
  };
  const Case cases[] = {
      {-20, 50, 0, 50, Pattern(20, 0)},  // the first 20 columns are left out
      {-20, 50, 79, 50, Pattern(99, 0)},
      {-20, 50, 80, 50, 0},
      {50, -3, 50, 0, Pattern(0, 3)},
      {50, -3, 50, 7, 0},
      {300, 195, 319, 199, Pattern(19, 4)},
      {300, 195, 0, 196, 0},  // where a column past the right edge would land
      // The last column, 32799, would wrap to a negative 16-bit x.
      {32700, 0, 0, 0, 0},
      {32700, 0, 99, 0, 0},
  };
  for (const Case& c : cases) {
    Clear();
    PutEmsImage(c.X, c.Y, handle);
    EXPECT_EQ(GetPixel(c.ProbeX, c.ProbeY), c.Expected) << "put at " << c.X << "," << c.Y;
  }
}

TEST_F(OffscreenEmsImages, PartOutsideTheImageDrawsNothing) {
  PaintPattern(0, 0, 99, 9);
  const uint16_t handle = EmsAlloc(1000);
  CaptureEmsImage(0, 0, 99, 9, handle);
  Clear();
  rvtest::StartRequestLog();
  // The image ends at column 99 and starts at 0, so these two parts lie wholly beyond it. The
  // empty log shows that they are dropped before any page is mapped.
  PutEmsImagePart(0, 0, handle, 100, 0, 150, 5);
  PutEmsImagePart(0, 0, handle, -10, -10, -1, -1);
  EXPECT_TRUE(MappedPages().empty());
  EXPECT_EQ(GetPixel(0, 0), 0);
  // Reversed corners name the same rectangle.
  PutEmsImagePart(10, 20, handle, 7, 3, 2, 1);
  // The smaller corner, 2,1, lands on the given position. The part is six columns by three rows,
  // so its last pixel is at 15,22.
  EXPECT_EQ(GetPixel(10, 20), Pattern(2, 1));
  EXPECT_EQ(GetPixel(15, 22), Pattern(7, 3));
  EXPECT_EQ(GetPixel(16, 22), 0);
}

// A part whose corner lies above and left of the image starts at the
// image's first pixel, moved on the screen by as much as was cut.
TEST_F(OffscreenEmsImages, PartPastTheImagesTopLeftMovesItsDestinationWithTheCut) {
  PaintPattern(0, 0, 99, 9);
  const uint16_t handle = EmsAlloc(1000);
  CaptureEmsImage(0, 0, 99, 9, handle);
  Clear();
  PutEmsImagePart(10, 20, handle, -3, -2, 5, 4);
  EXPECT_EQ(GetPixel(13, 22), Pattern(0, 0));
  EXPECT_EQ(GetPixel(18, 26), Pattern(5, 4));
  for (const auto [x, y] : {std::pair<int16_t, int16_t>{10, 20}, {12, 22}, {13, 21}, {19, 26}, {18, 27}})
    EXPECT_EQ(GetPixel(x, y), 0) << x << "," << y;
}

TEST_F(OffscreenEmsImages, CaptureAtGrowsTheRowLength) {
  PaintPattern(0, 0, 99, 49);
  // Room for the final size of 200 by 50 is taken at once, because the second capture widens the
  // image within the same allocation.
  const uint16_t handle = EmsAlloc(200 * 50);
  CaptureEmsImage(0, 0, 99, 49, handle);
  // Pattern is always odd, so 255 minus it is always even and no pixel of the second picture can
  // be mistaken for the first.
  const auto second = [](int x, int y) { return 255 - Pattern(x, y); };
  PaintPattern(0, 0, 99, 49, +second);
  CaptureEmsImageAt(100, 0, handle, 0, 0, 99, 49);
  const auto size = RecordedEmsImageSize(handle);
  ASSERT_TRUE(size);
  // The second capture starts at column 100 and is 100 wide, so the largest column becomes 199
  // while the rows stay at 49.
  EXPECT_EQ(size->MaxX, 199);
  EXPECT_EQ(size->MaxY, 49);
  Clear();
  PutEmsImage(0, 0, handle);
  // Only the added columns are compared; the first capture was stored while rows were 100 long,
  // and they are now 200.
  for (int y = 0; y < 50; ++y)
    for (int x = 100; x < 200; ++x) ASSERT_EQ(GetPixel(int16_t(x), int16_t(y)), second(x - 100, y));
}

TEST_F(OffscreenEmsImages, VirtualScreenIsDrawnIntoAndShown) {
  // One page each, so that page 0 of `shown` stays the remembered transfer
  // page from the first put while `other` is drawn through the frame.
  const uint16_t shown = EmsAlloc(10000);
  const uint16_t other = EmsAlloc(10000);
  DefineVirtualScreen(shown, 100, 100, 1);
  DefineVirtualScreen(other, 100, 100, 2);
  // This put comes before any drawing so that page 0 of shown is the last transferred page when
  // its contents change below.
  PutEmsImage(0, 0, shown);
  // From here the drawing calls and Screen.Width refer to the virtual screen, until
  // SetDrawPage(0).
  DrawToVirtualScreen(1);
  EXPECT_EQ(Screen.Width, 100);
  FillBox(0, 0, 99, 99, 4);
  PutPixel(99, 99, 9);
  DrawToVirtualScreen(2);
  // Colour 7 differs from the 4 in shown, so a put that trusted a stale mapping would show up.
  FillBox(0, 0, 99, 99, 7);
  SetDrawPage(0);
  EXPECT_EQ(GetPixel(0, 0), 0) << "the screen was not drawn on";
  PutEmsImage(0, 0, shown);
  EXPECT_EQ(GetPixel(0, 0), 4) << "not the other virtual screen's page";
  EXPECT_EQ(GetPixel(50, 50), 4);
  EXPECT_EQ(GetPixel(99, 99), 9);
  EXPECT_EQ(GetPixel(100, 99), 0);
}

// Handle 0 belongs to the system: an unset number does not make it a target.
TEST_F(OffscreenEmsImages, UndefinedVirtualScreenLeavesTheScreenAsTarget) {
  const uint16_t defined = EmsAlloc(10000);
  DefineVirtualScreen(defined, 100, 100, 1);
  // Number 2 was not defined, 0 was not either, and -1 lies below the numbers used for virtual
  // screens here.
  for (const int16_t n : {int16_t{2}, int16_t{0}, int16_t{-1}}) {
    rvtest::StartRequestLog();
    DrawToVirtualScreen(n);
    EXPECT_EQ(Screen.DrawSegment, ScreenSegment) << n;
    EXPECT_EQ(Screen.Width, 320) << n;
    // The log is empty, so not even a page of handle 0 was requested.
    EXPECT_TRUE(rvtest::LoggedOf(Request::EmsMapPage).empty()) << n << ": nothing was mapped";
    PutPixel(5, 5, 9);
    EXPECT_EQ(GetPixel(5, 5), 9) << n;
  }
}

TEST_F(OffscreenEmsImages, ImageIsDrawnIntoAVirtualScreen) {
  PaintPattern(0, 0, 49, 49);
  const uint16_t image = EmsAlloc(2500);
  CaptureEmsImage(0, 0, 49, 49, image);
  const uint16_t screen = EmsAlloc(64000);
  DefineVirtualScreen(screen, 320, 200, 0);
  DrawToVirtualScreen(0);
  PutEmsImage(200, 150, image);
  // The virtual screen is the target, so GetPixel reads from it and not from the display.
  EXPECT_EQ(GetPixel(200, 150), Pattern(0, 0));
  EXPECT_EQ(GetPixel(249, 199), Pattern(49, 49));
  SetDrawPage(0);
  Clear();
  PutEmsImage(0, 0, screen);
  // The image was put at 200,150, so pixel 230,170 is its column 30, row 20.
  EXPECT_EQ(GetPixel(230, 170), Pattern(30, 20));
}

TEST_F(OffscreenEmsImages, RowsLongerThanAPageGoInPagePieces) {
  // 20000-byte rows span two or three pages; the target is a virtual screen
  // as wide, so the whole row is visible.
  constexpr int16_t Wide = 20000;
  // 40000 bytes take three pages. Row 0 ends 3616 bytes into page 1, and row 1 runs from there
  // into page 2.
  const uint16_t image = EmsAlloc(2 * Wide);
  const uint16_t target = EmsAlloc(2 * Wide);
  DefineVirtualScreen(image, Wide, 2, 1);
  DefineVirtualScreen(target, Wide, 2, 2);
  DrawToVirtualScreen(1);
  // Pattern repeats every 256 pixels and a page is 64 times that, so it would look right even from
  // a wrong page. Dividing x by 7 gives other colours one page further on.
  const auto colour = [](int x, int y) { return ((x / 7 + y * 3) & 0xFF) | 1; };
  PaintPattern(0, 0, Wide - 1, 1, +colour);
  DrawToVirtualScreen(2);
  PutEmsImage(0, 0, image);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < Wide; ++x) ASSERT_EQ(GetPixel(int16_t(x), int16_t(y)), colour(x, y)) << x << "," << y;
}

TEST_F(OffscreenEmsImages, PagesPastTheAllocationAreLeftOut) {
  PaintPattern(0, 0, 319, 199);
  const uint16_t full = EmsAlloc(64000);
  CaptureEmsImage(0, 0, 319, 199, full);
  // One page recorded as a whole screen: only rows 0..50 and 64 pixels of
  // row 51 exist. The refused pages must not show another handle's page.
  const uint16_t small = EmsAlloc(100);
  // The recorded size claims 64000 bytes although one page is allocated, so pages 1 to 3 are
  // refused when they are asked for.
  DefineVirtualScreen(small, 320, 200, 3);
  Clear();
  PutEmsImage(0, 0, small);
  EXPECT_EQ(GetPixel(63, 51), 0) << "page 0 of the small image is blank";
  PaintPattern(0, 0, 319, 199);
  CaptureEmsImage(0, 0, 319, 199, small);
  Clear();
  PutEmsImage(0, 0, full);  // leaves full's page 3 in physical page 0
  Clear();
  PutEmsImage(0, 0, small);
  // 51 * 320 + 63 is 16383, the last byte of page 0; the next pixel would be the first byte of
  // page 1.
  EXPECT_EQ(GetPixel(63, 51), Pattern(63, 51));
  EXPECT_EQ(GetPixel(64, 51), 0);
  // This pixel belongs to page 3, the page of full that was left in the frame, and its pattern
  // colour would not be 0.
  EXPECT_EQ(GetPixel(100, 199), 0);
}

// Logical page FFFFh is the driver's "unmap" and the engine's own "no page
// mapped", so it is never an image page: asking for it would be answered
// by whatever physical page 0 shows. In a 32768-pixel-wide 8-bit image it
// is the right half of row 32767.
TEST_F(OffscreenEmsImages, PageFFFFOfAHugeImageIsLeftOut) {
  PaintPattern(0, 0, 9, 0);
  const uint16_t other = EmsAlloc(100);
  CaptureEmsImage(0, 0, 9, 0, other);  // leaves its pattern in physical page 0
  const uint16_t huge = EmsAlloc(100);
  Clear();
  EmsImageToScreen(0, 0, huge, 16384, 32767, 16393, 32767, 32767, 32767);
  for (int x = 0; x < 10; ++x) ASSERT_EQ(GetPixel(int16_t(x), 0), 0) << x;
}

TEST_F(OffscreenEmsImages, ReusedHandleNumberIsMappedAgain) {
  FillBox(0, 0, 9, 9, 5);
  const uint16_t first = EmsAlloc(100);
  CaptureEmsImage(0, 0, 9, 9, first);
  EmsFree(first);  // the driver unmaps its page from the frame
  const uint16_t second = EmsAlloc(100);
  // The number has to repeat for this to mean anything: a remembered pair of handle and page would
  // match although the page is no longer mapped.
  ASSERT_EQ(second, first);
  FillBox(0, 0, 9, 9, 6);
  CaptureEmsImage(0, 0, 9, 9, second);
  Clear();
  PutEmsImage(0, 0, second);
  EXPECT_EQ(GetPixel(9, 9), 6);
}

TEST(OffscreenEmsImagesAbsent, WithoutTheTableBlockPutsDrawNothing) {
  // EMS is present here, so the allocation itself works; what is missing is the table block that
  // records image sizes and virtual screens.
  rvtest::BootMemory(4096, 0);
  int16_t depth = 8;
  SetMode320x200(depth);
  FillBox(0, 0, 9, 9, 5);
  const uint16_t handle = EmsAlloc(100);
  CaptureEmsImage(0, 0, 9, 9, handle);
  FillBox(0, 0, 9, 9, 0);
  PutEmsImage(20, 20, handle);
  DefineVirtualScreen(handle, 10, 10, 0);
  DrawToVirtualScreen(0);
  // The definition had nowhere to be recorded, so the screen stays the draw target.
  EXPECT_EQ(Screen.DrawSegment, ScreenSegment);
  EXPECT_EQ(GetPixel(20, 20), 0);
}

}  // namespace
