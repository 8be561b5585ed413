// Pixel addressing, bank selection, pixel formats and runs across banks.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "machine/devices.h"
#include "platform/ems_driver.h"
#include "platform/realmode.h"
#include "tests/video/video_core_support.h"
#include "video/framebuffer.h"
#include "video/pixel_engine.h"
#include "video/screen_state.h"
#include "video/shapes.h"
#include "video/sprites.h"

namespace {

using machine::Request;

constexpr int16_t Mode640x480x8 = 0x101;

uint8_t VideoByte(uint32_t linear) { return machine::VideoMemory()[linear]; }
uint32_t Linear(int x, int y) { return static_cast<uint32_t>(y) * Screen.BytesPerLine + (uint32_t(x) << Screen.PixelShift); }

// Window A and B moves since the log was started.
size_t WindowCalls() { return rvtest::LoggedOf(Request::VbeSetWindow).size(); }

class Pixels : public rvtest::MachineTest {
 protected:
  void SetMode(int16_t format, int16_t mode) {
    SetPixelFormat(format);
    SetVideoMode(mode);
  }
  void SetUp() override {
    MachineTest::SetUp();
    SetMode(0, Mode640x480x8);
  }
};

TEST_F(Pixels, AddressCarriesTheRowProductIntoTheBank) {
  const PixelAddress last = AddressOf(255, 102);
  const PixelAddress first = AddressOf(256, 102);
  EXPECT_EQ(last.Bank, 0);
  EXPECT_EQ(last.Offset, 0xFFFF);
  EXPECT_EQ(first.Bank, 1);
  EXPECT_EQ(first.Offset, 0);

  PutPixel(255, 102, 11);
  PutPixel(256, 102, 12);
  EXPECT_EQ(VideoByte(65535), 11);
  EXPECT_EQ(VideoByte(65536), 12);
  EXPECT_EQ(GetPixel(255, 102), 11);
  EXPECT_EQ(GetPixel(256, 102), 12);
}

TEST_F(Pixels, PageOffsetsShiftTheAddress) {
  SetDrawPage(1);
  const PixelAddress at = AddressOf(3, 2);
  EXPECT_EQ(uint32_t{at.Bank} << 16 | at.Offset, (480u + 2u) * 640u + 3u);
}

TEST_F(Pixels, OutsideTheTargetNothingIsWrittenAndReadsGiveMinusOne) {
  rvtest::StartRequestLog();
  for (const auto [x, y] : {std::pair<int16_t, int16_t>{-1, 5}, {640, 5}, {5, -1}, {5, 480}}) {
    PutPixel(x, y, 7);
    EXPECT_EQ(GetPixel(x, y), -1) << x << "," << y;
  }
  EXPECT_TRUE(machine::RequestLog().empty());
  EXPECT_EQ(VideoByte(Linear(639, 4)), 0);
}

// The clip and the screen are inclusive at every edge: a point on the last
// column or row is drawn, one just past it is not.
TEST_F(Pixels, PointsOnTheEdgesOfTheClipAndTheScreenAreDrawn) {
  struct Case {
    ClipRectangle Clip;
    int16_t X, Y;
    bool Drawn;
  };
  const ClipRectangle box{10, 20, 30, 40}, onePixel{3, 2, 3, 2}, whole{};
  const Case cases[] = {
      {box, 10, 20, true},  {box, 30, 40, true},   {box, 30, 20, true},    {box, 10, 40, true},
      {box, 9, 30, false},  {box, 31, 30, false},  {box, 20, 19, false},   {box, 20, 41, false},
      {onePixel, 3, 2, true}, {onePixel, 4, 2, false}, {onePixel, 3, 3, false},
      {whole, 639, 479, true}, {whole, 639, 0, true}, {whole, 0, 479, true},
  };
  for (const Case& c : cases) {
    SetClipRectangle(c.Clip.Left, c.Clip.Top, c.Clip.Right, c.Clip.Bottom);
    PutPixel(c.X, c.Y, 9);
    EXPECT_EQ(VideoByte(Linear(c.X, c.Y)), c.Drawn ? 9 : 0) << c.X << "," << c.Y << " in clip right " << c.Clip.Right;
    PutPixel(c.X, c.Y, 0);
    ClearClipRectangle();
  }
}

TEST_F(Pixels, WindowMovesOnlyWhenTheBankChanges) {
  PutPixel(0, 0, 1);
  rvtest::StartRequestLog();
  PutPixel(1, 0, 1);
  PutPixel(2, 0, 1);
  EXPECT_EQ(WindowCalls(), 0u) << "window already at bank 0";

  PutPixel(0, 200, 1);  // bank 1
  PutPixel(1, 200, 1);
  const auto moves = rvtest::LoggedOf(Request::VbeSetWindow);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].A, 0u);
  EXPECT_EQ(moves[1].A, 1u);
  EXPECT_EQ(moves[0].B, 1u);
  EXPECT_EQ(moves[1].B, 1u);
}

