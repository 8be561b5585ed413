// Files the fuzzers found a fault with, each read again through the entry
// point that failed on it.
#include <string>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "imagefiles/font_file.h"
#include "tests/support/machine_test.h"
#include "video/framebuffer.h"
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
  constexpr int16_t left = 10, top = 20;
  PrintText(left, top, "A", Ink, Back);
  for (int16_t y = 0; y < 200; ++y) {
    for (int16_t x = 0; x < 320; ++x) {
      const int32_t pixel = GetPixel(x, y);
      if (y < top) {
        ASSERT_EQ(pixel, Paper) << x << "," << y;
        continue;
      }
      // 16-bit wrap: x < 10 is the cell's far end, and x = 9 its 65536th
      // column, one past its width.
      const auto column = static_cast<uint16_t>(x - left);
      if (column == 0xFFFF) ASSERT_EQ(pixel, Paper) << x << "," << y;
      else if (column % 16 >= 8) ASSERT_EQ(pixel, Back) << x << "," << y;
      else ASSERT_TRUE(pixel == Ink || pixel == Back) << x << "," << y;
    }
  }
}

}  // namespace
