// The XMS driver: detection, handles, free memory, and block moves with
// their refusals.
#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

#include "machine/devices.h"
#include "platform/ems_driver.h"
#include "platform/realmode.h"
#include "platform/xms_driver.h"
#include "tests/support/machine_test.h"
#include "tests/support/xms_move.h"

namespace {

using platform::FarAddress;
using platform::XmsError;
using platform::XmsMoveRecord;

// Exercises the XMS driver through its far entry address, which SetUp fetches once the
// installation check has answered. Allocate and Move wrap the two requests that the tests combine;
// data goes in and out through DOS buffers, since an extended block is reached only by moves here.
// Results come back as registers, with Ax 1 for success and 0 for a refusal, and an error code
// beside them. Tests that boot another machine or use up handles depend on their own order of
// calls.
class DriverXms : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(platform::XmsInstallationCheck(), 0x80);
    entry_ = platform::XmsGetEntry();
  }
  // A refusal is recorded but does not stop the test, and the handle in Dx is returned all the
  // same.
  uint16_t Allocate(uint32_t kilobytes) {
    const platform::XmsResult result = platform::XmsAllocateAny(entry_, kilobytes);
    EXPECT_EQ(result.Ax, 1);
    return result.Dx;
  }
  // Handle 0 stands for real memory, with the offset then holding a packed segment and offset; for
  // other handles it counts bytes from the start of the block.
  platform::XmsResult Move(uint32_t length, uint16_t from, uint32_t fromOffset, uint16_t to, uint32_t toOffset) {
    return rvtest::XmsMoveRequest(entry_, length, from, fromOffset, to, toOffset);
  }
  FarAddress entry_;
};

TEST_F(DriverXms, CallsThatMissTheEntryReachNoDriver) {
  // One byte past the entry is enough to miss: the call address has to match exactly.
  const FarAddress wrong{entry_.Segment, static_cast<uint16_t>(entry_.Offset + 1)};
  const platform::XmsResult missed = platform::XmsAllocateAny(wrong, 1);
  EXPECT_EQ(missed.Ax, 0);
  EXPECT_EQ(missed.Error, XmsError::NotImplemented);

  auto profile = rvtest::LoadedProfile();
  ASSERT_TRUE(profile);
  profile->XmsKB = 0;
  machine::Boot(*profile, {});
  EXPECT_NE(platform::XmsInstallationCheck(), 0x80);
  // entry_ was fetched from the machine booted before, so this calls an address where no driver
  // answers any more.
  const platform::XmsResult none = platform::XmsQueryFree(entry_);
  EXPECT_EQ(none.Ax, 0);
  EXPECT_EQ(none.Error, XmsError::NotImplemented);
}

TEST_F(DriverXms, HandlesStepBy10hSoThe17thSharesTheFirstsLowByte) {
  std::vector<uint16_t> handles;
  // Handle number i is 0x0A10 + i * 0x10. For i = 16 that is 0x0B10, whose low byte is 10h again,
  // so handles must be compared in all 16 bits.
  for (int i = 0; i < 17; ++i) handles.push_back(Allocate(1));
  EXPECT_EQ(handles.front(), 0x0A10);
  EXPECT_EQ(handles[1], 0x0A20);
  EXPECT_EQ(handles[16], 0x0B10);
  EXPECT_EQ(handles[16] & 0xFF, handles.front() & 0xFF);
  // A freed handle is the next one handed out.
  ASSERT_EQ(platform::XmsFreeBlock(entry_, 0x0A20).Ax, 1);
  // A block of 0 KB is a valid allocation with a handle of its own.
  EXPECT_EQ(Allocate(0), 0x0A20);
}

