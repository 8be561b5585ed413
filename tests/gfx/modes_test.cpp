// Mode search, its fall-backs and fatal ends, the way back to text, and the
// mode report.
#include <gtest/gtest.h>

#include <string>

#include "gfx/library_state.h"
#include "gfx/mode_report.h"
#include "gfx/mode_select.h"
#include "machine/console.h"
#include "machine/devices.h"
#include "machine/input.h"
#include "offscreen/offscreen_state.h"
#include "platform/xms_driver.h"
#include "tests/video/video_core_support.h"
#include "video/screen_state.h"

namespace {

using machine::Request;

// The mode number the last mode set chose: a VESA mode, or 13h.
uint32_t ModeSet() {
  // A VESA request takes precedence over a BIOS one, and the latest of its kind counts. 0 means
  // that no mode was set since the log was started.
  const auto vesa = rvtest::LoggedOf(Request::VbeSetMode);
  if (!vesa.empty()) return vesa.back().A;
  const auto bios = rvtest::LoggedOf(Request::BiosSetMode);
  return bios.empty() ? 0 : bios.back().A;
}

// One search and what it must leave behind. Depth is what the caller asks for and DepthAfter what
// the call writes back, which differs when an unknown depth such as 24 falls back to 8.
struct SearchCase {
  const char* Profile;
  void (*SetMode)(int16_t&);
  int16_t Depth;
  int16_t DepthAfter;
  uint32_t Mode;
  int16_t FormatCode;
  uint16_t FontHeight;
};

// The same 320x200 request ends in mode 13h on the "vga" profile and in VESA mode 150h on
// "default", so the first two cases cover both ways to reach it.
TEST(GfxModeSearch, FixedResolutionsFindTheirModes) {
  const SearchCase cases[] = {
      {"vga", SetMode320x200, 8, 8, 0x13, 0, 8},
      {"default", SetMode320x200, 8, 8, 0x150, 0, 8},
      {"default", SetMode640x480, 24, 8, 0x101, 0, 16},
      {"default", SetMode640x480, 15, 15, 0x110, 1, 16},
      {"default", SetMode640x480, 16, 16, 0x111, 2, 16},
      {"default", SetMode800x600, 32, 32, 0x115, 3, 16},
      {"default", SetMode320x240, 16, 16, 0x153, 2, 8},
      {"default", SetMode320x480, 8, 8, 0x159, 0, 16},
  };
  for (const SearchCase& c : cases) {
    rvtest::BootFresh(c.Profile);
    // Logging starts after the boot and before the search, so ModeSet sees only the requests of
    // this case.
    rvtest::StartRequestLog();
    // The call writes through its argument, so it gets a copy and the table entry stays as it is.
    int16_t depth = c.Depth;
    c.SetMode(depth);
    SCOPED_TRACE(std::string(c.Profile) + " depth " + std::to_string(c.Depth));
    EXPECT_EQ(depth, c.DepthAfter);
    EXPECT_EQ(ModeSet(), c.Mode);
    EXPECT_EQ(Library.PixelFormatCode, c.FormatCode);
    // Format code 0 means 1 byte per pixel, codes 1 and 2 (15 and 16 bits) mean 2, and code 3
    // means 4: the shifts are 0, 1 and 2.
    EXPECT_EQ(Screen.BytesPerPixel, 1u << (c.FormatCode == 0 ? 0 : c.FormatCode == 3 ? 2 : 1));
    EXPECT_EQ(Library.GraphicsWidth, Screen.Width);
    EXPECT_EQ(Library.GraphicsHeight, Screen.Height);
    EXPECT_EQ(Screen.CurrentFont.FontHeight, c.FontHeight);
  }
}

// Without a VESA mode to describe the screen, the sizes have to come from the fall-back itself; a
// line of 320 bytes holds exactly 320 pixels.
TEST(GfxModeSearch, Mode13hFallBackGeometry) {
  rvtest::BootFresh("vga");
  int16_t depth = 8;
  SetMode320x200(depth);
  EXPECT_EQ(Library.GraphicsWidth, 320);
  EXPECT_EQ(Library.GraphicsHeight, 200);
  EXPECT_EQ(Screen.BytesPerLine, 320);
}

// A BIOS list with the traps of the search: a 16-bit mode with 5:5:5 masks,
// two modes of one layout out of order, and a mode at 400h, the last one
// looked for (a profile cannot list one past it).
constexpr const char* TrickyList =
    "vesa 2.0\n"
    "mode 120 640 480 16 5:10 5:5 5:0\n"
    "mode 121 640 480 15\n"
    "mode 130 800 600 8\n"
    "mode 122 800 600 8\n"
    "mode 123 800 600 16 5:10 6:4 5:0\n"
    "mode 400 1024 768 8\n";

// For 15 bits at 640x480, 120h has the right mask sizes but reports 16 bits, so 121h must win. For
// 8 bits at 800x600, 130h is listed first, yet the lower number 122h is chosen.
TEST(GfxModeSearch, BitsAndMasksMustBothMatchAndTheLowestNumberWins) {
  struct Case {
    int16_t Width, Height, Depth;
    uint32_t Mode;
  };
  // 123h: mask positions play no part, only the sizes.
  for (const Case c : {Case{640, 480, 15, 0x121}, Case{800, 600, 8, 0x122}, Case{800, 600, 16, 0x123},
                       Case{1024, 768, 8, 0x400}}) {
    rvtest::BootProfileText(TrickyList);
    rvtest::StartRequestLog();
    int16_t depth = c.Depth;
    SetGraphicsMode(c.Width, c.Height, depth);
    EXPECT_EQ(ModeSet(), c.Mode) << c.Width << "x" << c.Height << "x" << c.Depth;
  }
}

// The size is absent from the list, so no match can cut the search short. From 100h to 400h
// inclusive makes 301h questions, and the count together with both ends shows that the range is
// neither shortened nor exceeded.
TEST(GfxModeSearch, EveryNumberFrom100hTo400hIsAskedAndNoOther) {
  rvtest::BootProfileText(TrickyList);
  rvtest::StartRequestLog();
  int16_t depth = 8;
  EXPECT_EQ(rvtest::RunToEnd([&] { SetGraphicsMode(1152, 864, depth); }), 1) << "no such mode";
  const auto asked = rvtest::LoggedOf(Request::VbeModeInfo);
  ASSERT_EQ(asked.size(), 0x301u);
  EXPECT_EQ(asked.front().A, 0x100u);
  EXPECT_EQ(asked.back().A, 0x400u);
}

// 120h is the only 16-bit mode of this size, and its green mask has 5 bits where 16-bit colour
// needs 6. The search must end the program instead of accepting it.
TEST(GfxModeSearch, MaskSizesOfTheDepthAreRequired) {
  rvtest::BootProfileText(TrickyList);
  int16_t depth = 16;
  EXPECT_EQ(rvtest::RunToEnd([&] { SetGraphicsMode(640, 480, depth); }), 1) << "120h has 5:5:5 masks";
}

// A null Message marks a request that must succeed, in which case KeyWaits is not looked at.
struct FatalCase {
  const char* Profile;
  int16_t Width, Height, Depth;
  const char* Message;
  uint64_t KeyWaits;
};

TEST(GfxModeFatal, EndsOnTheTextScreenWithOneLineAndStatusOne) {
  const FatalCase cases[] = {
      {"novesa", 320, 200, 8, "VESA not supported", 1},
      {"default", 1400, 1050, 8, "VESA Mode not supported", 0},
      {"default", 800, 600, 24, nullptr, 0},
  };
  for (const FatalCase& c : cases) {
    rvtest::BootFresh(c.Profile);
    // The key is queued beforehand because the "VESA not supported" ending waits for one. The
    // unsupported mode ends without waiting, so there the key goes unused.
    machine::PushKey("a");
    int16_t depth = c.Depth;
    // RunToEnd gives the exit status if the program ended inside the call, and -1 if the call
    // simply returned.
    const int status = rvtest::RunToEnd([&] { SetGraphicsMode(c.Width, c.Height, depth); });
    SCOPED_TRACE(std::string(c.Profile) + " " + std::to_string(c.Width));
    if (!c.Message) {
      EXPECT_EQ(status, -1) << "depth 24 falls back to an 8-bit mode";
      continue;
    }
    EXPECT_EQ(status, 1);
    ASSERT_FALSE(machine::ConsoleLines().empty());
    EXPECT_EQ(machine::ConsoleLines().back(), c.Message);
    // The first case waits for a key once and the second never, so these exact counts depend on
    // each boot starting them again from zero.
    EXPECT_EQ(machine::RequestCount(Request::KeyWait), c.KeyWaits);
    EXPECT_EQ(machine::RequestCount(Request::TextScreen), 1u);
    EXPECT_TRUE(machine::TextModeActive());
  }
}

TEST(GfxRestoreText, DetachesTheMouseAndSetsTheTextSizes) {
  rvtest::BootFresh("default");
  int16_t depth = 8;
  SetMode640x480(depth);
  // Started after the mode is set, so that the counts below belong to RestoreTextMode alone.
  rvtest::StartRequestLog();
  RestoreTextMode();
  const auto handler = rvtest::LoggedOf(Request::MouseSetHandler);
  ASSERT_EQ(handler.size(), 1u);
  // A handler address of 0 detaches the handler. Exactly one such request is expected.
  EXPECT_EQ(handler[0].A, 0u);
  const auto sizes = rvtest::LoggedOf(Request::TextSize);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_TRUE(machine::TextModeActive());
  EXPECT_EQ(machine::RequestCount(Request::XmsFreeBlock), 0u);
  EXPECT_EQ(machine::RequestCount(Request::XmsGetEntry), 0u) << "no table block: no XMS request";
}

TEST(GfxRestoreText, FreesTheTableBlockOnce) {
  rvtest::BootFresh("default");
  const auto entry = platform::XmsGetEntry();
  const auto allocated = platform::XmsAllocateAny(entry, 64);
  ASSERT_EQ(allocated.Ax, 1);
  // The test plays the owner of the table block: it allocates a real one and stores the handle
  // where RestoreTextMode looks for it. The log starts only afterwards.
  Offscreen.TableBlockHandle = allocated.Dx;
  Offscreen.UserFontLoaded = 1;
  rvtest::StartRequestLog();
  RestoreTextMode();
  // The second call finds the handle already 0 and must send no further free request; releasing
  // the same handle twice could hit a block that has since been given to someone else.
  RestoreTextMode();
  const auto freed = rvtest::LoggedOf(Request::XmsFreeBlock);
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_EQ(freed[0].A, allocated.Dx);
  EXPECT_EQ(Offscreen.TableBlockHandle, 0);
  EXPECT_EQ(Offscreen.UserFontLoaded, 0);
}

// The number counts the listed modes from 0, not the VESA mode numbers, so 2 names 112h. Past the
// end or below zero the name is empty, and 32767 tries the largest int16_t.
TEST(GfxModeReport, NamesTheListedModesInOrder) {
  rvtest::BootProfileText(
      "vesa 2.0\nmode 100 640 400 8\nmode 101 640 480 8\nmode 112 640 480 32\nmode 400 1600 1200 16\n");
  struct Case {
    int16_t N;
    const char* Name;
  };
  for (const Case c : {Case{0, "640x400 8 Bits (100h)"}, Case{1, "640x480 8 Bits (101h)"},
                       Case{2, "640x480 32 Bits (112h)"}, Case{3, "1600x1200 16 Bits (400h)"}, Case{4, ""},
                       Case{-1, ""}, Case{32767, ""}}) {
    EXPECT_EQ(VesaModeName(c.N), c.Name) << "n = " << c.N;
  }
}

TEST(GfxModeReport, NoVesaEndsAfterAKey) {
  rvtest::BootFresh("novesa");
  // Queued before the call, because the program waits for a key before it ends.
  machine::PushKey("a");
  // Without VESA the function does not return an empty name as it does for a number out of range:
  // it ends the program with status 1.
  EXPECT_EQ(rvtest::RunToEnd([] { VesaModeName(0); }), 1);
  EXPECT_EQ(machine::ConsoleLines().back(), "VESA not supported");
  EXPECT_EQ(machine::RequestCount(Request::KeyWait), 1u);
}

}  // namespace
