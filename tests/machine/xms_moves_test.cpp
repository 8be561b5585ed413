// XMS moves one after another: each lands where the real-mode address
// points at the time of that move, whatever the moves before it reached.
#include <algorithm>
#include <vector>

#include "machine/devices.h"
#include "platform/ems_driver.h"
#include "platform/realmode.h"
#include "platform/video_bios.h"
#include "platform/xms_driver.h"
#include "tests/support/machine_test.h"
#include "tests/support/xms_move.h"

namespace {

using platform::FarAddress;

// Runs XMS moves back to back between one extended block and real-mode addresses, switching a
// video bank or an EMS page in between. SetUp fills the block with A0h to AFh by way of
// conventional memory. ToReal then copies its first four bytes, so an A0h marks where a move
// really landed, and a zero at the same offset of the earlier bank or page shows that no stale
// target was used.
class XmsMoveSequence : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    entry_ = platform::XmsGetEntry();
    block_ = platform::XmsAllocateAny(entry_, 1).Dx;
    platform::ConventionalBuffer pattern(16);
    for (uint8_t i = 0; i < 16; ++i) pattern.Bytes()[i] = static_cast<uint8_t>(0xA0 + i);
    ASSERT_EQ(Move(16, 0, pattern.Address().Packed(), block_, 0).Ax, 1);
  }
  // A handle of 0 makes that side's offset a packed real-mode address; any other handle takes a
  // byte offset into its block.
  platform::XmsResult Move(uint32_t length, uint16_t from, uint32_t fromOffset, uint16_t to, uint32_t toOffset) {
    return rvtest::XmsMoveRequest(entry_, length, from, fromOffset, to, toOffset);
  }
  platform::XmsResult ToReal(FarAddress at) { return Move(4, block_, 0, 0, at.Packed()); }
  FarAddress entry_;
  uint16_t block_ = 0;
};

TEST_F(XmsMoveSequence, AWindowMovedBetweenMovesTakesTheNextOne) {
  const std::span<uint8_t> memory = machine::VideoMemory();
  ASSERT_EQ(ToReal({0xA000, 0x10}).Ax, 1);
  ASSERT_EQ(memory[0x10], 0xA0);
  platform::VbeSetWindow(0, 1);
  ASSERT_EQ(ToReal({0xA000, 0x20}).Ax, 1);
  EXPECT_EQ(memory[0x10000 + 0x20], 0xA0);
  // Bank 0 was shown during the first move only. An A0h here would mean the second one still wrote
  // through the old bank.
  EXPECT_EQ(memory[0x20], 0);

  // And back from the window: the bytes of the bank shown now.
  platform::VbeSetWindow(0, 0);
  ASSERT_EQ(Move(4, 0, FarAddress{0xA000, 0x10}.Packed(), block_, 8).Ax, 1);
  platform::VbeSetWindow(0, 1);
  ASSERT_EQ(Move(4, 0, FarAddress{0xA000, 0x20}.Packed(), block_, 12).Ax, 1);
  platform::ConventionalBuffer back(16);
  ASSERT_EQ(Move(16, block_, 0, 0, back.Address().Packed()).Ax, 1);
  // The first eight bytes are the untouched pattern. Bytes 8 to 11 came from bank 0 and 12 to 15
  // from bank 1; a stale bank in the second read would have brought zeros from offset 0x20 of bank
  // 0.
  const std::vector<uint8_t> expected = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                         0xA0, 0xA1, 0xA2, 0xA3, 0xA0, 0xA1, 0xA2, 0xA3};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), back.Bytes().begin()));
}

TEST_F(XmsMoveSequence, AFramePageRemappedBetweenMovesTakesTheNextOne) {
  const uint16_t frame = 0xD000;
  uint16_t pages = 0;
  ASSERT_EQ(platform::EmsAllocatePages(8, pages), platform::EmsStatus::Ok);
  for (uint8_t page = 0; page < 4; ++page) platform::EmsMapHandlePage(page, page, pages);
  ASSERT_EQ(ToReal({frame, 0x100}).Ax, 1);
  platform::EmsMapHandlePage(0, 5, pages);
  ASSERT_EQ(ToReal({frame, 0x200}).Ax, 1);

  // Remaps physical page 0 to look at a logical page, so it changes the very mapping under test
  // and may run only after the moves.
  const auto byteOfPage = [&](uint16_t logical, uint16_t offset) {
    platform::EmsMapHandlePage(0, logical, pages);
    uint8_t value = 0;
    platform::ReadReal({frame, offset}, std::span(&value, 1));
    return value;
  };
  EXPECT_EQ(byteOfPage(0, 0x100), 0xA0);
  EXPECT_EQ(byteOfPage(0, 0x200), 0);
  EXPECT_EQ(byteOfPage(5, 0x200), 0xA0);
}

TEST_F(XmsMoveSequence, TheRomTakesNoMoveAfterAnother) {
  const std::span<const uint8_t> rom = machine::VideoRom();
  const std::vector<uint8_t> before(rom.begin(), rom.end());
  // The moves report success although nothing is stored: writes to ROM are dropped, not refused.
  // The third starts at 0x104, just where the four bytes of the second end.
  for (const uint16_t offset : {0x0000, 0x0100, 0x0104}) ASSERT_EQ(ToReal({0xC000, offset}).Ax, 1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), rom.begin()));
}

}  // namespace