TEST(PixelsGranularity, BankThreeIsWindowPosition48At4Kb) {
  rvtest::BootFresh("gran4k");
  SetPixelFormat(0);
  SetVideoMode(Mode640x480x8);
  rvtest::StartRequestLog();
  SelectBank(3);
  const auto moves = rvtest::LoggedOf(Request::VbeSetWindow);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].B, 48u);
  EXPECT_EQ(moves[1].B, 48u);

  PutPixel(0, 400, 5);  // 256000: bank 3
  EXPECT_EQ(VideoByte(256000), 5);
}

// Bank 16 is window position 256: after bank 1 (position 16, the bank
// number unshifted) or bank 0 (256 cut to 8 bits) it is selected again
// rather than taken for the bank already shown.
TEST(PixelsGranularity, BankSixteenIsDrawnInItsOwnBank) {
  for (const int16_t before : {int16_t{52}, int16_t{0}}) {  // row 52 is in bank 1, row 0 in bank 0
    rvtest::BootFresh("gran4k");
    SetPixelFormat(0);
    SetVideoMode(0x107);  // 1280 x 1024 x 8: 20 banks
    PutPixel(0, before, 3);
    rvtest::StartRequestLog();
    PutPixel(256, 819, 5);  // 1048576: bank 16
    const auto moves = rvtest::LoggedOf(Request::VbeSetWindow);
    ASSERT_EQ(moves.size(), 2u) << "after row " << before;
    EXPECT_EQ(moves[0].B, 256u);
    EXPECT_EQ(VideoByte(0x100000), 5);
    EXPECT_EQ(VideoByte(0x10000 + 256), 0) << "drawn in bank 1";
    EXPECT_EQ(VideoByte(256), 0) << "drawn in bank 0";
  }
}

// Line 102 from x = 250 to 260 crosses from bank 0 into bank 1.
class PixelsAcrossBanks : public Pixels {
 protected:
  static constexpr uint32_t Count = 11;
  void SetUp() override {
    Pixels::SetUp();
    PutPixel(249, 102, 0xEE);  // canaries on both sides
    PutPixel(261, 102, 0xEE);
    SelectBank(0);
    rvtest::StartRequestLog();
  }
  void ExpectOneBankChange() {
    const auto moves = rvtest::LoggedOf(Request::VbeSetWindow);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].B, 1u);
    EXPECT_EQ(VideoByte(Linear(249, 102)), 0xEE);
    EXPECT_EQ(VideoByte(Linear(261, 102)), 0xEE);
  }
};

TEST_F(PixelsAcrossBanks, CopyRun) {
  std::array<uint8_t, Count> row{};
  std::iota(row.begin(), row.end(), uint8_t{1});
  CopyKeyedRun(AddressOf(250, 102), row.data(), Count, -1);
  ExpectOneBankChange();
  for (uint32_t i = 0; i < Count; ++i) EXPECT_EQ(VideoByte(Linear(250 + int(i), 102)), row[i]) << i;
}

TEST_F(PixelsAcrossBanks, FillRun) {
  FillRun(AddressOf(250, 102), Count, FillValue(0x42));
  ExpectOneBankChange();
  for (int x = 250; x <= 260; ++x) EXPECT_EQ(VideoByte(Linear(x, 102)), 0x42) << x;
}

