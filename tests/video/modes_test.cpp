// Mode set, pages, scrolling, virtual screens and font selection.
#include <gtest/gtest.h>

#include "machine/devices.h"
#include "machine/input.h"
#include "machine/profile.h"
#include "platform/realmode.h"
#include "platform/video_bios.h"
#include "tests/video/video_core_support.h"
#include "video/font.h"
#include "video/framebuffer.h"
#include "video/mouse.h"
#include "video/screen_state.h"

namespace {

using machine::Request;

// These two 8-bit modes differ in both width and height, so going from one to the other is a real
// mode change and moves pixels in memory: a line takes 640 bytes in the first and 800 in the
// second.
constexpr int16_t Mode640x480x8 = 0x101;
constexpr int16_t Mode800x600x8 = 0x103;

class VideoModes : public rvtest::MachineTest {
 protected:
  // The pixel format is set before the mode. Tests that change mode again call SetVideoMode
  // directly and keep the format chosen here.
  void SetVesaMode(int16_t mode) {
    SetPixelFormat(0);
    SetVideoMode(mode);
  }
};

TEST(VideoModesMode13h, FixedGeometryOnePageAndNoSecondModeSet) {
  rvtest::BootFresh("vga");
  // A planted value: 3 is the shift an 8 KB granularity would give, so finding it again after the
  // mode set shows that this path computes no shift.
  Screen.BankShift = 3;
  // The log starts after the boot, so the counts below cover just the calls made by this test.
  rvtest::StartRequestLog();
  SetPixelFormat(0);
  SetVideoMode(0x13);
  EXPECT_EQ(Screen.Width, 320);
  EXPECT_EQ(Screen.Height, 200);
  EXPECT_EQ(Screen.BytesPerLine, 320);
  EXPECT_EQ(Screen.BitsPerPixel, 8);
  EXPECT_EQ(Screen.MaxPage, 0);
  EXPECT_EQ(Screen.BankShift, 3) << "the 13h path keeps the bank shift";
  EXPECT_EQ(Screen.ModeHeight, 200);
  EXPECT_EQ(machine::RequestCount(Request::BiosSetMode), 1u);
  EXPECT_EQ(machine::RequestCount(Request::VbeModeInfo), 0u);

  // MaxPage is 0 here, so the request for page 1 is clamped to page 0 and the row offset stays 0.
  SetDrawPage(1);
  EXPECT_EQ(GetDrawPage(), 0);
  EXPECT_EQ(Screen.PageOffsetY, 0);

  SetVideoMode(0x13);
  EXPECT_EQ(machine::RequestCount(Request::BiosSetMode), 1u) << "mode 13h already set";
}

TEST_F(VideoModes, VesaModeFillsStateInstallsMouseAndBuildsCursor) {
  rvtest::StartRequestLog();
  SetVesaMode(Mode640x480x8);
  EXPECT_EQ(Screen.Width, 640);
  EXPECT_EQ(Screen.Height, 480);
  EXPECT_EQ(Screen.BytesPerLine, 640);
  EXPECT_EQ(Screen.BitsPerPixel, 8);
  // The block's page field already counts from zero, so it is taken as the highest page number
  // without subtracting one.
  EXPECT_EQ(Screen.MaxPage, Screen.ModeInfo[vbe::NumberOfImagePages]);
  EXPECT_GT(Screen.MaxPage, 1);
  EXPECT_EQ(Screen.ScreenWidth, 640);
  EXPECT_EQ(Screen.ScreenHeight, 480);
  EXPECT_EQ(Screen.ScreenBytesPerLine, 640);
  EXPECT_EQ(Screen.ModeHeight, 480);
  EXPECT_EQ(Screen.BankShift, 0);
  EXPECT_EQ(Screen.DrawSegment, ScreenSegment);
  EXPECT_EQ(Screen.EmsCachedBank, NoEmsBank);
  EXPECT_EQ(Screen.EmsFrameSegment, machine::EmsFrameSegmentValue());
  EXPECT_NE(Screen.EmsFrameSegment, 0);

  const auto biosSets = rvtest::LoggedOf(Request::BiosSetMode);
  const auto vesaSets = rvtest::LoggedOf(Request::VbeSetMode);
  // The sizes are asserted, not merely expected, because the following lines index the vectors and
  // must not run on an empty one.
  ASSERT_EQ(biosSets.size(), 1u);
  EXPECT_EQ(biosSets[0].A, 0x12u);
  ASSERT_EQ(vesaSets.size(), 1u);
  // In a VBE mode number bit 15 asks to keep video memory and bit 14 asks for a linear frame
  // buffer; 0x101 has neither bit set.
  EXPECT_EQ(vesaSets[0].A, 0x101u) << "mode number unchanged: memory cleared, windowed";

  const auto handler = rvtest::LoggedOf(Request::MouseSetHandler);
  ASSERT_EQ(handler.size(), 1u);
  EXPECT_EQ(handler[0].A, 0x1Fu);
  const auto across = rvtest::LoggedOf(Request::MouseHorizontalRange);
  const auto down = rvtest::LoggedOf(Request::MouseVerticalRange);
  ASSERT_EQ(across.size(), 1u);
  ASSERT_EQ(down.size(), 1u);
  // The value sent is the full width, 640, not the last column, 639; the vertical range follows
  // the same rule with 480.
  EXPECT_EQ(across[0].B, 640u);
  EXPECT_EQ(down[0].B, 480u);

  machine::MouseMoveTo(100, 50);
  EXPECT_EQ(GetMouseX(), 100);
  EXPECT_EQ(GetMouseY(), 50);

  // The image opens with a four-byte header whose two words hold one less than the 16 pixels of a
  // side, hence 15 in the low bytes at 0 and 2. The pixels start at byte 4.
  EXPECT_EQ(Mouse.CursorImage[0], 15);
  EXPECT_EQ(Mouse.CursorImage[2], 15);

  SetVideoMode(Mode640x480x8);
  EXPECT_EQ(rvtest::LoggedOf(Request::VbeSetMode).size(), 1u) << "the mode was current: no second mode set";
}

TEST_F(VideoModes, ModeSetResetsOffsetsButKeepsPagesLocksKeyAndFont) {
  SetVesaMode(Mode640x480x8);
  // The calls from here to the font choice give the state values that differ from a reset one, so
  // kept and cleared fields can be told apart later. Draw page 2, for instance, puts PageOffsetY
  // at 2 x 480 = 960.
  SetDrawPage(2);
  SetViewPage(1);
  SetScrollOffset(5, 6);
  LockPageScroll(3);
  Screen.ColorKey = 7;
  SelectRomFont(1);
  const auto font = Screen.CurrentFont;

  SetVideoMode(Mode800x600x8);
  EXPECT_EQ(Screen.PageOffsetX, 0);
  // The row offset returns to 0 although DrawPage still reads 2 below, so right after a mode
  // change the page number and the offset do not belong together.
  EXPECT_EQ(Screen.PageOffsetY, 0);
  EXPECT_EQ(Screen.ViewOffsetY, 0);
  EXPECT_EQ(Screen.ScrollOffsetX, 0);
  EXPECT_EQ(Screen.ScrollOffsetY, 0);
  EXPECT_EQ(Screen.DrawPage, 2);
  EXPECT_EQ(Screen.ViewPage, 1);
  EXPECT_EQ(Screen.ScrollLockMask, 1u << 3);
  EXPECT_EQ(Screen.ColorKey, 7);
  EXPECT_EQ(Screen.CurrentFont.Table.Offset, font.Table.Offset);
  EXPECT_EQ(Screen.CurrentFont.FontHeight, 16);
}

// The BIOS mode set puts the window back at 0; a remembered window from the
// previous mode must not make a bank selection look unnecessary.
TEST_F(VideoModes, BankSelectedBeforeAModeChangeIsSelectedAgainAfterIt) {
  SetVesaMode(Mode640x480x8);
  PutPixel(0, 300, 1);  // line 300 starts in bank 2
  // Row 300 starts at 300 x 640 = 192000 = 2 x 65536 + 60928. The test depends on this bank having
  // the same number as the one needed after the mode change.
  ASSERT_EQ(Screen.CurrentWindow, 2);

  SetVideoMode(Mode800x600x8);
  PutPixel(0, 200, 9);  // 200 x 800 = 160000: bank 2, offset 28928
  EXPECT_EQ(machine::VideoMemory()[160000], 9);
  // 160000 - 2 x 65536 = 28928. Had the bank selection been skipped with the window back at 0, the
  // pixel would have landed here.
  EXPECT_EQ(machine::VideoMemory()[28928], 0);
}

// The expected shifts count how often 64 is halved before it no longer exceeds the granularity. 48
// takes one step (64, 32) and 3 takes five (64, 32, 16, 8, 4, 2). Values of 64 and above need
// none, and 0 is a case of its own that gives 0.
TEST(VideoModesBankShift, HalvingEndsForEveryGranularity) {
  struct Case {
    uint16_t GranularityKb;
    uint16_t Shift;
  };
  // Powers of two, then values the halving never reaches.
  for (const Case c : {Case{64, 0}, Case{32, 1}, Case{16, 2}, Case{8, 3}, Case{4, 4}, Case{2, 5}, Case{1, 6},
                       Case{0, 0}, Case{128, 0}, Case{48, 1}, Case{3, 5}, Case{0xFFFF, 0}}) {
    EXPECT_EQ(BankShiftForGranularity(c.GranularityKb), c.Shift) << "granularity " << c.GranularityKb;
  }
}

TEST(VideoModesBankShift, FourKilobyteWindowGivesShiftFour) {
  rvtest::BootFresh("gran4k");
  SetPixelFormat(0);
  SetVideoMode(Mode640x480x8);
  // The shift turns a 64 KB bank number into a window position: with 4 KB steps, bank 2 is
  // position 2 << 4 = 32, and 32 x 4 KB = 128 KB.
  EXPECT_EQ(Screen.BankShift, 4);
}

TEST_F(VideoModes, DrawPageTakesTheLowByteAsSignedAndClamps) {
  SetVesaMode(Mode640x480x8);
  const int maxPage = Screen.MaxPage;
  struct Case {
    int16_t Asked;
    int Page;
  };
  // 0x0102 has low byte 2 and selects page 2; 0x00FF has low byte -1 and clamps to 0. The case
  // above the maximum needs maxPage + 5 to stay below 128, or its low byte would read as negative.
  for (const Case c : {Case{1, 1}, Case{-3, 0}, Case{static_cast<int16_t>(maxPage + 5), maxPage},
                       Case{0x0102, 2}, Case{0x00FF, 0}}) {
    SetDrawPage(c.Asked);
    EXPECT_EQ(GetDrawPage(), c.Page) << "asked " << c.Asked;
    EXPECT_EQ(Screen.PageOffsetY, c.Page * 480) << "asked " << c.Asked;
  }
}

// Pages start at line page x Height in 16-bit rows: a mode of tall narrow
// pages offers only those that lie below line 65536, and each keeps its own
// pixels (page 64 of 1024 lines wrapped onto page 0).
TEST_F(VideoModes, PagesPastSixteenBitRowsAreNotOffered) {
  std::string error;
  const auto profile = machine::ParseProfile("mode 10D 32 1024 16\nmode 10E 32 512 16\n", "tall.profile", error);
  ASSERT_TRUE(profile) << error;
  rvtest::BootProfile(*profile, {});
  struct Case {
    int16_t Mode;
    int CardPages, MaxPage;
  };
  // 8 MB: 128 pages of 1024 lines of 64 bytes, 256 (255 reported) of 512.
  for (const Case c : {Case{0x10D, 127, 63}, Case{0x10E, 255, 127}}) {
    SCOPED_TRACE(c.Mode);
    SetPixelFormat(2);
    SetVideoMode(c.Mode);
    EXPECT_EQ(Screen.ModeInfo[vbe::NumberOfImagePages], c.CardPages);
    // 65536 / 1024 = 64 pages and 65536 / 512 = 128, so the highest page numbers are 63 and 127.
    // The loops below rely on this limit, so a mismatch ends the test.
    ASSERT_EQ(GetMaxPage(), c.MaxPage);
    // Green and blue of 5 bits, which 16-bit pixels keep.
    const auto mark = [](int16_t page) { return (page / 31) << 8 | (page % 31 + 1); };
    // The marks are written to the whole set of pages before the first is read back, so a page
    // that wrapped onto another would destroy its mark. Marks differ between pages and are not 0:
    // page 0 gives 1, page 31 gives 0x101 and page 63 gives 0x202. The pixel used is the last one
    // of the page.
    for (int16_t page = 0; page <= c.MaxPage; ++page) {
      SetDrawPage(page);
      PutPixel(31, static_cast<int16_t>(Screen.Height - 1), mark(page));
    }
    for (int16_t page = 0; page <= c.MaxPage; ++page) {
      SetDrawPage(page);
      EXPECT_EQ(GetPixel(31, static_cast<int16_t>(Screen.Height - 1)), mark(page)) << "page " << page;
    }
  }
}

TEST_F(VideoModes, ViewPageMovesTheDisplayStartOnlyForANewValidPage) {
  SetVesaMode(Mode640x480x8);
  rvtest::StartRequestLog();
  SetViewPage(0);
  // Unlike SetDrawPage, which clamps, SetViewPage ignores a page outside the range and leaves the
  // shown one in place.
  SetViewPage(static_cast<int16_t>(Screen.MaxPage + 1));
  SetViewPage(-1);
  EXPECT_TRUE(machine::RequestLog().empty()) << "shown page, page past MaxPage, negative page";
  EXPECT_EQ(Screen.ViewPage, 0);

  SetScrollOffset(3, 4);
  // The log is restarted because setting the scroll offset on an unlocked page moves the display
  // start as well.
  rvtest::StartRequestLog();
  SetViewPage(1);
  const auto starts = rvtest::LoggedOf(Request::VbeSetDisplayStart);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].A, 3u);
  EXPECT_EQ(starts[0].B, 480u + 4u);
  // The page offset is stored without the scroll: 480 here, while the display start sent was 480 +
  // 4 = 484.
  EXPECT_EQ(Screen.ViewOffsetY, 480);
}

