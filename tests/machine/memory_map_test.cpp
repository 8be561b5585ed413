// The real-mode address map: which addresses give host views, how byte-wise
// access crosses regions, interrupt vectors and DOS allocations.
#include <cstring>
#include <string>

#include "machine/devices.h"
#include "platform/ems_driver.h"
#include "platform/realmode.h"
#include "platform/video_bios.h"
#include "tests/support/machine_test.h"

namespace {

using platform::FarAddress;

// Checks the emulated real-mode address space from two sides: RealView hands out a host pointer
// for a run of memory, while ReadReal and WriteReal go through the same map byte by byte. Most
// expected results are pointers or bytes of the machine's own buffers, so an equal pointer shows
// that a view is the memory itself and not a copy. Banks, EMS pages, the booted profile and DOS
// blocks are state that later calls see, so the order of steps inside a test matters.
class DriverMemoryMap : public rvtest::MachineTest {};

TEST_F(DriverMemoryMap, ViewsOnlyOfOneContiguousRunInsideOneSegment) {
  struct Case {
    const char* What;
    FarAddress Address;
    uint32_t Length;
    const uint8_t* Expected;  // nullptr: no view
  };
  // The rows lie on either side of a limit. Offset 0xFFF0 plus 16 ends exactly at 0x10000 and
  // still fits, while offset 1 with length 0x10000 goes one byte past the segment. 0xA100:0x10 is
  // linear 0xA1010, which is 0x1010 into the window. 0x9FFF:0 is linear 0x9FFF0, so 32 bytes would
  // lie half below the window and half in it.
  const Case cases[] = {
      {"whole bank window", {0xA000, 0}, 0x10000, machine::WindowView().data()},
      {"window end", {0xA000, 0xFFF0}, 16, machine::WindowView().data() + 0xFFF0},
      {"window through another segment", {0xA100, 0x10}, 16, machine::WindowView().data() + 0x1010},
      {"text buffer", {0xB800, 0}, 4000, machine::TextBuffer().data()},
      {"video ROM", {0xC000, 0x100}, 8, machine::VideoRom().data() + 0x100},
      {"wraps past the segment", {0xA000, 1}, 0x10000, nullptr},
      {"conventional into the window", {0x9FFF, 0}, 32, nullptr},
      {"unmapped", {0xE000, 0}, 1, nullptr},
      {"past the text buffer", {0xB800, 3999}, 2, nullptr},
      {"empty", {0xA000, 0}, 0, nullptr},
  };
  for (const Case& c : cases) {
    const std::span<uint8_t> view = platform::RealView(c.Address, c.Length);
    SCOPED_TRACE(c.What);
    if (c.Expected) {
      ASSERT_EQ(view.size(), c.Length);
      EXPECT_EQ(view.data(), c.Expected);
    } else {
      EXPECT_TRUE(view.empty());
    }
  }
}

TEST_F(DriverMemoryMap, TheWindowViewFollowsWindowMovesAndModeSets) {
  ASSERT_EQ(platform::VbeSetMode(0x101), platform::VbeSuccess);
  const uint8_t* memory = machine::VideoMemory().data();
  // Asks for a new view on each call: a span is a fixed host pointer and cannot follow the window
  // to another bank.
  const auto windowAt = [] { return platform::RealView({0xA000, 0x20}, 8).data(); };
  // Position 3 is expected at 3 * 0x10000 = 0x30000 bytes into video memory, so one step is 64 KB
  // in this mode.
  ASSERT_EQ(platform::VbeSetWindow(0, 3), platform::VbeSuccess);
  ASSERT_EQ(platform::VbeSetWindow(1, 3), platform::VbeSuccess);
  EXPECT_EQ(windowAt(), memory + 3 * 0x10000 + 0x20);
  // A refused position leaves the window, and its view, where they were.
  EXPECT_EQ(platform::VbeSetWindow(0, 0xFFFF), platform::VbeFailed);
  EXPECT_EQ(windowAt(), memory + 3 * 0x10000 + 0x20);
  // The windows still stand at 3 here, so a mode set that left them alone would give 0x30020 and
  // not 0x20.
  ASSERT_EQ(platform::VbeSetMode(0x101), platform::VbeSuccess);
  EXPECT_EQ(windowAt(), memory + 0x20) << "a mode set puts both windows at 0";
}

// Copies between emulated memories and program buffers keep one distance
// modulo the host page wherever the heap placed them.
TEST_F(DriverMemoryMap, VideoMemoryAndEmsPagesStartOnHostPages) {
  const auto onPage = [](const void* at) { return reinterpret_cast<uintptr_t>(at) % 4096 == 0; };
  EXPECT_TRUE(onPage(machine::VideoMemory().data()));
  uint16_t handle = 0, frame = 0;
  ASSERT_EQ(platform::EmsAllocatePages(3, handle), platform::EmsStatus::Ok);
  ASSERT_EQ(platform::EmsGetPageFrame(frame), platform::EmsStatus::Ok);
  for (uint16_t page = 0; page < 3; ++page) {
    // All three logical pages are shown in turn through physical page 0, so the alignment tested
    // is that of each page's own storage.
    ASSERT_EQ(platform::EmsMapHandlePage(0, page, handle), platform::EmsStatus::Ok);
    EXPECT_TRUE(onPage(platform::RealView({frame, 0}, platform::EmsPageBytes).data())) << page;
  }
}

TEST_F(DriverMemoryMap, ByteAccessFollowsTheMapAcrossRegions) {
  // Two bytes straddle the end of conventional memory and the bank window.
  const uint8_t pair[] = {0x11, 0x22};
  platform::WriteReal({0x9FFF, 0x000F}, pair);
  EXPECT_EQ(machine::WindowView()[0], 0x22);
  uint8_t back[2] = {};
  // 0x9000:0xFFFF is linear 0x9FFFF, the same byte as 0x9FFF:0x000F above. The second byte needs a
  // carry out of the 16-bit offset to reach 0xA0000; wrapping to 0x9000:0 would miss the 0x22.
  platform::ReadReal({0x9000, 0xFFFF}, back);
  EXPECT_EQ(back[0], 0x11);
  EXPECT_EQ(back[1], 0x22);

  // Unmapped memory reads FFh and keeps nothing; the ROM ignores writes.
  const uint8_t zeros[4] = {};
  uint8_t read[4] = {};
  platform::WriteReal({0xE000, 0}, zeros);
  platform::ReadReal({0xE000, 0}, read);
  for (uint8_t byte : read) EXPECT_EQ(byte, 0xFF);
  const uint8_t romBefore = machine::VideoRom()[0x100];
  // The complement differs from the ROM byte in every bit, so a write that got through could not
  // go unnoticed.
  const uint8_t poke[] = {static_cast<uint8_t>(~romBefore)};
  platform::WriteReal({0xC000, 0x100}, poke);
  EXPECT_EQ(machine::VideoRom()[0x100], romBefore);
}

// Uses only the segment of the vector: the device name is read at offset 0x0A there, whatever the
// handler's own offset. The eight bytes have no terminator, hence the explicit length. Each call
// makes one DosGetVector request, which the test counts.
std::string NameAtVector67() {
  const FarAddress vector = platform::DosGetInterruptVector(0x67);
  char name[8];
  platform::ReadReal({vector.Segment, 0x0A}, std::span(reinterpret_cast<uint8_t*>(name), 8));
  return std::string(name, 8);
}

TEST_F(DriverMemoryMap, Vector67NamesTheEmsDriverOnlyWhenThereIsOne) {
  EXPECT_EQ(NameAtVector67(), "EMMXXXX0");
  EXPECT_EQ(machine::RequestCount(machine::Request::DosGetVector), 1u);

  auto profile = rvtest::LoadedProfile();
  ASSERT_TRUE(profile);
  profile->EmsKB = 0;
  machine::Boot(*profile, {});
  EXPECT_NE(NameAtVector67(), "EMMXXXX0");
  uint16_t segment = 0;
  EXPECT_EQ(platform::EmsGetPageFrame(segment), platform::EmsStatus::SoftwareMalfunction);
}

TEST_F(DriverMemoryMap, DosBlocksAreZeroedFirstFitAndRefusedWhenExhausted) {
  FarAddress firstAddress;
  {
    platform::ConventionalBuffer first(1000);
    ASSERT_FALSE(first.Empty());
    firstAddress = first.Address();
    EXPECT_EQ(firstAddress.Offset, 0);
    // Dirties the block so that zeros found after it is freed and allocated again prove it was
    // cleared.
    std::memset(first.Bytes().data(), 0xAB, first.Bytes().size());

    // 1000 / 16 is 62.5, rounded up, and no paragraph between the two blocks is used for a header.
    platform::ConventionalBuffer second(17);
    ASSERT_FALSE(second.Empty());
    // 1000 bytes take 63 paragraphs.
    EXPECT_EQ(second.Address().Segment, firstAddress.Segment + 63);
    // The size is the 17 bytes asked for, not the 32 of the two paragraphs they occupy.
    EXPECT_EQ(second.Bytes().size(), 17u);
  }
  // The freed block comes back zero-filled at the same place.
  platform::ConventionalBuffer again(1000);
  EXPECT_EQ(again.Address().Segment, firstAddress.Segment);
  for (uint8_t byte : again.Bytes()) ASSERT_EQ(byte, 0);
  EXPECT_EQ(platform::RealView(again.Address(), 1000).data(), again.Bytes().data());

  // The arena holds 632 KB, so about 31 KB remain after this block and the 1000 bytes before it,
  // too little for the next 100 KB.
  platform::ConventionalBuffer most(600 * 1024);
  EXPECT_FALSE(most.Empty());
  platform::ConventionalBuffer tooMuch(100 * 1024);
  EXPECT_TRUE(tooMuch.Empty());
  EXPECT_EQ(tooMuch.Address().Segment, 0);
  EXPECT_TRUE(tooMuch.Bytes().empty());
  EXPECT_TRUE(platform::ConventionalBuffer(0).Empty());
}

// The arena runs from segment 0x200 to the video memory at 0xA000.
TEST_F(DriverMemoryMap, ABlockMayEndExactlyAtTheArenaEnd) {
  constexpr uint32_t ArenaBytes = (0xA000 - 0x200) * 16;
  {
    platform::ConventionalBuffer all(ArenaBytes);
    ASSERT_FALSE(all.Empty());
    EXPECT_EQ(all.Address().Segment, 0x200);
  }
  // The full-size block must be gone by now, which its inner scope ensures; otherwise this refusal
  // would only show that the arena was occupied.
  EXPECT_TRUE(platform::ConventionalBuffer(ArenaBytes + 1).Empty());
}

}  // namespace
