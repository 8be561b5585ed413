// Adapters shaped as real cards are: split read and write windows, a card
// without window B, a linear-buffer attribute, and 4-bit planar modes in the
// list. What the profile says, what the BIOS reports, and where reads and
// writes at A000h land.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "machine/devices.h"
#include "machine/display.h"
#include "machine/profile.h"
#include "platform/realmode.h"
#include "platform/video_bios.h"
#include "platform/xms_driver.h"
#include "tests/support/machine_test.h"
#include "tests/support/xms_move.h"

namespace {

using platform::VbeFailed;
using platform::VbeSuccess;

using Block = std::array<uint8_t, 256>;

// Joins two bytes low byte first, as the BIOS information blocks store words: 1Bh, 00h at offset 0
// reads as 001Bh. The offset must not exceed 254, or the second byte lies past the 256-byte block.
uint16_t Word(const Block& block, size_t at) { return static_cast<uint16_t>(block[at] | block[at + 1] << 8); }

// 64 KB, the size of the window at A000h. A position of n on these cards starts at n * Bank, so
// memory_[Bank + 0x10] is offset 10h seen through a window at position 1.
constexpr uint32_t Bank = 0x10000;

// --- The profile keys ---------------------------------------------------------

TEST(AdapterLayoutKeys, ParseWindowsLinearAndPlanarModes) {
  std::string error;
  const auto profile = machine::ParseProfile(
      "windows split\nwindows single\nlinear yes\nmemory 1024\nmode 102 800 600 4\nmode 103 800 600 8\n",
      "card.profile", error);
  ASSERT_TRUE(profile) << error;
  EXPECT_EQ(profile->Windows, machine::WindowLayout::Single) << "the last one wins";
  EXPECT_TRUE(profile->LinearBuffer);
  ASSERT_EQ(profile->Modes.size(), 2u);
  const machine::ModeEntry& planar = profile->Modes[0];
  EXPECT_EQ(planar.BitsPerPixel, 4);
  EXPECT_FALSE(planar.LinearBuffer) << "no setting of its own";
  EXPECT_EQ(planar.RedMaskSize, 0);
  EXPECT_EQ(machine::LineBytes(planar, 800), 100u);
  EXPECT_EQ(machine::PlaneCount(planar), 4u);

  // Settings of one mode follow its masks, in any order.
  const auto settings = machine::ParseProfile(
      "linear yes\nmode 110 640 480 15 5:10 5:5 5:0 charheight=14 linear=no\nmode 152 320 400 8 linear=yes\n",
      "card.profile", error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->Modes[0].LinearBuffer, false);
  EXPECT_EQ(settings->Modes[0].CharacterHeight, 14);
  EXPECT_EQ(settings->Modes[0].RedFieldPosition, 10);
  EXPECT_EQ(settings->Modes[1].LinearBuffer, true);
  EXPECT_EQ(settings->Modes[1].CharacterHeight, 0);

  const auto plain = machine::ParseProfile("", "plain.profile", error);
  ASSERT_TRUE(plain) << error;
  EXPECT_EQ(plain->Windows, machine::WindowLayout::Both);
  EXPECT_FALSE(plain->LinearBuffer);

  // Modes that fill the video memory exactly: 1024 x 768 x 8 is 768 KB, and
  // 1280 / 8 x 1024 x 4 planes is 640 KB.
  EXPECT_TRUE(machine::ParseProfile("memory 768\nmode 105 1024 768 8\n", "card.profile", error)) << error;
  EXPECT_TRUE(machine::ParseProfile("memory 640\nmode 106 1280 1024 4\n", "card.profile", error)) << error;
  // And memory exactly as large as 65536 window positions reach.
  EXPECT_TRUE(machine::ParseProfile("granularity 1\nmemory 65536\n", "card.profile", error)) << error;
}

TEST(AdapterLayoutKeys, ErrorsNameTheLine) {
  const rvtest::ProfileErrorCase cases[] = {
      {"windows\n", "card.profile:1: expected 'windows both|split|single'"},
      {"\nwindows A\n", "card.profile:2: windows must be both, split or single, not 'A'"},
      {"linear 1\n", "card.profile:1: linear must be yes or no, not '1'"},
      {"linear yes no\n", "card.profile:1: expected 'linear yes|no'"},
      // The version may come after the key, so this is decided at the end.
      {"linear yes\nvesa 1.2\n", "card.profile:1: a linear buffer needs VESA 2.0 or later"},
      {"vesa none\nlinear no\nlinear yes\n", "card.profile:3: a linear buffer needs VESA 2.0 or later"},
      {"mode 102 804 600 4\n", "card.profile:1: the width of a 4-bit mode must be a multiple of 8"},
      {"mode 102 800 600 4 1:0 1:1 1:2\n", "card.profile:1: a 4-bit mode has no colour masks"},
      {"mode 102 800 600 2\n", "card.profile:1: bits per pixel must be a number from 4 to 32, not '2'"},
      {"mode 102 800 600 24\n", "card.profile:1: bits per pixel must be 4, 8, 15, 16 or 32"},
      // 1280 / 8 x 1024 x 4 planes = 640 KB.
      {"memory 576\nmode 106 1280 1024 4\n", "card.profile:2: the mode needs more than the 576 KB of video memory"},
      {"mode 102 800 600 4 linear=maybe\n", "card.profile:1: linear must be yes or no, not 'maybe'"},
      {"mode 102 800 600 4 linear=no linear=no\n",
       "card.profile:1: a mode takes linear= and charheight= once each, not 'linear=no'"},
      {"mode 152 320 400 8 charheight=0\n",
       "card.profile:1: character height must be a number from 1 to 32, not '0'"},
      {"mode 152 320 400 8 height=8\n", "card.profile:1: a mode takes linear= and charheight= once each, not 'height=8'"},
      // Settings end the line: a mask after one is not a setting.
      {"mode 110 640 480 15 linear=no 5:10 5:5 5:0\n",
       "card.profile:1: expected 'mode NUMBER WIDTH HEIGHT BITS [R:P G:P B:P] [linear=yes|no] [charheight=N]'"},
      {"vesa 1.2\nmode 101 640 480 8 linear=yes\n", "card.profile:2: a linear buffer needs VESA 2.0 or later"},
      // Window positions are 16-bit granule counts: 1 KB steps reach 64 MB.
      {"memory 131072\ngranularity 1\n",
       "card.profile:2: 131072 KB of video memory is more than windows of 1 KB granularity reach (65536 KB)"},
      {"granularity 2\n\nmemory 262144\n",
       "card.profile:3: 262144 KB of video memory is more than windows of 2 KB granularity reach (131072 KB)"},
  };
  rvtest::ExpectProfileErrors(cases, "card.profile");
}

// --- What the BIOS reports ------------------------------------------------------

TEST(AdapterLayoutInfo, ModeInfoSaysWhatTheCardHas) {
  struct Case {
    const char* Profile;
    uint16_t Mode;
    uint16_t Attributes;
    uint8_t WindowA, WindowB;
    uint16_t SegmentB;
    uint16_t BytesPerLine;
    uint8_t Planes, Bits, Model, Pages, CharHeight;
  };
  const Case cases[] = {
      {"default", 0x101, 0x001B, 0x07, 0x07, 0xA000, 640, 1, 8, 4, 26, 16},
      {"split", 0x101, 0x001B, 0x03, 0x05, 0xA000, 640, 1, 8, 4, 26, 16},
      {"default", 0x155, 0x001B, 0x07, 0x07, 0xA000, 320, 1, 8, 4, 64, 16},
      // The cell by the mode's height: 14 lines from 350 lines, 16 from 400.
      {"default", 0x165, 0x001B, 0x07, 0x07, 0xA000, 640, 1, 8, 4, 36, 14},
      // 2 MB: 0x200000 / 307200 = 6 pages of 640x480x8.
      {"card2mb", 0x101, 0x009B, 0x07, 0x00, 0x0000, 640, 1, 8, 4, 5, 16},
      {"card2mb", 0x10F, 0x009B, 0x07, 0x00, 0x0000, 1280, 1, 32, 6, 7, 8},
      // Planar: a plane byte per 8 pixels, memory shared by four planes;
      // the card reports no linear buffer there.
      {"card2mb", 0x102, 0x001B, 0x07, 0x00, 0x0000, 100, 4, 4, 3, 7, 16},
      {"card2mb", 0x106, 0x001B, 0x07, 0x00, 0x0000, 160, 4, 4, 3, 2, 16},
      // The card's 320x400 and 320x480 modes keep the 8-line cell of 320x200.
      {"card2mb", 0x152, 0x009B, 0x07, 0x00, 0x0000, 320, 1, 8, 4, 15, 8},
      {"card2mb", 0x192, 0x009B, 0x07, 0x00, 0x0000, 1280, 1, 32, 6, 2, 8},
      {"card2mb", 0x151, 0x009B, 0x07, 0x00, 0x0000, 320, 1, 8, 4, 26, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Profile << " " << std::hex << c.Mode);
    rvtest::BootFresh(c.Profile);
    Block info{};
    ASSERT_EQ(platform::VbeGetModeInfo(c.Mode, info), VbeSuccess);
    EXPECT_EQ(Word(info, 0x00), c.Attributes);
    EXPECT_EQ(info[0x02], c.WindowA);
    EXPECT_EQ(info[0x03], c.WindowB);
    EXPECT_EQ(Word(info, 0x08), 0xA000);
    EXPECT_EQ(Word(info, 0x0A), c.SegmentB);
    EXPECT_EQ(Word(info, 0x10), c.BytesPerLine);
    EXPECT_EQ(info[0x18], c.Planes);
    EXPECT_EQ(info[0x19], c.Bits);
    EXPECT_EQ(info[0x1B], c.Model);
    EXPECT_EQ(info[0x1D], c.Pages);
    EXPECT_EQ(info[0x17], c.CharHeight);
    if (c.Bits == 4) EXPECT_EQ(info[0x1F] | info[0x21] | info[0x23] | info[0x25], 0) << "no colour masks";
  }
}

// --- Where reads and writes land ------------------------------------------------

class SplitWindows : public testing::Test {
 protected:
  // The mode set has to come before the marks because it clears video memory. The two marks
  // differ, so one byte read at offset 10h tells which bank the read window shows.
  void SetUp() override {
    rvtest::BootFresh("split");
    ASSERT_EQ(platform::VbeSetMode(0x101), VbeSuccess);
    memory_ = machine::VideoMemory();
    memory_[0x10] = 0xA0;             // bank 0
    memory_[Bank + 0x10] = 0xB1;      // bank 1
  }