TEST_F(VideoModes, LockedPageKeepsItsOriginUntilAnUnlockedPageIsShown) {
  SetVesaMode(Mode640x480x8);
  LockPageScroll(1);
  SetViewPage(1);
  rvtest::StartRequestLog();
  // Page 1 is shown and locked, so the offsets are stored but not sent; they take effect when
  // unlocked page 0 is shown.
  SetScrollOffset(40, 8);
  EXPECT_TRUE(rvtest::LoggedOf(Request::VbeSetDisplayStart).empty());
  EXPECT_EQ(Screen.ScrollOffsetX, 40);
  EXPECT_EQ(Screen.ScrollOffsetY, 8);

  SetViewPage(0);
  const auto starts = rvtest::LoggedOf(Request::VbeSetDisplayStart);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].A, 40u);
  EXPECT_EQ(starts[0].B, 8u);

  SetViewPage(1);
  // The stored vertical offset is still 8, so an unlocked page 1 would start at 488.
  EXPECT_EQ(rvtest::LoggedOf(Request::VbeSetDisplayStart).back().B, 480u) << "locked page at its origin";
}

TEST_F(VideoModes, ScrollOffsetsNeverGoNegative) {
  SetVesaMode(Mode640x480x8);
  SetScrollOffset(4, -7);
  EXPECT_EQ(Screen.ScrollOffsetX, 4);
  EXPECT_EQ(Screen.ScrollOffsetY, 0);
  // 4 - 10 would be -6, so the offset stops at 0. The vertical steps then give 0 + 25 - 5 = 20.
  ScrollX(-10);
  EXPECT_EQ(Screen.ScrollOffsetX, 0);
  ScrollY(25);
  ScrollY(-5);
  EXPECT_EQ(Screen.ScrollOffsetY, 20);
  uint16_t x = 0, y = 0;
  // Reading the start back from the BIOS shows that the clamped values reached the display, not
  // just the Screen fields.
  platform::VbeGetDisplayStart(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 20);
}

