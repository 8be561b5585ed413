// Bad requests to the emulated machine and the video core, one table: each
// is refused or clipped, and canaries in video memory, an EMS handle, an XMS
// block and conventional memory show that nothing was written outside.
#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <vector>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "machine/devices.h"
#include "platform/ems_driver.h"
#include "platform/realmode.h"
#include "platform/video_bios.h"
#include "platform/xms_driver.h"
#include "tests/support/machine_test.h"
#include "video/screen_state.h"
#include "video/sprites.h"
#include "tests/support/xms_move.h"

namespace {

using platform::EmsStatus;
using platform::FarAddress;
using platform::XmsError;

constexpr uint8_t ConventionalCanary = 0xEE;
constexpr uint8_t XmsCanary = 0x5A;
// One kilobyte, the whole of the block that XmsAllocate(1) returns, so a write anywhere in it
// shows.
constexpr uint32_t XmsCanaryBytes = 1024;
constexpr uint16_t TargetOffset = 64;  // where a case may write in the conventional buffer
// The part of the conventional buffer that is compared after each case; the buffer itself is
// larger, because SetUp also stages the XMS pattern in it.
constexpr uint16_t ConventionalBytes = 256;
constexpr uint16_t EmsCanaryPages = 4;

// Pages 0 to 3 read C0h to C3h. As the values differ, a page mapped in another's place is noticed
// as well as an overwritten one.
uint8_t EmsMarker(uint32_t physicalPage) { return static_cast<uint8_t>(0xC0 + physicalPage); }

// Keeps a known pattern in each kind of memory a request could damage. SetUp writes the EMS and
// XMS patterns once, ResetConventional renews the conventional one before each case, and
// ExpectCanariesIntact checks them all afterwards. Video memory has no fixed pattern to match; it
// is compared with a copy taken just before the request.
class BadRequests : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    int16_t depth = 8;
    SetMode640x480(depth);
    entry_ = platform::XmsGetEntry();
    FillEmsCanary();
    xmsCanary_ = XmsAllocate(1);
    std::vector<uint8_t> pattern(XmsCanaryBytes, XmsCanary);
    // The pattern has to pass through conventional memory, since the test fills the XMS block by a
    // driver move. ResetConventional later overwrites this copy.
    std::copy(pattern.begin(), pattern.end(), conventional_.Bytes().begin());
    ASSERT_EQ(XmsMove(XmsCanaryBytes, 0, conventional_.Address().Packed(), xmsCanary_, 0).Ax, 1);
    // Something to find in video memory besides zeros.
    std::iota(machine::VideoMemory().begin(), machine::VideoMemory().begin() + 4096, uint8_t{1});
  }

  // Four pages, each marked with its own byte and mapped at its own physical page.
  void FillEmsCanary() {
    ASSERT_EQ(platform::EmsAllocatePages(EmsCanaryPages, emsCanary_), EmsStatus::Ok);
    for (uint8_t page = 0; page < EmsCanaryPages; ++page) {
      // The physical page comes first, then the logical page. The mapping must precede the writes
      // below, which reach the handle only through the frame.
      ASSERT_EQ(platform::EmsMapHandlePage(page, page, emsCanary_), EmsStatus::Ok);
      for (uint32_t i = 0; i < platform::EmsPageBytes; ++i)
        machine::EmsFrameWrite(page * platform::EmsPageBytes + i, EmsMarker(page));
    }
  }

  uint16_t XmsAllocate(uint32_t kilobytes) { return platform::XmsAllocateAny(entry_, kilobytes).Dx; }

  // Handle 0 stands for conventional memory, and its offset is then a packed segment and offset,
  // as Target() returns, instead of a position in a block.
  platform::XmsResult XmsMove(uint32_t length, uint16_t from, uint32_t fromOffset, uint16_t to, uint32_t toOffset) {
    return rvtest::XmsMoveRequest(entry_, length, from, fromOffset, to, toOffset);
  }

  // The packed real address of the byte of the conventional buffer where a
  // case may write.
  uint32_t Target() const {
    return FarAddress{conventional_.Address().Segment, TargetOffset}.Packed();
  }

  void ResetConventional() { std::fill(conventional_.Bytes().begin(), conventional_.Bytes().end(), ConventionalCanary); }

  // Everything outside the bytes a case was allowed to write is as it was.
  void ExpectCanariesIntact(const std::vector<uint8_t>& videoBefore, uint32_t allowedWrite) {
    // Compares all of video memory, so a sprite or row case passes only if nothing at all was
    // drawn.
    EXPECT_TRUE(std::equal(videoBefore.begin(), videoBefore.end(), machine::VideoMemory().begin()))
        << "video memory changed";
    const std::span<uint8_t> bytes = conventional_.Bytes().first(ConventionalBytes);
    for (uint32_t i = 0; i < bytes.size(); ++i) {
      // Skips just the bytes the case may write. With an allowance of 3 these are 64 to 66, and
      // byte 67 is checked again.
      if (i >= TargetOffset && i < TargetOffset + allowedWrite) continue;
      ASSERT_EQ(bytes[i], ConventionalCanary) << "conventional byte " << i;
    }
    for (uint32_t physical = 0; physical < EmsCanaryPages; ++physical) {
      const uint32_t first = physical * platform::EmsPageBytes;
      // Reads through the frame without mapping anything first, so it also proves that the refused
      // map requests left all four mappings alone. The first and last byte of a page are where a
      // run over from a neighbour would land.
      ASSERT_EQ(machine::EmsFrameRead(first), EmsMarker(physical)) << "EMS physical page " << physical;
      ASSERT_EQ(machine::EmsFrameRead(first + platform::EmsPageBytes - 1), EmsMarker(physical));
    }
    std::vector<uint8_t> block(XmsCanaryBytes);
    // A buffer of its own, so that reading the block back does not write into the conventional
    // bytes under test.
    platform::ConventionalBuffer readBack(XmsCanaryBytes);
    ASSERT_EQ(XmsMove(XmsCanaryBytes, xmsCanary_, 0, 0, readBack.Address().Packed()).Ax, 1);
    EXPECT_TRUE(std::all_of(readBack.Bytes().begin(), readBack.Bytes().end(), [](uint8_t b) { return b == XmsCanary; }))
        << "XMS canary block changed";
  }

  FarAddress entry_;
  uint16_t emsCanary_ = 0;
  uint16_t xmsCanary_ = 0;
  // Must hold XmsCanaryBytes, because SetUp copies the whole XMS pattern into it before moving it
  // up.
  platform::ConventionalBuffer conventional_{XmsCanaryBytes};
};

