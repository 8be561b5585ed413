// The library on a 2 MB card with one window and planar modes in its list:
// which mode each request gets, how many pages it has, and the requests the
// card cannot meet.
#include <gtest/gtest.h>

#include <string>

#include "gfx/library_state.h"
#include "gfx/mode_select.h"
#include "machine/console.h"
#include "machine/devices.h"
#include "platform/video_bios.h"
#include "tests/support/request_log.h"
#include "tests/video/video_core_support.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"

namespace {

using machine::Request;

uint32_t VesaModeSet() {
  const auto sets = rvtest::LoggedOf(Request::VbeSetMode);
  return sets.empty() ? 0 : sets.back().A;
}

TEST(Card2mbModes, EachRequestTakesTheFirstMatchAndNoPlanarMode) {
  struct Case {
    void (*SetMode)(int16_t&);
    int16_t Depth, DepthAfter;
    uint32_t Mode;
    uint8_t MaxPage;  // 2 MB / page - 1
  };
  const Case cases[] = {
      {SetMode320x200, 8, 8, 0x150, 31},
      {SetMode320x200, 24, 8, 0x150, 31},  // an unknown depth searches 8 bits
      {SetMode320x200, 15, 15, 0x10D, 15},
      {SetMode320x200, 32, 32, 0x10F, 7},
      {SetMode320x240, 15, 15, 0x160, 12},
      {SetMode320x400, 16, 16, 0x171, 7},
      {SetMode320x480, 32, 32, 0x192, 2},
      {SetMode640x400, 8, 8, 0x100, 7},
      {SetMode640x400, 32, 32, 0x213, 1},
      // 102h, 104h and 106h come first at these sizes but have 4 bits.
      {SetMode800x600, 8, 8, 0x103, 3},
      {SetMode1024x768, 8, 8, 0x105, 1},
      {SetMode1280x1024, 4, 8, 0x107, 0},
      {SetMode1152x864, 16, 16, 0x20A, 0},
  };
  for (const Case& c : cases) {
    rvtest::BootFresh("card2mb");
    rvtest::StartRequestLog();
    int16_t depth = c.Depth;
    c.SetMode(depth);
    SCOPED_TRACE(testing::Message() << std::hex << c.Mode << std::dec << " depth " << c.Depth);
    EXPECT_EQ(depth, c.DepthAfter);
    EXPECT_EQ(VesaModeSet(), c.Mode);
    EXPECT_EQ(Screen.BitsPerPixel, c.DepthAfter);
    EXPECT_EQ(GetMaxPage(), c.MaxPage);
  }
}

TEST(Card2mbModes, ItsOwnResolutionIsReachedThroughTheGeneralCall) {
  rvtest::BootFresh("card2mb");
  rvtest::StartRequestLog();
  int16_t width = 848, height = 480, depth = 32;
  SetGraphicsMode(width, height, depth);
  EXPECT_EQ(VesaModeSet(), 0x225u);
  EXPECT_EQ(Screen.BytesPerLine, 3392);
  EXPECT_EQ(GetMaxPage(), 0);
}

TEST(Card2mbModes, ADepthTheCardLacksEndsTheProgram) {
  struct Case {
    void (*SetMode)(int16_t&);
    int16_t Depth;
  };
  // No 32-bit mode above 848x480 fits 2 MB, and some sizes are missing.
  for (const Case c : {Case{SetMode1024x768, 32}, Case{SetMode1152x864, 32}, Case{SetMode1280x1024, 15},
                       Case{SetMode400x300, 8}, Case{SetMode1600x1200, 8}}) {
    rvtest::BootFresh("card2mb");
    int16_t depth = c.Depth;
    EXPECT_EQ(rvtest::RunToEnd([&] { c.SetMode(depth); }), 1) << "depth " << c.Depth;
    ASSERT_FALSE(machine::ConsoleLines().empty());
    EXPECT_EQ(machine::ConsoleLines().back(), "VESA Mode not supported");
    EXPECT_TRUE(machine::TextModeActive());
  }
}

TEST(Card2mbModes, TheLastPageLiesAtTheEndOfMemoryAndIsShown) {
  rvtest::BootFresh("card2mb");
  int16_t depth = 8;
  SetMode320x200(depth);
  SetDrawPage(31);
  PutPixel(319, 199, 40);
  const uint32_t last = 31u * 64000 + 199 * 320 + 319;
  EXPECT_EQ(machine::VideoMemory()[last], 40);
  SetViewPage(31);
  uint16_t x = 1, y = 0;
  platform::VbeGetDisplayStart(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 31 * 200);
}

}  // namespace