TEST_F(VideoModes, LockBitsArePageModulo32) {
  // 33 modulo 32 is bit 1, and -1 wraps to bit 31.
  LockPageScroll(33);
  LockPageScroll(-1);
  EXPECT_EQ(Screen.ScrollLockMask, (1u << 1) | (1u << 31));
  UnlockPageScroll(1);
  EXPECT_EQ(Screen.ScrollLockMask, 1u << 31);
  // Unlocking has to clear the bit; toggling it would lock page 1 again here.
  UnlockPageScroll(1);
  EXPECT_EQ(Screen.ScrollLockMask, 1u << 31) << "unlocking an unlocked page leaves it unlocked";
}

TEST_F(VideoModes, VirtualScreenWidensLinesAndKeepsAtLeastTheModeHeight) {
  SetVesaMode(Mode640x480x8);
  rvtest::StartRequestLog();
  SetVirtualScreen(1024, 100);
  uint16_t bytes = 0, pixels = 0, maxLines = 0;
  platform::VbeGetScanLineLength(bytes, pixels, maxLines);
  EXPECT_EQ(Screen.Width, 1024);
  EXPECT_EQ(Screen.BytesPerLine, 1024);
  EXPECT_EQ(Screen.Height, 480);
  // Just whole pages count, and the highest number is one less than their count: 4096 lines, for
  // example, would hold 8 pages of 480, giving 7.
  EXPECT_EQ(Screen.MaxPage, maxLines / 480 - 1);
  EXPECT_EQ(rvtest::LoggedOf(Request::MouseHorizontalRange).back().B, 1024u);

  // Choosing a draw page must not bring back the mode's own 640-pixel line.
  SetDrawPage(0);
  EXPECT_EQ(Screen.Width, 1024);
  EXPECT_EQ(Screen.BytesPerLine, 1024);

  // A height beyond what memory holds is cut to maxLines, which leaves room for a single page.
  SetVirtualScreen(1024, static_cast<int16_t>(maxLines + 10));
  EXPECT_EQ(Screen.Height, maxLines);
  EXPECT_EQ(Screen.MaxPage, 0);
  EXPECT_EQ(Screen.ScreenHeight, maxLines);
  EXPECT_EQ(rvtest::LoggedOf(Request::VbeSetScanLine).size(), 1u) << "width unchanged: no second set";
}