TEST_F(DriverXms, FreeMemoryAndAllocationRefusals) {
  Allocate(1000);
  // The empty block takes a handle but no memory, so the query below still finds 16384 - 1000 =
  // 15384 KB. Ax is the largest free block and Dx the total, equal here because the free memory is
  // one run.
  Allocate(0);
  const platform::XmsResult free = platform::XmsQueryFree(entry_);
  EXPECT_EQ(free.Ax, 16384 - 1000);
  EXPECT_EQ(free.Dx, 16384 - 1000);

  const platform::XmsResult tooBig = platform::XmsAllocateAny(entry_, 16384);
  EXPECT_EQ(tooBig.Ax, 0);
  EXPECT_EQ(tooBig.Error, XmsError::OutOfMemory);
  // All that is free can be taken, and then the query finds nothing.
  const uint16_t rest = Allocate(16384 - 1000);
  const platform::XmsResult none = platform::XmsQueryFree(entry_);
  EXPECT_EQ(none.Ax, 0);
  EXPECT_EQ(none.Error, XmsError::OutOfMemory);
  ASSERT_EQ(platform::XmsFreeBlock(entry_, rest).Ax, 1);
  // 0x0A11 lies between two handles, the first of which is in use; it must not be rounded down to
  // that one.
  EXPECT_EQ(platform::XmsFreeBlock(entry_, 0x0A11).Error, XmsError::InvalidHandle);
  EXPECT_EQ(platform::XmsFreeBlock(entry_, 0).Error, XmsError::InvalidHandle);

  // Two handles are still in use, those of the 1000 KB block and the empty one, so 62 more fill
  // the table of 64. Blocks of 0 KB make sure that handles run out and not memory.
  for (int i = 2; i < 64; ++i) Allocate(0);
  EXPECT_EQ(platform::XmsAllocateAny(entry_, 0).Error, XmsError::OutOfHandles);
  // The handle just past the table's last names nothing.
  EXPECT_EQ(platform::XmsFreeBlock(entry_, 0x0E10).Error, XmsError::InvalidHandle);
}

TEST_F(DriverXms, OddLengthsRoundTripThroughConventionalMemory) {
  const uint16_t block = Allocate(4);
  platform::ConventionalBuffer source(301), back(301);
  // The byte values wrap from 255 to 0 after 249 steps, so neighbouring bytes always differ and a
  // shift by one shows.
  std::iota(source.Bytes().begin(), source.Bytes().end(), uint8_t{7});
  // Offset 1 makes the start inside the block odd as well as the length.
  ASSERT_EQ(Move(301, 0, source.Address().Packed(), block, 1).Ax, 1);
  ASSERT_EQ(Move(301, block, 1, 0, back.Address().Packed()).Ax, 1);
  EXPECT_TRUE(std::equal(source.Bytes().begin(), source.Bytes().end(), back.Bytes().begin()));

  // Into the bank window, as image rows go.
  ASSERT_EQ(Move(3, block, 1, 0, FarAddress{0xA000, 0x10}.Packed()).Ax, 1);
  // Block offset 1 holds the first source byte, 7, so the third byte moved is 9.
  EXPECT_EQ(machine::WindowView()[0x10], 7);
  EXPECT_EQ(machine::WindowView()[0x12], 9);
}

TEST_F(DriverXms, MovesIntoAScatteredEmsFrameLandInEachPage) {
  uint16_t ems = 0;
  ASSERT_EQ(platform::EmsAllocatePages(2, ems), platform::EmsStatus::Ok);
  // Crosses the pages over: physical page 0 shows logical 1 and physical page 1 shows logical 0,
  // so neighbours in the frame are not neighbours in the allocation.
  platform::EmsMapHandlePage(0, 1, ems);
  platform::EmsMapHandlePage(1, 0, ems);
  const uint16_t block = Allocate(1);
  platform::ConventionalBuffer source(4);
  std::iota(source.Bytes().begin(), source.Bytes().end(), uint8_t{1});
  ASSERT_EQ(Move(4, 0, source.Address().Packed(), block, 0).Ax, 1);
  ASSERT_EQ(Move(4, block, 0, 0, FarAddress{0xD000, 0x3FFE}.Packed()).Ax, 1);
  // Puts the pages in order, so that a frame offset is logical page * 0x4000 plus the offset
  // inside it. The move began at 0x3FFE of logical 1, now found at 0x7FFE, and ran on into logical
  // 0 at 0x0000.
  platform::EmsMapHandlePage(0, 0, ems);
  platform::EmsMapHandlePage(1, 1, ems);
  const std::span<uint8_t> pages = platform::RealView({0xD000, 0}, 0x8000);
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages[0x7FFE], 1);  // logical 1, end
  EXPECT_EQ(pages[0x7FFF], 2);
  EXPECT_EQ(pages[0x0000], 3);  // logical 0, start
  EXPECT_EQ(pages[0x0001], 4);
}

