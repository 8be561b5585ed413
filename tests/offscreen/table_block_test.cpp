/*
 * Checks the block in extended memory that holds the image sizes and virtual-screen records. The
 * tests write through the Record functions, then read the raw bytes back with XmsLoad, so the
 * layout is checked apart from the Recorded lookups. Offscreen.TableBlockHandle ties the steps
 * together: EnsureTableBlock sets it, and RestoreTextMode gives the block back.
 */
#include "offscreen/table_block.h"

#include <array>

#include "offscreen/offscreen_state.h"
#include "gfx/mode_select.h"
#include "offscreen/xms.h"
#include "offscreen_support.h"

namespace {

using machine::Request;

class OffscreenTableBlock : public rvtest::OffscreenTest {
 protected:
  // `n` raw bytes of the block at `offset`.
  std::vector<uint8_t> BlockBytes(uint32_t offset, uint32_t n) {
    // The move needs a conventional address, so the bytes pass through this buffer and are copied
    // out before it goes.
    platform::ConventionalBuffer buffer(n);
    XmsLoad(Offscreen.TableBlockHandle, buffer.Address(), n, offset);
    return {buffer.Bytes().begin(), buffer.Bytes().end()};
  }
};

TEST_F(OffscreenTableBlock, IsAllocatedOnceWith65KB) {
  rvtest::StartRequestLog();
  EnsureTableBlock();
  const uint16_t handle = Offscreen.TableBlockHandle;
  EnsureTableBlock();
  const auto asked = rvtest::LoggedOf(Request::XmsAllocate);
  ASSERT_EQ(asked.size(), 1u);
  // 65536 / 1024 + 1, the sum XmsAlloc makes.
  EXPECT_EQ(asked[0].A, 65u);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(Offscreen.TableBlockHandle, handle);
}

TEST_F(OffscreenTableBlock, EntriesLieAtTheirOffsetsByLowByte) {
  EnsureTableBlock();
  RecordEmsImageSize(0x0103, {0x0105, 0x0207});
  RecordVirtualScreen(0x0102, 0x0A0B);
  RecordXmsImageSize(0x0B20, {0x0304, 0x0506});
  using Bytes = std::vector<uint8_t>;
  // Handle 0x0103 has low byte 3, so its four bytes start at 0x1004 + 12 = 0x1010, low byte of
  // each word first.
  EXPECT_EQ(BlockBytes(0x1004 + 4 * 3, 4), (Bytes{0x07, 0x02, 0x05, 0x01})) << "MaxY, then MaxX";
  EXPECT_EQ(BlockBytes(0x1404 + 2 * 2, 2), (Bytes{0x0B, 0x0A}));
  EXPECT_EQ(BlockBytes(0x1604 + 2 * 0x20, 2), (Bytes{0x04, 0x03}));
  EXPECT_EQ(BlockBytes(0x1804 + 2 * 0x20, 2), (Bytes{0x06, 0x05}));
  EXPECT_EQ(RecordedEmsImageSize(3)->MaxX, 0x0105);
  EXPECT_EQ(RecordedVirtualScreen(2), 0x0A0B);
  EXPECT_EQ(RecordedXmsImageSize(0x0A20)->MaxY, 0x0506) << "shares the low byte 20h";
}

TEST(OffscreenTableBlockAbsent, RecordsAreDroppedAndFindNothing) {
  rvtest::BootMemory(4096, 0);
  RecordEmsImageSize(3, {5, 5});
  EXPECT_FALSE(RecordedEmsImageSize(3));
  EXPECT_FALSE(RecordedVirtualScreen(1));
  EXPECT_FALSE(RecordedXmsImageSize(3));
}

TEST(OffscreenTableBlockFree, RestoreTextModeFreesOnlyAnExistingBlock) {
  for (const bool created : {false, true}) {
    rvtest::BootMemory(4096, 16384);
    if (created) EnsureTableBlock();
    const uint16_t handle = Offscreen.TableBlockHandle;
    rvtest::StartRequestLog();
    RestoreTextMode();
    const auto freed = rvtest::LoggedOf(Request::XmsFreeBlock);
    ASSERT_EQ(freed.size(), created ? 1u : 0u);
    if (created) EXPECT_EQ(freed[0].A, handle);
    // XmsFreeBytes counts whole 64 KB units, so even a leaked 1 KB block would lower this.
    EXPECT_EQ(XmsFreeBytes(), 16384 * 1024) << "all extended memory is free again";
    machine::EnableRequestLog(false);
  }
}

}  // namespace
