// Files the fuzzers found a fault with, each read again through the entry
// point that failed on it.
#include <string>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "imagefiles/font_file.h"
#include "tests/support/machine_test.h"
#include "video/framebuffer.h"
#include "platform/ems_driver.h"
#include "tests/support/request_log.h"
#include "video/shapes.h"

namespace {

std::string Fixture(const char* name) { return std::string(RV_SOURCE_DIR) + "/tests/fixtures/fuzz/" + name; }

constexpr int32_t Paper = 5;
constexpr int32_t Ink = 15;
constexpr int32_t Back = 1;

class FuzzFindings : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    int16_t depth = 8;
    SetMode320x200(depth);
    ClearScreen(Paper);
  }
};

// A font file claiming 65535 x 32767 cells took minutes per character, as
// every pixel of the cell was visited and clipped. The cell, 16-bit wrap
// included, covers the whole screen below its top; columns 8 to 15 of every
// 16 of the cell are background.
TEST_F(FuzzFindings, FontWithAHugeCellDrawsOnlyWhatLandsOnTheScreen) {
  LoadFontFile(Fixture("font_huge_cell.fnt"));
  constexpr int16_t Left = 10, Top = 20;
  PrintText(Left, Top, "A", Ink, Back);
  for (int16_t y = 0; y < 200; ++y) {
    for (int16_t x = 0; x < 320; ++x) {
      const int32_t pixel = GetPixel(x, y);
      if (y < Top) {
        ASSERT_EQ(pixel, Paper) << x << "," << y;
        continue;
      }
      // 16-bit wrap: x < 10 is the cell's far end, and x = 9 its 65536th
      // column, one past its width.
      const auto column = static_cast<uint16_t>(x - Left);
      if (column == 0xFFFF) ASSERT_EQ(pixel, Paper) << x << "," << y;
      else if (column % 16 >= 8) ASSERT_EQ(pixel, Back) << x << "," << y;
      else ASSERT_TRUE(pixel == Ink || pixel == Back) << x << "," << y;
    }
  }
}

// The same font on an EMS surface far larger than its one page took seconds
// a character: every point of the cell past the page went the long way
// round through an empty frame. Points and rows in banks without memory are
// now dropped at once; what lands in the page is drawn as on the screen.
TEST_F(FuzzFindings, FontWithAHugeCellOnASurfacePastItsAllocationDrawsWhatFits) {
  uint16_t handle = 0;
  ASSERT_EQ(platform::EmsAllocatePages(1, handle), platform::EmsStatus::Ok);
  LoadFontFile(Fixture("font_huge_cell.fnt"));
  SetEmsTarget(static_cast<int16_t>(handle), 2000, 1500);
  ClearScreen(Paper);
  rvtest::StartRequestLog();
  PrintText(0, 0, "A", Ink, Back);
  EXPECT_LE(rvtest::LoggedOf(machine::Request::EmsMapPage).size(), 8u) << "the page, then the frame emptied";
  // The page holds 16384 pixels: rows 0 to 7 and 384 pixels of row 8.
  for (int16_t y = 0; y < 8; ++y) {
    for (int16_t x = 0; x < 2000; ++x) {
      const int32_t pixel = GetPixel(x, y);
      if (x % 16 >= 8) ASSERT_EQ(pixel, Back) << x << "," << y;
      else ASSERT_TRUE(pixel == Ink || pixel == Back) << x << "," << y;
    }
  }
}

}  // namespace
