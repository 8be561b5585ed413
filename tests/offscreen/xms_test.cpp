/*
 * Tests the XMS layer from allocation and free-memory count to moves and the case with no driver.
 * The request log shows what was asked of the driver, and buffers filled with 0xCC show whether a
 * refused move wrote anything. Failure has no error code here: an allocation returns handle 0, and
 * calls given handle 0 do nothing.
 */
#include "offscreen/xms.h"

#include <algorithm>
#include <array>

#include "gfx/mode_select.h"
#include "offscreen/ems.h"
#include "imagefiles/font_file.h"
#include "offscreen/images.h"
#include "offscreen/offscreen_state.h"
#include "offscreen/table_block.h"
#include "offscreen_support.h"
#include "platform/realmode.h"

namespace {

using machine::Request;

class OffscreenXms : public rvtest::OffscreenTest {};

TEST_F(OffscreenXms, AllocationAsksForBytesOver1024PlusOneKilobytes) {
  struct Case {
    int32_t Bytes;
    uint32_t Kilobytes;
  };
  // An exact multiple still gets the extra kilobyte: 1024 / 1024 + 1 = 2. Zero bytes therefore ask
  // for 1 KB and get a real handle.
  for (const Case c : {Case{1, 1}, Case{1024, 2}, Case{65536, 65}, Case{0, 1}}) {
    rvtest::StartRequestLog();
    const uint16_t handle = XmsAlloc(c.Bytes);
    const auto asked = rvtest::LoggedOf(Request::XmsAllocate);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].A, c.Kilobytes) << c.Bytes << " bytes";
    EXPECT_NE(handle, 0);
    XmsFree(handle);
  }
}

TEST(OffscreenXmsFree, CountsWhole64KUnits) {
  struct Case {
    uint32_t FreeKB;
    int32_t Bytes;
  };
  // 1000 KB holds 15 whole units, 15 * 65536 = 983040, and the remaining 40 KB are not counted; 63
  // KB holds none.
  for (const Case c : {Case{1000, 983040}, Case{63, 0}, Case{64, 65536}}) {
    rvtest::BootMemory(4096, c.FreeKB);
    EXPECT_EQ(XmsFreeBytes(), c.Bytes) << c.FreeKB << " KB";
  }
}

TEST_F(OffscreenXms, StoreAndLoadMoveOddLengths) {
  const uint16_t handle = XmsAlloc(100);
  platform::ConventionalBuffer from(7), to(7);
  const std::array<uint8_t, 7> bytes{1, 2, 3, 4, 5, 6, 7};
  std::ranges::copy(bytes, from.Bytes().begin());
  XmsStore(handle, from.Address(), 7, 1000);
  XmsLoad(handle, to.Address(), 7, 1000);
  EXPECT_TRUE(std::ranges::equal(to.Bytes(), bytes));
}

TEST_F(OffscreenXms, MovesPastTheBlockMoveNothing) {
  const uint16_t handle = XmsAlloc(100);  // 1 KB
  platform::ConventionalBuffer buffer(16);
  std::ranges::fill(buffer.Bytes(), uint8_t{0xCC});
  // Bytes 1020 to 1035 run past the end at 1024. The move is refused as a whole, not cut to the
  // four bytes that fit.
  XmsLoad(handle, buffer.Address(), 16, 1020);
  EXPECT_TRUE(std::ranges::all_of(buffer.Bytes(), [](uint8_t b) { return b == 0xCC; }));
  XmsStore(handle, buffer.Address(), 16, 1020);
  // Only the last four bytes can be read back; a store cut short would have left 0xCC in them.
  XmsLoad(handle, buffer.Address(), 4, 1020);
  EXPECT_TRUE(std::ranges::all_of(buffer.Bytes().first(4), [](uint8_t b) { return b == 0; }))
      << "the refused store left the block as it was";
}

TEST_F(OffscreenXms, RefusedAllocationIsHandleZeroAndHandleZeroDoesNothing) {
  // The request is for 32769 KB, against 16384 KB in the machine.
  EXPECT_EQ(XmsAlloc(32 * 1024 * 1024), 0) << "more than the 16 MB there are";
  // Handle 0 would make a move between two conventional addresses: the
  // vectors at 0:0 must stay as they are.
  std::array<uint8_t, 64> vectors{};
  platform::ReadReal({0, 0}, vectors);
  platform::ConventionalBuffer buffer(64);
  std::ranges::fill(buffer.Bytes(), uint8_t{0xCC});
  rvtest::StartRequestLog();
  XmsStore(0, buffer.Address(), 64, 0);
  XmsLoad(0, buffer.Address(), 64, 0);
  XmsFree(0);
  EXPECT_EQ(machine::RequestCount(Request::XmsMove), 0u);
  EXPECT_EQ(machine::RequestCount(Request::XmsFreeBlock), 0u);
  std::array<uint8_t, 64> after{};
  platform::ReadReal({0, 0}, after);
  EXPECT_EQ(after, vectors);
}

TEST(OffscreenXmsAbsent, NoRequestReachesADriverThatIsNotThere) {
  rvtest::BootMemory(4096, 0);
  int16_t depth = 8;
  SetMode320x200(depth);
  // The log starts after the mode is set, so the counts at the end cover just the calls below.
  rvtest::StartRequestLog();
  EXPECT_EQ(XmsDetect(), 0);
  EXPECT_EQ(XmsAlloc(1000), 0);
  EXPECT_EQ(XmsFreeBytes(), 0);
  EnsureTableBlock();
  EXPECT_EQ(Offscreen.TableBlockHandle, 0);
  // EMS is still present, so this capture gets a valid handle and must manage without the table
  // block.
  CaptureEmsImage(0, 0, 9, 9, EmsAlloc(100));
  LoadFontFile(::testing::TempDir() + "rv_absent_xms_font");
  EXPECT_EQ(Offscreen.UserFontLoaded, 0) << "PrintText keeps the ROM font";
  for (const Request r : {Request::XmsAllocate, Request::XmsMove, Request::XmsFreeBlock, Request::XmsQueryFree,
                          Request::XmsGetEntry})
    EXPECT_EQ(machine::RequestCount(r), 0u) << static_cast<int>(r);
}

}  // namespace