  // Reads through the real-mode address, hence through the window that serves reads, whereas
  // memory_ looks at the card's memory without any window. The initial zero matches neither mark.
  uint8_t ReadAt(uint16_t offset) {
    uint8_t byte = 0;
    platform::ReadReal({0xA000, offset}, std::span(&byte, 1));
    return byte;
  }

  // A view of the adapter's whole memory, not a copy: the tests see the effect of window writes in
  // it at once.
  std::span<uint8_t> memory_;
};

TEST_F(SplitWindows, ReadsGoThroughWindowAAndWritesThroughWindowB) {
  // A program that moves only window B reads bank 0 and writes bank 1.
  ASSERT_EQ(platform::VbeSetWindow(1, 1), VbeSuccess);
  // Window A was never moved, so it is still at bank 0, where the mode set left it.
  EXPECT_EQ(ReadAt(0x10), 0xA0);
  const uint8_t seven = 7;
  platform::WriteReal({0xA000, 0x20}, std::span(&seven, 1));
  // The byte must appear in bank 1 and leave the same offset of bank 0 at zero. A write that
  // followed window A would do the reverse.
  EXPECT_EQ(memory_[Bank + 0x20], 7);
  EXPECT_EQ(memory_[0x20], 0);
  EXPECT_TRUE(platform::RealView({0xA000, 0}, 1).empty()) << "no one view is right for both directions";

  // Moving A too makes them one bank again, and one view serves both.
  ASSERT_EQ(platform::VbeSetWindow(0, 1), VbeSuccess);
  // The mark of bank 1 now comes back, and reads and writes share one bank, which is what makes a
  // direct view possible again.
  EXPECT_EQ(ReadAt(0x10), 0xB1);
  const auto view = platform::RealView({0xA000, 0}, Bank);
  ASSERT_EQ(view.size(), Bank);
  // Comparing the pointers proves that the view is the video memory itself. A copy with equal
  // bytes would lose what a caller writes to it.
  EXPECT_EQ(view.data(), memory_.data() + Bank);
}

// Both ends real-mode addresses, as the driver's handle 0 takes them.
platform::XmsResult MoveReal(platform::FarAddress from, platform::FarAddress to) {
  // With handle 0 the driver takes the offset field as a packed segment and offset. The length is
  // 2 because the XMS move works on even byte counts, so the byte after the one tested travels
  // along.
  return rvtest::XmsMoveRequest(platform::XmsGetEntry(), 2, 0, from.Packed(), 0, to.Packed());
}

TEST_F(SplitWindows, DriverMovesReadAndWriteThroughTheirOwnWindows) {
  // The reverse of the test above: here the read window moves and the write window stays, so both
  // directions are seen to depend on their own window.
  ASSERT_EQ(platform::VbeSetWindow(0, 1), VbeSuccess);  // A reads bank 1, B writes bank 0
  platform::ConventionalBuffer buffer(16);
  ASSERT_FALSE(buffer.Empty());
  // Window to conventional memory reads A's bank; back again writes B's.
  ASSERT_EQ(MoveReal({0xA000, 0x10}, buffer.Address()).Ax, 1);
  // B1h is the mark of bank 1. A driver that read through window B would have fetched A0h.
  EXPECT_EQ(buffer.Bytes()[0], 0xB1);
  ASSERT_EQ(MoveReal(buffer.Address(), {0xA000, 0x30}).Ax, 1);
  EXPECT_EQ(memory_[0x30], 0xB1);
  // The same offset in bank 1 stays zero, so the move did not write through window A.
  EXPECT_EQ(memory_[Bank + 0x30], 0);
  // Window to window: a copy from bank 1 into bank 0.
  ASSERT_EQ(MoveReal({0xA000, 0x10}, {0xA000, 0x40}).Ax, 1);
  // Source and target share segment A000h yet lie in different banks. Resolving both through one
  // window would either copy A0h or leave this byte of bank 0 at zero.
  EXPECT_EQ(memory_[0x40], 0xB1);
}

TEST(SingleWindow, WindowBIsRefusedAndChangesNothing) {
  rvtest::BootFresh("card2mb");
  ASSERT_EQ(platform::VbeSetMode(0x101), VbeSuccess);
  ASSERT_EQ(platform::VbeSetWindow(0, 2), VbeSuccess);
  // Position 5 lies well inside 2 MB, so the refusal is about the window and not about the
  // position.
  EXPECT_EQ(platform::VbeSetWindow(1, 5), VbeFailed);
  // 99 is a value no call here would return. It must survive the refused query, which may not
  // write its result.
  uint16_t position = 99;
  EXPECT_EQ(platform::VbeGetWindow(1, position), VbeFailed);
  EXPECT_EQ(position, 99);
  EXPECT_EQ(platform::VbeGetWindow(0, position), VbeSuccess);
  EXPECT_EQ(position, 2);
  // Window A does both: one view, at bank 2.
  const auto view = platform::RealView({0xA000, 0}, Bank);
  ASSERT_EQ(view.size(), Bank);
  EXPECT_EQ(view.data(), machine::VideoMemory().data() + 2 * Bank);
  // Valid positions run from 0 to 31; 31 x 64 KB is the last start inside the memory.
  EXPECT_EQ(platform::VbeSetWindow(0, 32), VbeFailed) << "32 x 64 KB is the end of 2 MB";
}

// --- The card's own modes -------------------------------------------------------

TEST(PlanarModes, AreSetAndKeepTheirPlaneGeometryButShowBlack) {
  rvtest::BootFresh("card2mb");
  ASSERT_EQ(platform::VbeSetMode(0x102), VbeSuccess);  // 800x600x4
  uint16_t mode = 0;
  platform::VbeGetMode(mode);
  EXPECT_EQ(mode, 0x102);
  uint16_t bytes = 0, pixels = 0, lines = 0;
  ASSERT_EQ(platform::VbeGetScanLineLength(bytes, pixels, lines), VbeSuccess);
  EXPECT_EQ(bytes, 100);
  EXPECT_EQ(pixels, 800);
  // 524288 / 100 = 5242 whole lines; the remainder is dropped.
  EXPECT_EQ(lines, 512 * 1024 / 100) << "lines of one plane: 2 MB shared by four";
  // The request is in pixels: 1024 / 8 = 128 bytes per plane line, and 524288 / 128 = 4096 lines.
  ASSERT_EQ(platform::VbeSetScanLineLength(1024, bytes, pixels, lines), VbeSuccess);
  EXPECT_EQ(bytes, 128);
  EXPECT_EQ(lines, 4096);
  EXPECT_EQ(platform::VbeSetScanLineLength(8192, bytes, pixels, lines), VbeFailed) << "1024 x 600 > 512 KB";
  // This relies on the refused length above leaving 128 bytes per line in force: 4095 x 128 + 2 =
  // 524162 is still inside the plane, while 4096 x 128 is exactly its end.
  EXPECT_EQ(platform::VbeSetDisplayStart(16, 4095), VbeSuccess) << "byte 2 of line 4095";
  EXPECT_EQ(platform::VbeSetDisplayStart(0, 4096), VbeFailed) << "past one plane's memory";

  auto memory = machine::VideoMemory();
  // No byte is left at zero, so the black picture below cannot come from cleared memory. The
  // picture still has the mode's size.
  std::fill(memory.begin(), memory.end(), uint8_t{0xFF});
  const machine::Picture picture = machine::CaptureDisplay();
  ASSERT_EQ(picture.Width, 800);
  ASSERT_EQ(picture.Height, 600);
  EXPECT_TRUE(std::all_of(picture.Rgb.begin(), picture.Rgb.end(), [](uint8_t c) { return c == 0; }));
}

TEST(LinearAttribute, ALinearSetIsStillRefused) {
  rvtest::BootFresh("card2mb");
  // 4101h is mode 101h with bit 14, the request for the linear buffer. The card announces such a
  // buffer in its mode attributes, yet the set fails and the machine stays in the text mode it
  // started in.
  EXPECT_EQ(platform::VbeSetMode(0x4101), VbeFailed);
  EXPECT_TRUE(machine::TextModeActive());
}

}  // namespace