TEST_F(DriverXms, OverlappingMovesActLikeMemmove) {
  const uint16_t block = Allocate(1);
  platform::ConventionalBuffer buffer(16);
  std::iota(buffer.Bytes().begin(), buffer.Bytes().end(), uint8_t{0});
  Move(16, 0, buffer.Address().Packed(), block, 0);
  // Source bytes 0 to 9 and destination bytes 3 to 12 share 3 to 9. A plain forward copy would
  // read bytes it had already overwritten and repeat 0, 1, 2.
  ASSERT_EQ(Move(10, block, 0, block, 3).Ax, 1);
  // Conventional to conventional, overlapping the other way.
  ASSERT_EQ(Move(10, 0, FarAddress{buffer.Address().Segment, 3}.Packed(), 0, buffer.Address().Packed()).Ax, 1);
  platform::ConventionalBuffer check(16);
  Move(16, block, 0, 0, check.Address().Packed());
  const std::vector<uint8_t> expectedBlock = {0, 1, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15};
  EXPECT_TRUE(std::equal(expectedBlock.begin(), expectedBlock.end(), check.Bytes().begin()));
  // Bytes 3 to 12 went to 0 to 9, and 10 to 15 kept their values. Here a copy from the end
  // downwards would go wrong: 12 stored at 9 would be read again for position 6.
  const std::vector<uint8_t> expectedBuffer = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 10, 11, 12, 13, 14, 15};
  EXPECT_TRUE(std::equal(expectedBuffer.begin(), expectedBuffer.end(), buffer.Bytes().begin()));
}

// A move of a case table; Error None: accepted.
struct MoveCase {
  const char* What;
  uint32_t Length;
  uint16_t From;
  uint32_t FromOffset;
  uint16_t To;
  uint32_t ToOffset;
  XmsError Error;
};

// Two blocks of 1024 bytes and a conventional canary as large: the source
// holds 5Ah but for its first byte, C3h like the whole destination and
// canary, so that a refused move that wrote anything shows.
class DriverXmsRefusals : public DriverXms {
 protected:
  void SetUp() override {
    DriverXms::SetUp();
    source_ = Allocate(1);
    dest_ = Allocate(1);
    // The optional puts this allocation off until the base SetUp has run, instead of making it
    // when the fixture is constructed.
    canary_.emplace(1024);
    platform::ConventionalBuffer fill(1024);
    std::fill(fill.Bytes().begin(), fill.Bytes().end(), uint8_t{0x5A});
    // Lets a test make an accepted one-byte move from the start of the source: it carries C3h onto
    // C3h and leaves the destination and canary as they were.
    fill.Bytes()[0] = 0xC3;
    Move(1024, 0, fill.Address().Packed(), source_, 0);
    std::fill(fill.Bytes().begin(), fill.Bytes().end(), uint8_t{0xC3});
    Move(1024, 0, fill.Address().Packed(), dest_, 0);
    std::fill(canary_->Bytes().begin(), canary_->Bytes().end(), uint8_t{0xC3});
  }
  uint32_t Canary() const { return canary_->Address().Packed(); }
  // The destination is read back through the driver with a move of its own, so that move must be
  // an accepted one; the canary is conventional memory and is looked at directly.
  void ExpectDestinationAndCanaryUntouched() {
    platform::ConventionalBuffer check(1024);
    Move(1024, dest_, 0, 0, check.Address().Packed());
    for (uint8_t byte : check.Bytes()) ASSERT_EQ(byte, 0xC3);
    for (uint8_t byte : canary_->Bytes()) ASSERT_EQ(byte, 0xC3);
  }
  uint16_t source_ = 0, dest_ = 0;
  std::optional<platform::ConventionalBuffer> canary_;
};