TEST(VideoModesDetection, VesaPresenceAndVideoMemory) {
  rvtest::BootFresh("novesa");
  EXPECT_EQ(VesaPresent(), 0);

  rvtest::BootProfileText("vesa 2.0\nmemory 1024\nmode 101 640 480 8\n");
  // Presence is reported as -1, not 1, so callers should test for nonzero.
  EXPECT_EQ(VesaPresent(), -1);
  EXPECT_EQ(VideoMemoryBytes(), 1 << 20) << "16 units of 64 KB";
}

TEST_F(VideoModes, RomFontsBySizeCode) {
  struct Case {
    int16_t Size;
    uint32_t Selector;
    uint16_t Height;
  };
  for (const Case c : {Case{0, 0x03, 8}, Case{1, 0x06, 16}, Case{2, 0x02, 14}}) {
    rvtest::StartRequestLog();
    SelectRomFont(c.Size);
    const auto asked = rvtest::LoggedOf(Request::BiosFontAddress);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].A, c.Selector);
    EXPECT_EQ(Screen.CurrentFont.FontWidth, 8);
    EXPECT_EQ(Screen.CurrentFont.FontHeight, c.Height);
    EXPECT_NE(Screen.CurrentFont.Table.Segment, 0);
  }
  const auto before = Screen.CurrentFont;
  rvtest::StartRequestLog();
  // 0x100 has a low byte of 0, so it would pick the 8-line font if the code were cut to a byte as
  // SetDrawPage does with its page. Unknown codes send no request and leave the font as it was.
  for (const int16_t other : {3, -1, 0x100}) SelectRomFont(other);
  EXPECT_TRUE(machine::RequestLog().empty());
  EXPECT_EQ(Screen.CurrentFont.FontHeight, before.FontHeight);
  EXPECT_EQ(Screen.CurrentFont.Table.Offset, before.Table.Offset);
}