TEST_F(PixelsAcrossBanks, KeyedCopyRunSkipsTheKey) {
  const std::array<uint8_t, Count> row{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
  FillRun(AddressOf(250, 102), Count, FillValue(9));
  CopyKeyedRun(AddressOf(250, 102), row.data(), Count, 0);
  for (uint32_t i = 0; i < Count; ++i) {
    EXPECT_EQ(VideoByte(Linear(250 + int(i), 102)), row[i] == 0 ? 9 : row[i]) << i;
  }
}

TEST_F(PixelsAcrossBanks, ReadRunGivesBackWhatWasWritten) {
  for (int x = 249; x <= 261; ++x) PutPixel(static_cast<int16_t>(x), 102, x & 0xFF);
  std::array<uint8_t, Count> row{};
  ReadRun(AddressOf(250, 102), row.data(), Count);
  for (uint32_t i = 0; i < Count; ++i) EXPECT_EQ(row[i], (250 + i) & 0xFF) << i;
}

TEST_F(Pixels, RunInsideOneBankIsOneHostBlockEvenWhenLong) {
  // The whole of bank 0: 65536 bytes from offset 0, no window move.
  SelectBank(0);
  rvtest::StartRequestLog();
  FillRun({0, 0}, 0x10000, FillValue(3));
  EXPECT_EQ(WindowCalls(), 0u);
  EXPECT_EQ(VideoByte(0), 3);
  EXPECT_EQ(VideoByte(65535), 3);
  EXPECT_EQ(VideoByte(65536), 0);
}

TEST_F(Pixels, AdvanceAddressStepsTheBankWhenTheOffsetWraps) {
  PixelAddress at{2, 0xFFF0};
  AdvanceAddress(at, 0x10);
  EXPECT_EQ(at.Bank, 3);
  EXPECT_EQ(at.Offset, 0);
  AdvanceAddress(at, 0x2FFFF);
  EXPECT_EQ(at.Bank, 5);
  EXPECT_EQ(at.Offset, 0xFFFF);
}

struct FormatCase {
  int16_t Format;
  int16_t Mode;
  int32_t Colour;
  uint32_t Stored;
  int32_t ReadBack;
};

TEST_F(Pixels, PixelFormatsPackAndUnpack) {
  const FormatCase cases[] = {
      {0, 0x101, 0x1234, 0x34, 0x34},
      {2, 0x111, 0x001F3F1F, 0xFFFF, 0x001F3F1F},
      {2, 0x111, 0x00010203, 0x0843, 0x00010203},
      {1, 0x110, 0x001F3F1F, 0x7FFF, 0x001F1F1F},
      {1, 0x110, 0x003F0000, 0xFC00, 0x003F0000},  // R's bit 5 lands in bit 15
      {3, 0x112, 0x00ABCDEF, 0x00ABCDEF, 0x00ABCDEF},
      {3, 0x112, -1, 0xFFFFFFFF, -1},
  };
  for (const FormatCase& c : cases) {
    SetMode(c.Format, c.Mode);
    PutPixel(7, 3, c.Colour);
    uint32_t stored = 0;
    for (int b = Screen.BytesPerPixel - 1; b >= 0; --b) stored = stored << 8 | VideoByte(Linear(7, 3) + uint32_t(b));
    EXPECT_EQ(stored, c.Stored) << std::hex << "mode " << c.Mode << " colour " << c.Colour;
    EXPECT_EQ(GetPixel(7, 3), c.ReadBack) << std::hex << "mode " << c.Mode << " colour " << c.Colour;
  }
}

TEST_F(Pixels, FillValueRepeatsTheStoredPixel) {
  EXPECT_EQ(FillValue(0x1234), 0x34343434u);
  SetMode(2, 0x111);
  EXPECT_EQ(FillValue(0x001F3F1F), 0xFFFFFFFFu);
  EXPECT_EQ(FillValue(0x00010203), 0x08430843u);
  SetMode(3, 0x112);
  EXPECT_EQ(FillValue(0x00ABCDEF), 0x00ABCDEFu);
}

TEST_F(Pixels, SixteenBitRunsAcrossABankAndTheKeyInStoredForm) {
  SetMode(2, 0x111);  // 1280 bytes per line: line 51 crosses at x = 128
  const std::array<uint16_t, 4> row{0x1111, 0xF800, 0x2222, 0x3333};
  const PixelAddress at = AddressOf(126, 51);
  ASSERT_EQ(at.Bank, 0);
  CopyKeyedRun(at, reinterpret_cast<const uint8_t*>(row.data()), 4, 0xF800);
  EXPECT_EQ(GetPixel(126, 51), UnpackPixel(0x1111));
  EXPECT_EQ(GetPixel(127, 51), 0) << "key pixel skipped";
  EXPECT_EQ(GetPixel(128, 51), UnpackPixel(0x2222));
  EXPECT_EQ(GetPixel(129, 51), UnpackPixel(0x3333));
}

class PixelsOnEms : public Pixels {
 protected:
  uint16_t handle_ = 0;
  void SetUp() override {
    Pixels::SetUp();
    ASSERT_EQ(platform::EmsAllocatePages(5, handle_), platform::EmsStatus::Ok);  // 320 x 240 bytes
    SetEmsTarget(static_cast<int16_t>(handle_), 320, 240);
  }
};

TEST_F(PixelsOnEms, SurfacePixelsGoThroughTheMappedBank) {
  EXPECT_EQ(Screen.DrawSegment, Screen.EmsFrameSegment);
  EXPECT_EQ(Screen.BytesPerLine, 320);
  const PixelAddress at = AddressOf(0, 205);
  EXPECT_EQ(at.Bank, 1);
  EXPECT_EQ(at.Offset, 0x0040);

  rvtest::StartRequestLog();
  PutPixel(0, 205, 77);
  PutPixel(1, 205, 78);
  const auto maps = rvtest::LoggedOf(Request::EmsMapPage);
  // Pages 5..7 lie past the 5-page allocation: page 5 is refused and
  // unmapped, and the refusal bounds the allocation, so 6 and 7 are only unmapped.
  const std::vector<uint32_t> expected{0u << 16 | 4, 1u << 16 | 5, 1u << 16 | 0xFFFF, 2u << 16 | 0xFFFF,
                                       3u << 16 | 0xFFFF};
  ASSERT_EQ(maps.size(), expected.size()) << "one bank mapped once";
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(maps[i].A, expected[i]);
    EXPECT_EQ(maps[i].B, handle_);
  }
  EXPECT_TRUE(rvtest::LoggedOf(Request::VbeSetWindow).empty());
  EXPECT_EQ(GetPixel(0, 205), 77);

  // Logical page 4 holds the surface's bytes 65536..81919.
  ASSERT_EQ(platform::EmsMapHandlePage(0, 4, handle_), platform::EmsStatus::Ok);
  uint8_t byte = 0;
  platform::ReadReal({Screen.DrawSegment, 0x0040}, {&byte, 1});
  EXPECT_EQ(byte, 77);
}