// Each limit of a move, met exactly (accepted) and passed (refused with its
// error). The accepted moves stay inside the source block, and no refused
// one writes anything.
TEST_F(DriverXmsRefusals, MovesAreCheckedAgainstEachLimit) {
  // 0xFFFF:0xFFE0 is linear 0x10FFD0, and 32 bytes from there end with 0x10FFEF, the last byte
  // that a segment and offset can name. Starting 16 bytes later, as the last case does, runs past
  // it.
  const uint32_t realTop = FarAddress{0xFFFF, 0xFFE0}.Packed();
  // An offset equal to the block size of 1024 is still valid, for an empty run; 1025 is an offset
  // error even though the run would not fit either. With a valid offset the end counts: 1023 + 2
  // and 1020 + 5 both make 1025, a length error. 0x0A15 is no handle step, and 0x0C10 is one that
  // has not been allocated.
  const MoveCase cases[] = {
      {"empty run at the block's end", 0, source_, 1024, source_, 1024, XmsError::None},
      {"run to the block's last byte", 4, source_, 1020, source_, 0, XmsError::None},
      {"run to the top of real memory", 32, 0, realTop, source_, 0, XmsError::None},
      {"unknown source", 4, 0x0A15, 0, dest_, 0, XmsError::InvalidSourceHandle},
      {"source offset past the block", 4, source_, 1025, dest_, 0, XmsError::InvalidSourceOffset},
      {"unknown destination", 4, source_, 0, 0x0C10, 0, XmsError::InvalidDestHandle},
      {"destination offset past the block", 4, source_, 0, dest_, 2000, XmsError::InvalidDestOffset},
      {"source run past the end", 2, source_, 1023, dest_, 0, XmsError::InvalidLength},
      {"destination run past the end", 5, source_, 0, dest_, 1020, XmsError::InvalidLength},
      {"into real memory, source too short", 1025, source_, 0, 0, Canary(), XmsError::InvalidLength},
      {"past the end of real memory", 32, 0, FarAddress{0xFFFF, 0xFFF0}.Packed(), dest_, 0, XmsError::InvalidLength},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.What);
    const platform::XmsResult result = Move(c.Length, c.From, c.FromOffset, c.To, c.ToOffset);
    EXPECT_EQ(result.Ax, c.Error == XmsError::None ? 1 : 0);
    EXPECT_EQ(result.Error, c.Error);
  }
  // One look after the loop covers all the cases, because no accepted one writes to either place.
  ExpectDestinationAndCanaryUntouched();
}

// The driver reuses what it resolved for one move in the next between the
// same ends: each refusal must still come after a move that was accepted.
TEST_F(DriverXmsRefusals, MovesRefusedRightAfterAnAcceptedOneBetweenTheSameEnds) {
  const uint32_t real = Canary();
  const MoveCase cases[] = {
      {"source offset past the block", 4, source_, 1025, dest_, 0, XmsError::InvalidSourceOffset},
      {"destination offset past the block", 4, source_, 0, dest_, 2000, XmsError::InvalidDestOffset},
      {"source run past the end", 2, source_, 1023, dest_, 0, XmsError::InvalidLength},
      {"destination run past the end", 5, source_, 0, dest_, 1020, XmsError::InvalidLength},
      {"into real memory, source too short", 1025, source_, 0, 0, real, XmsError::InvalidLength},
      {"from real memory, destination too short", 1025, 0, real, dest_, 0, XmsError::InvalidLength},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Uses the same pair of handles as the case but one byte at offset 0, or at the canary where
    // the handle is 0. The limits must then be checked afresh for the move that follows, not taken
    // over from this accepted one.
    ASSERT_EQ(Move(1, c.From, c.From ? 0 : real, c.To, c.To ? 0 : real).Ax, 1);
    const platform::XmsResult result = Move(c.Length, c.From, c.FromOffset, c.To, c.ToOffset);
    EXPECT_EQ(result.Ax, 0);
    EXPECT_EQ(result.Error, c.Error);
  }
  ExpectDestinationAndCanaryUntouched();
}

TEST_F(DriverXms, AHandleFreedAndAllocatedAgainNamesItsNewBlock) {
  const uint16_t block = Allocate(2);
  platform::ConventionalBuffer buffer(4);
  // 1500 fits the 2048 bytes of this first block but not the 1024 of the one that gets the same
  // handle below, so a size remembered by handle number would let the later move through.
  ASSERT_EQ(Move(4, 0, buffer.Address().Packed(), block, 1500).Ax, 1);
  ASSERT_EQ(platform::XmsFreeBlock(entry_, block).Ax, 1);
  ASSERT_EQ(Allocate(1), block);
  EXPECT_EQ(Move(4, 0, buffer.Address().Packed(), block, 1500).Error, XmsError::InvalidDestOffset);
  // And the new block takes what fits it.
  std::fill(buffer.Bytes().begin(), buffer.Bytes().end(), uint8_t{9});
  // 1020 + 4 is exactly 1024, the last position in the smaller block where four bytes fit.
  ASSERT_EQ(Move(4, 0, buffer.Address().Packed(), block, 1020).Ax, 1);
  platform::ConventionalBuffer back(4);
  ASSERT_EQ(Move(4, block, 1020, 0, back.Address().Packed()).Ax, 1);
  for (uint8_t byte : back.Bytes()) EXPECT_EQ(byte, 9);
}

}  // namespace
