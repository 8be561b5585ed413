// The EMS driver: allocation and mapping statuses, the frame as the program
// sees it, and when the frame is one contiguous host run.
#include <array>
#include <cstring>

#include "machine/devices.h"
#include "platform/ems_driver.h"
#include "platform/realmode.h"
#include "tests/support/machine_test.h"

namespace {

using platform::EmsStatus;

// The tests drive an EMS driver through its platform calls and check the result in the 64 KB page
// frame as the program sees it. Allocate takes pages for a handle and MarkPages stamps each with
// its own byte value. A test then remaps, frees, saves or restores pages and reads the frame to
// learn which logical page shows where. Marking goes through physical page 0, so a test maps the
// pages it needs only after it has marked them.
class DriverEms : public rvtest::MachineTest {
 protected:
  // A refusal is recorded as a failure but does not stop the test: ASSERT macros return void, so
  // they cannot be used in a function with a result.
  uint16_t Allocate(uint16_t pages) {
    uint16_t handle = 0;
    EXPECT_EQ(platform::EmsAllocatePages(pages, handle), EmsStatus::Ok);
    return handle;
  }
  // Fills each logical page of a handle with its own number, through page 0.
  void MarkPages(uint16_t handle, uint16_t pages) {
    for (uint16_t page = 0; page < pages; ++page) {
      // Each pass replaces the mapping of physical page 0, and the last logical page stays there
      // afterwards: marking 2 pages leaves logical page 1 in view.
      ASSERT_EQ(platform::EmsMapHandlePage(0, page, handle), EmsStatus::Ok);
      // The mark is the page number plus one, so logical page 0 reads as 1 and cannot be mistaken
      // for zeroed memory.
      for (uint32_t i = 0; i < platform::EmsPageBytes; ++i) machine::EmsFrameWrite(i, static_cast<uint8_t>(page + 1));
    }
  }
};

TEST_F(DriverEms, ReportsFrameCountsAndVersion) {
  uint16_t segment = 0, freePages = 0, totalPages = 0, entries = 0;
  uint8_t version = 0;
  EXPECT_EQ(platform::EmsGetPageFrame(segment), EmsStatus::Ok);
  EXPECT_EQ(segment, 0xD000);
  EXPECT_EQ(platform::EmsGetPageCounts(freePages, totalPages), EmsStatus::Ok);
  // 4096 KB in pages of 16 KB gives 256 pages.
  EXPECT_EQ(totalPages, 4096 / 16);
  EXPECT_EQ(freePages, totalPages);
  EXPECT_EQ(platform::EmsGetVersion(version), EmsStatus::Ok);
  EXPECT_EQ(version, 0x40);
  EXPECT_EQ(platform::EmsGetMappablePageCount(entries), EmsStatus::Ok);
  EXPECT_EQ(entries, 4);
}

TEST_F(DriverEms, AllocationRefusalsTellTotalFromFree) {
  const uint16_t first = Allocate(200);
  EXPECT_NE(first, 0);
  // A recognisable value, to show that the refused calls leave the caller's handle untouched.
  uint16_t handle = 0x7777;
  EXPECT_EQ(platform::EmsAllocatePages(0, handle), EmsStatus::ZeroPages);
  EXPECT_EQ(platform::EmsAllocatePages(257, handle), EmsStatus::MoreThanTotalPages);
  // 100 pages are within the total of 256 but more than the 56 left after the first 200, which
  // separates this status from the one for 257.
  EXPECT_EQ(platform::EmsAllocatePages(100, handle), EmsStatus::MoreThanFreePages);
  EXPECT_EQ(handle, 0x7777);
  // Every free page can be taken, and then none is left.
  const uint16_t rest = Allocate(56);
  EXPECT_NE(rest, 0);
  EXPECT_EQ(platform::EmsAllocatePages(1, handle), EmsStatus::MoreThanFreePages);
  EXPECT_EQ(platform::EmsDeallocatePages(rest), EmsStatus::Ok);

  EXPECT_EQ(platform::EmsDeallocatePages(first), EmsStatus::Ok);
  EXPECT_EQ(platform::EmsDeallocatePages(first), EmsStatus::InvalidHandle);
  // 254 handles besides the system handle, then none are left.
  for (int i = 0; i < 254; ++i) Allocate(1);
  // The 254 handles hold one page each, so 2 of the 256 pages are still free and the refusal can
  // only be about handles.
  EXPECT_EQ(platform::EmsAllocatePages(1, handle), EmsStatus::NoHandlesLeft);
}

TEST_F(DriverEms, MappingRefusalsKeepThePageAsItWas) {
  const uint16_t handle = Allocate(2);
  MarkPages(handle, 2);
  ASSERT_EQ(platform::EmsMapHandlePage(1, 0, handle), EmsStatus::Ok);
  // The handle owns logical pages 0 and 1, so 2 is the first number out of range.
  EXPECT_EQ(platform::EmsMapHandlePage(1, 2, handle), EmsStatus::LogicalPageOutOfRange);
  EXPECT_EQ(platform::EmsMapHandlePage(1, 1, 0x1234), EmsStatus::InvalidHandle);
  EXPECT_EQ(platform::EmsMapHandlePage(4, 1, handle), EmsStatus::PhysicalPageOutOfRange);
  EXPECT_EQ(machine::EmsFrameRead(platform::EmsPageBytes), 1);

  // Logical page FFFFh unmaps the physical page, which then reads as FFh.
  EXPECT_EQ(platform::EmsMapHandlePage(1, 0xFFFF, handle), EmsStatus::Ok);
  EXPECT_EQ(machine::EmsFrameRead(platform::EmsPageBytes), 0xFF);
  machine::EmsFrameWrite(platform::EmsPageBytes, 9);  // lost: nothing mapped
  ASSERT_EQ(platform::EmsMapHandlePage(1, 0, handle), EmsStatus::Ok);
  // Still the mark of logical page 0: the 9 written while nothing was mapped did not reach it.
  EXPECT_EQ(machine::EmsFrameRead(platform::EmsPageBytes), 1);
}

TEST_F(DriverEms, FreeingAHandleUnmapsItsFramePages) {
  const uint16_t kept = Allocate(1);
  const uint16_t freed = Allocate(1);
  MarkPages(kept, 1);
  ASSERT_EQ(platform::EmsMapHandlePage(0, 0, kept), EmsStatus::Ok);
  ASSERT_EQ(platform::EmsMapHandlePage(2, 0, freed), EmsStatus::Ok);
  ASSERT_EQ(platform::EmsDeallocatePages(freed), EmsStatus::Ok);
  EXPECT_EQ(machine::EmsFrameRead(0), 1);
  EXPECT_EQ(machine::EmsFrameRead(2 * platform::EmsPageBytes), 0xFF);
  uint16_t freePages = 0, totalPages = 0;
  platform::EmsGetPageCounts(freePages, totalPages);
  // Only the page of the kept handle is still taken.
  EXPECT_EQ(freePages, totalPages - 1);
}

TEST_F(DriverEms, FrameIsOneViewOnlyOverConsecutivePagesOfOneHandle) {
  const uint16_t image = Allocate(4);
  const uint16_t other = Allocate(1);
  MarkPages(image, 4);
  // Physical page n shows logical page n, so the frame's first byte is 1 and its last is 4.
  for (uint8_t physical = 0; physical < 4; ++physical)
    ASSERT_EQ(platform::EmsMapHandlePage(physical, physical, image), EmsStatus::Ok);
  const std::span<uint8_t> whole = platform::RealView({0xD000, 0}, 0x10000);
  ASSERT_EQ(whole.size(), 0x10000u);
  EXPECT_EQ(whole[0], 1);
  EXPECT_EQ(whole[0xFFFF], 4);
  // The byte after the frame's last is no page's, though all four are mapped.
  machine::EmsFrameWrite(0x10000, 9);
  EXPECT_EQ(machine::EmsFrameRead(0x10000), 0xFF);
  EXPECT_EQ(whole[0xFFFF], 4);

  // Pages 2 and 3 swapped: runs within 0..1 or within one page are views.
  platform::EmsMapHandlePage(2, 3, image);
  platform::EmsMapHandlePage(3, 2, image);
  EXPECT_FALSE(machine::EmsFrameView(0, 0x8000).empty());
  // This run covers physical pages 1 and 2, which now show logical pages 1 and 3.
  EXPECT_TRUE(machine::EmsFrameView(0x4000, 0x8000).empty());
  // Only 16 of these 32 bytes lie in page 1; the rest cross into page 2, which does not follow on.
  EXPECT_TRUE(machine::EmsFrameView(0x7FF0, 0x20).empty());
  EXPECT_FALSE(machine::EmsFrameView(0x8000, 0x4000).empty());
  // Logical page 3 followed by 2 is adjacent but in the wrong order, so it is no single run.
  EXPECT_TRUE(machine::EmsFrameView(0x8000, 0x8000).empty());
  // Byte access still sees each page where it is mapped.
  uint8_t straddle[2] = {};
  // BFFFh is the last byte of physical page 2 (logical 3, mark 4), and the next byte is the first
  // of physical page 3 (logical 2, mark 3).
  platform::ReadReal({0xD000, 0xBFFF}, straddle);
  EXPECT_EQ(straddle[0], 4);
  EXPECT_EQ(straddle[1], 3);

  platform::EmsMapHandlePage(1, 0, other);
  EXPECT_TRUE(machine::EmsFrameView(0, 0x8000).empty());
  platform::EmsMapHandlePage(1, 0xFFFF, image);
  EXPECT_TRUE(machine::EmsFrameView(0x4000, 1).empty());
}

TEST_F(DriverEms, MappablePagesAreWrittenIntoProgramMemory) {
  // Four entries of two words each take 16 bytes; the 2 bytes more show a write past the end.
  platform::ConventionalBuffer array(4 * 4 + 2);
  ASSERT_FALSE(array.Empty());
  std::memset(array.Bytes().data(), 0xEE, array.Bytes().size());
  uint16_t entries = 0;
  ASSERT_EQ(platform::EmsGetMappablePages(array.Address(), entries), EmsStatus::Ok);
  EXPECT_EQ(entries, 4);
  // Each entry is a segment and its physical page number. Segments step by 400h paragraphs, which
  // is 16 KB.
  const std::array<uint16_t, 8> expected = {0xD000, 0, 0xD400, 1, 0xD800, 2, 0xDC00, 3};
  for (size_t i = 0; i < expected.size(); ++i) {
    const uint8_t* word = array.Bytes().data() + i * 2;
    EXPECT_EQ(word[0] | word[1] << 8, expected[i]) << "word " << i;
  }
  EXPECT_EQ(array.Bytes()[16], 0xEE);  // nothing written past the four entries
}

TEST_F(DriverEms, SavedMapComesBackOnceOnRestore) {
  const uint16_t handle = Allocate(2);
  MarkPages(handle, 2);
  ASSERT_EQ(platform::EmsMapHandlePage(0, 1, handle), EmsStatus::Ok);
  ASSERT_EQ(platform::EmsSavePageMap(handle), EmsStatus::Ok);
  EXPECT_EQ(platform::EmsSavePageMap(handle), EmsStatus::MapAlreadySaved);
  platform::EmsMapHandlePage(0, 0, handle);
  ASSERT_EQ(platform::EmsRestorePageMap(handle), EmsStatus::Ok);
  EXPECT_EQ(machine::EmsFrameRead(0), 2);
  // The first restore used up the saved map, so a second finds none.
  EXPECT_EQ(static_cast<uint8_t>(platform::EmsRestorePageMap(handle)), 0x8E);
  EXPECT_EQ(platform::EmsSavePageMap(0x4444), EmsStatus::InvalidHandle);

  // A handle freed since the save does not come back into view with it.
  const uint16_t freed = Allocate(1);
  MarkPages(freed, 1);
  ASSERT_EQ(platform::EmsMapHandlePage(3, 0, freed), EmsStatus::Ok);
  // Saving works again because the restore released the earlier map. This one includes physical
  // page 3, whose handle is freed before the restore.
  ASSERT_EQ(platform::EmsSavePageMap(handle), EmsStatus::Ok);
  ASSERT_EQ(platform::EmsDeallocatePages(freed), EmsStatus::Ok);
  ASSERT_EQ(platform::EmsRestorePageMap(handle), EmsStatus::Ok);
  EXPECT_EQ(machine::EmsFrameRead(3 * platform::EmsPageBytes), 0xFF);
  EXPECT_TRUE(machine::EmsFrameView(3 * platform::EmsPageBytes, 1).empty());
}

// The driver keeps 16 saved maps at once: the 17th handle is refused until
// one of them is restored.
TEST_F(DriverEms, SeventeenthSavedMapIsRefusedUntilOneIsRestored) {
  std::array<uint16_t, 17> handles{};
  for (uint16_t& handle : handles) handle = Allocate(1);
  for (size_t i = 0; i < 16; ++i) ASSERT_EQ(platform::EmsSavePageMap(handles[i]), EmsStatus::Ok) << "save " << i;
  EXPECT_EQ(static_cast<uint8_t>(platform::EmsSavePageMap(handles[16])), 0x8C);
  // Restoring a map from the middle is enough to make room; it need not be the latest one saved.
  ASSERT_EQ(platform::EmsRestorePageMap(handles[3]), EmsStatus::Ok);
  EXPECT_EQ(platform::EmsSavePageMap(handles[16]), EmsStatus::Ok);
}

TEST_F(DriverEms, MapRequestsAreLoggedWithPagesAndHandle) {
  const uint16_t handle = Allocate(3);
  machine::EnableRequestLog(true);
  platform::EmsMapHandlePage(2, 1, handle);
  // An ASSERT, since the next line indexes the first entry.
  ASSERT_EQ(machine::RequestLog().size(), 1u);
  const machine::LoggedRequest& logged = machine::RequestLog()[0];
  EXPECT_EQ(logged.What, machine::Request::EmsMapPage);
  // The physical page is in the high word and the logical page in the low one: 2 and 1 give
  // 20001h.
  EXPECT_EQ(logged.A, (2u << 16) | 1u);
  EXPECT_EQ(logged.B, handle);
  machine::EnableRequestLog(false);
}

}  // namespace