TEST_F(PixelsOnEms, OutsideTheSurfaceNothingIsDrawnAndDrawPageRestoresTheScreen) {
  rvtest::StartRequestLog();
  PutPixel(0, 240, 5);
  PutPixel(320, 0, 5);
  EXPECT_TRUE(machine::RequestLog().empty());

  SetDrawPage(0);
  EXPECT_EQ(Screen.DrawSegment, ScreenSegment);
  EXPECT_EQ(Screen.Width, 640);
  EXPECT_EQ(Screen.Height, 480);
  EXPECT_EQ(Screen.BytesPerLine, 640);
}

TEST_F(PixelsOnEms, BanksPastTheAllocationAreDroppedNotDrawnIntoAnotherHandle) {
  uint16_t other = 0;
  ASSERT_EQ(platform::EmsAllocatePages(4, other), platform::EmsStatus::Ok);
  SetEmsTarget(static_cast<int16_t>(other), 320, 200);
  PutPixel(64, 95, 9);  // maps the other handle's pages 0..3
  // A surface declared larger than its 5 pages: bank 2 (pages 8..11) is refused.
  // (256, 504) is at 2 x 65536 + 30464, the offset (64, 95) has in bank 0.
  SetEmsTarget(static_cast<int16_t>(handle_), 320, 600);
  PutPixel(256, 504, 7);
  SetEmsTarget(static_cast<int16_t>(other), 320, 200);
  EXPECT_EQ(GetPixel(64, 95), 9);
}