// One row of the table. An AllowedWrite of 0 means the target bytes too must keep their canary.
struct Case {
  const char* What;
  std::function<void()> Request;  // makes the request and checks its answer
  uint32_t AllowedWrite = 0;      // bytes at the conventional target it may write
};

// Gives a handle number the driver really issued but no longer owns, unlike a number made up by
// the test. It needs one page free beside the four canary pages.
uint16_t FreedEmsHandle() {
  uint16_t handle = 0;
  platform::EmsAllocatePages(1, handle);
  platform::EmsDeallocatePages(handle);
  return handle;
}

TEST_F(BadRequests, AreRefusedOrClippedAndWriteNothingOutside) {
  // The XMS counterpart of FreedEmsHandle. It is called inside the requests, so each case
  // allocates and frees its own block just before using the handle.
  const auto stale = [this] {
    const uint16_t handle = XmsAllocate(1);
    platform::XmsFreeBlock(entry_, handle);
    return handle;
  };
  std::array<uint8_t, 256> shortSprite{};  // a 10 x 10 header with half the pixels
  // The header is two words, low byte first, holding width and height less one: 9 stands for 10. A
  // full sprite takes 4 + 100 bytes, and the case below passes 54, the header and 50 pixels.
  shortSprite[0] = 9;
  shortSprite[2] = 9;

  const std::vector<Case> cases = {
      // Expanded memory.
      {"EMS map of a handle never given", [] { EXPECT_EQ(platform::EmsMapHandlePage(1, 0, 0x1234), EmsStatus::InvalidHandle); }},
      {"EMS map of a freed handle", [] { EXPECT_EQ(platform::EmsMapHandlePage(1, 0, FreedEmsHandle()), EmsStatus::InvalidHandle); }},
      {"EMS map of a page past the allocation",
       [this] { EXPECT_EQ(platform::EmsMapHandlePage(1, EmsCanaryPages, emsCanary_), EmsStatus::LogicalPageOutOfRange); }},
      {"EMS map into physical page 4", [this] { EXPECT_EQ(platform::EmsMapHandlePage(4, 0, emsCanary_), EmsStatus::PhysicalPageOutOfRange); }},
      {"EMS free of a freed handle", [] { EXPECT_EQ(platform::EmsDeallocatePages(FreedEmsHandle()), EmsStatus::InvalidHandle); }},
      {"EMS save under a freed handle", [] { EXPECT_EQ(platform::EmsSavePageMap(FreedEmsHandle()), EmsStatus::InvalidHandle); }},
      {"EMS restore with no saved map", [this] { EXPECT_EQ(platform::EmsRestorePageMap(emsCanary_), EmsStatus::NoSavedMap); }},
      {"EMS allocation of more than is free",
       [] {
         // A value set beforehand shows that a refused allocation leaves the caller's handle
         // variable alone.
         uint16_t handle = 0x7777;
         EXPECT_EQ(platform::EmsAllocatePages(0xFFFF, handle), EmsStatus::MoreThanTotalPages);
         EXPECT_EQ(handle, 0x7777);
       }},
      // Extended memory.
      {"XMS move from a freed handle",
       [&] { EXPECT_EQ(XmsMove(2, stale(), 0, 0, Target()).Error, XmsError::InvalidSourceHandle); }},
      {"XMS move into a freed handle",
       [&] { EXPECT_EQ(XmsMove(2, 0, Target(), stale(), 0).Error, XmsError::InvalidDestHandle); }},
      {"XMS free of a freed handle", [&] { EXPECT_EQ(platform::XmsFreeBlock(entry_, stale()).Error, XmsError::InvalidHandle); }},
      {"XMS free of a handle between two", [this] { EXPECT_EQ(platform::XmsFreeBlock(entry_, xmsCanary_ + 1).Error, XmsError::InvalidHandle); }},
      {"XMS move running past the block's end",
       [this] { EXPECT_EQ(XmsMove(2, 0, Target(), xmsCanary_, XmsCanaryBytes - 1).Error, XmsError::InvalidLength); }},
      {"XMS move from past the block's end",
       [this] { EXPECT_EQ(XmsMove(4, xmsCanary_, XmsCanaryBytes + 1, 0, Target()).Error, XmsError::InvalidSourceOffset); }},
      {"XMS move with a length that wraps 32 bits",
       [this] { EXPECT_EQ(XmsMove(0xFFFFFFFE, xmsCanary_, 4, 0, Target()).Error, XmsError::InvalidLength); }},
      {"XMS move past the top of real memory",
       [this] { EXPECT_EQ(XmsMove(32, xmsCanary_, 0, 0, FarAddress{0xFFFF, 0xFFF0}.Packed()).Error, XmsError::InvalidLength); }},
      {"XMS odd-length move writes exactly its bytes",
       [this] {
         // Three bytes land at 64 to 66. A move rounded up to whole words would also change byte
         // 67, which lies outside the allowance.
         EXPECT_EQ(XmsMove(3, xmsCanary_, 0, 0, Target()).Ax, 1);
         // The last, odd byte must arrive; rounding the length down to 2 would leave the
         // conventional canary here.
         EXPECT_EQ(conventional_.Bytes()[TargetOffset + 2], XmsCanary);
       },
       3},
      {"XMS call beside the driver's entry",
       [this] {
         // Right segment, but two bytes past the entry point. The row allows no write, so a move
         // carried out despite the error would show at the target.
         const FarAddress wrong{entry_.Segment, static_cast<uint16_t>(entry_.Offset + 2)};
         platform::XmsMoveRecord record;
         record.Length = 2;
         record.SourceHandle = xmsCanary_;
         record.DestOffset = Target();
         EXPECT_EQ(platform::XmsMove(wrong, record).Error, XmsError::NotImplemented);
       }},
      // Display adapter.
      {"VESA mode number outside the table",
       [] {
         // A refused mode must leave the current one set, so the mode is read on both sides of the
         // two attempts.
         uint16_t before = 0, after = 0;
         platform::VbeGetMode(before);
         EXPECT_EQ(platform::VbeSetMode(0x1FF), platform::VbeFailed);
         EXPECT_EQ(platform::VbeSetMode(0x7FFF), platform::VbeFailed);
         platform::VbeGetMode(after);
         EXPECT_EQ(after, before);
       }},
      {"VESA mode information for an unknown mode",
       [] {
         std::array<uint8_t, 256> info;
         info.fill(0xAB);
         EXPECT_EQ(platform::VbeGetModeInfo(0x1FF, info), platform::VbeFailed);
         EXPECT_TRUE(std::all_of(info.begin(), info.end(), [](uint8_t b) { return b == 0xAB; }));
       }},
      {"BIOS mode number outside the table",
       [] {
         // No result of BiosSetMode is looked at; the unchanged mode number is what shows the
         // refusal.
         uint16_t before = 0, after = 0;
         platform::VbeGetMode(before);
         platform::BiosSetMode(0x55);
         platform::VbeGetMode(after);
         EXPECT_EQ(after, before);
       }},
      {"window position past video memory",
       [] {
         uint16_t before = 0, after = 0;
         platform::VbeGetWindow(0, before);
         EXPECT_EQ(platform::VbeSetWindow(0, 0xFFFF), platform::VbeFailed);
         // Here the position is fine and the window number is not: VBE numbers its windows 0 and
         // 1.
         EXPECT_EQ(platform::VbeSetWindow(2, 0), platform::VbeFailed);
         platform::VbeGetWindow(0, after);
         EXPECT_EQ(after, before);
       }},
      {"display start past video memory",
       [] {
         // Start at 1 so that the zeros expected below have to come from the driver, not from the
         // initial values.
         uint16_t x = 1, y = 1;
         EXPECT_EQ(platform::VbeSetDisplayStart(0, 0xFFFF), platform::VbeFailed);
         platform::VbeGetDisplayStart(x, y);
         EXPECT_EQ(x, 0);
         EXPECT_EQ(y, 0);
       }},
      {"pages and scroll offsets past video memory",
       [] {
         // These two calls return nothing that is checked. The case asks only that the display
         // start they lead to lies inside video memory, not which one it is.
         SetViewPage(200);
         SetScrollOffset(32767, 32767);
         uint16_t x = 0, y = 0;
         platform::VbeGetDisplayStart(x, y);
         // Widened to 64 bits before the multiplication, so a huge line number cannot wrap round
         // to a small address and pass.
         EXPECT_EQ(uint64_t{y} * Screen.BytesPerLine + x < machine::VideoMemory().size(), true);
       }},
      // Caller buffers.
      {"sprite buffer shorter than its header",
       [] {
         // One byte short of the four-byte header, so not even the size can be read from it or
         // written to it.
         std::vector<uint8_t> three(3, 9);
         PutSprite(0, 0, three);
         GetSprite(0, 0, 0, 0, three);
         EXPECT_EQ(three, std::vector<uint8_t>(3, 9));
       }},
      {"sprite pixels shorter than the header says", [&] { PutSprite(0, 0, std::span(shortSprite).first(54)); }},
      {"capture into storage too small for the rectangle",
       [] {
         // Corners 0 and 9 are both included, so the capture needs 4 + 100 bytes and these ten
         // words give 20. Not even the header may be stored.
         std::array<int16_t, 10> words;
         words.fill(-1);
         CaptureSprite(0, 0, 9, 9, words);
         EXPECT_TRUE(std::all_of(words.begin(), words.end(), [](int16_t w) { return w == -1; }));
       }},
      {"tile shown from storage of one word", [] { ShowSprite(0, 0, std::array<int16_t, 1>{0x0101}); }},
      {"row shorter than its span",
       [] {
         // Columns 0 to 9 are ten pixels and the row holds nine. The call is dropped whole:
         // neither the screen nor the row may take the nine that would fit.
         std::vector<uint8_t> row(9, 7);
         PutRow(0, 0, 9, row);
         GetRow(0, 9, 0, row);
         EXPECT_EQ(row, std::vector<uint8_t>(9, 7));
       }},
  };

  // The cases share one machine and run in table order, so a state one leaves behind, such as the
  // scroll offset, is met by those after it. A failed ASSERT in the canary check leaves only that
  // check, and the later cases still run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ResetConventional();
    // Copied out because VideoMemory() gives the live memory, which would always equal itself.
    const std::vector<uint8_t> videoBefore(machine::VideoMemory().begin(), machine::VideoMemory().end());
    c.Request();
    ExpectCanariesIntact(videoBefore, c.AllowedWrite);
  }
}

}  // namespace