TEST_F(VideoModes, UserFontReadsTheTwoHeaderWords) {
  platform::ConventionalBuffer memory(64);
  ASSERT_FALSE(memory.Empty());
  const uint8_t header[4] = {10, 0, 12, 0};
  const platform::FarAddress font{memory.Address().Segment, 0x10};
  platform::WriteReal(font, header);
  SetUserFont(font.Offset, font.Segment);
  EXPECT_EQ(Screen.CurrentFont.FontWidth, 10);
  EXPECT_EQ(Screen.CurrentFont.FontHeight, 12);
  EXPECT_EQ(Screen.CurrentFont.Table.Segment, font.Segment);
  // The glyph table begins after the two header words: 0x10 + 4 = 0x14.
  EXPECT_EQ(Screen.CurrentFont.Table.Offset, 0x14);
}

TEST_F(VideoModes, DefaultCursorInEachPixelLayout) {
  struct Case {
    int16_t Format;
    int16_t Mode;
    uint32_t Outside, Inside;
  };
  // Row 1 (screen mask 1FFFh, cursor mask 4000h): pixel 0 in neither mask,
  // pixel 1 in the cursor mask, pixels 3 to 15 in the screen mask.
  for (const Case c : {Case{0, 0x101, 0xFF, 0x0F}, Case{1, 0x110, 0x00FF, 0xFFFF}, Case{2, 0x111, 0x00FF, 0xFFFF},
                       Case{3, 0x112, 0xFF, 0x00FFFFFF}}) {
    SetPixelFormat(c.Format);
    SetVideoMode(c.Mode);
    // Skips the four header bytes and the 16 pixels of row 0: byte 20 with one-byte pixels, 68
    // with four-byte ones. It is computed after the mode set because it depends on the current
    // pixel size.
    const uint8_t* row1 = Mouse.CursorImage.data() + 4 + 16 * Screen.BytesPerPixel;
    EXPECT_EQ(LoadPixel(row1), 0u) << "mode " << c.Mode;
    EXPECT_EQ(LoadPixel(row1 + Screen.BytesPerPixel), c.Inside) << "mode " << c.Mode;
    EXPECT_EQ(LoadPixel(row1 + 3 * Screen.BytesPerPixel), c.Outside) << "mode " << c.Mode;
    EXPECT_EQ(LoadPixel(row1 + 15 * Screen.BytesPerPixel), c.Outside) << "mode " << c.Mode;
  }
}

}  // namespace