// The whole 65535 x 65535 surface of a handle that was never allocated: the
// first refusal shows there is no memory, and every later bank is dropped
// without a request instead of being tried page by page and pixel by pixel.
TEST_F(PixelsOnEms, SurfaceWithoutMemoryCostsOneRefusal) {
  SetEmsTarget(77, -1, -1);
  rvtest::StartRequestLog();
  ClearScreen(3);
  FillBox(0, 0, 32767, 32767, 4);
  DrawHLine(static_cast<int16_t>(60000), 0, 32767, 5);
  const auto maps = rvtest::LoggedOf(Request::EmsMapPage);
  ASSERT_EQ(maps.size(), 5u) << "one refused map, then the four pages emptied once";
  EXPECT_EQ(maps[0].A, 0u << 16 | 0);
}

// A surface larger than its 5 pages: the allocation's bytes are all drawn,
// the rest is dropped after the one refusal that bounds it.
TEST_F(PixelsOnEms, SurfaceLargerThanItsAllocationIsDrawnUpToItsEnd) {
  SetEmsTarget(static_cast<int16_t>(handle_), 1000, 30000);
  rvtest::StartRequestLog();
  ClearScreen(6);
  // Bank 0, bank 1 (page 4, page 5 refused, 5..7 emptied), then the frame
  // emptied once for all the banks after.
  EXPECT_EQ(rvtest::LoggedOf(Request::EmsMapPage).size(), 13u);
  // Byte 81919, the last of page 4, is (919, 81).
  EXPECT_EQ(GetPixel(919, 81), 6);
  EXPECT_EQ(GetPixel(0, 0), 6);
}

// Lines of 64 KB or more wrap the 16-bit BytesPerLine (to 0 at exactly
// 64 KB, where sprites divided by it), and a line of 0 bytes is no line:
// such a surface is refused and the target stays the screen. The widest
// line that fits is taken.
TEST_F(Pixels, EmsSurfaceWhoseLineDoesNotFitSixteenBitsIsRefused) {
  struct Case {
    int16_t Format, Mode, Width;
    bool Taken;
    uint16_t BytesPerLine;
  };
  const Case cases[] = {
      {3, 0x112, 16384, false, 0}, {3, 0x112, 16383, true, 65532}, {2, 0x111, -32768, false, 0},
      {2, 0x111, 32767, true, 65534}, {0, 0x101, 0, false, 0},     {0, 0x101, -1, true, 65535},
      {2, 0x111, -1, false, 0},
  };
  uint16_t surface = 0;
  ASSERT_EQ(platform::EmsAllocatePages(4, surface), platform::EmsStatus::Ok);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    SetMode(c.Format, c.Mode);
    const uint16_t screenLine = Screen.BytesPerLine;
    SetEmsTarget(static_cast<int16_t>(surface), c.Width, 10);
    EXPECT_EQ(Screen.DrawSegment != ScreenSegment, c.Taken);
    EXPECT_EQ(Screen.BytesPerLine, c.Taken ? c.BytesPerLine : screenLine);
    std::vector<uint8_t> sprite(4 + 16 * 4, 0);
    GetSprite(0, 0, 3, 3, sprite);
    PutSprite(0, 0, sprite);
    PutSprite(0, 0, sprite);
  }
}

TEST(PixelsEmsMissing, FailedPageFrameQueryChangesNothing) {
  rvtest::BootProfileText("vesa 2.0\nems 0\nmode 101 640 480 8\n");
  SetPixelFormat(0);
  SetVideoMode(0x101);
  SetEmsTarget(1, 320, 240);
  EXPECT_EQ(Screen.DrawSegment, ScreenSegment);
  EXPECT_EQ(Screen.Width, 640);
}

}  // namespace
