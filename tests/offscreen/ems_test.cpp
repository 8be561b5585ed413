/*
 * Runs the EMS calls against an emulated machine with 4096 KB of EMS, which is 256 pages of 16384
 * bytes. The fixture boots that machine before each of its tests, while the two plain TEST groups
 * boot memory sizes of their own. Besides returned values, the tests look at the request log, at
 * real memory behind the page frame, and at the console after a call that ends the program.
 */
#include "offscreen/ems.h"

#include <array>

#include "gfx/mode_select.h"
#include "machine/devices.h"
#include "offscreen_support.h"
#include "platform/realmode.h"

namespace {

using machine::Request;

class OffscreenEms : public rvtest::OffscreenTest {};

TEST_F(OffscreenEms, AllocationAsksForBytesOver16384PlusOnePages) {
  struct Case {
    int32_t Bytes;
    uint32_t Pages;
  };
  // The division drops the remainder before one is added: 64000 gives 3 + 1 = 4, and an exact
  // 16384 gives 2, not 1.
  for (const Case c : {Case{64000, 4}, Case{16384, 2}, Case{16383, 1}, Case{0, 1}}) {
    rvtest::StartRequestLog();
    const uint16_t handle = EmsAlloc(c.Bytes);
    const auto asked = rvtest::LoggedOf(Request::EmsAllocate);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].A, c.Pages) << c.Bytes << " bytes";
    EXPECT_NE(handle, 0);
    EmsFree(handle);
  }
}

TEST_F(OffscreenEms, VersionByteReadsAsDecimalDigits) {
  EXPECT_FLOAT_EQ(EmsVersion(), 4.0f) << "the emulated driver reports 40h";
  struct Case {
    uint8_t Bcd;
    float Number;
  };
  // A letter ends the number where it stands.
  for (const Case c : {Case{0x40, 4.0f}, Case{0x32, 3.2f}, Case{0x49, 4.9f}, Case{0x4A, 4.0f}, Case{0xA1, 0.0f}})
    EXPECT_FLOAT_EQ(EmsVersionNumber(c.Bcd), c.Number) << int{c.Bcd};
}

TEST(OffscreenEmsDetection, NeedsTheDeviceNameAtTheVectorsSegment) {
  rvtest::BootMemory(4096, 0);
  EXPECT_EQ(EmsPresent(), -1);
  // The vector still points at the driver; only the name is gone.
  const platform::FarAddress vector = platform::DosGetInterruptVector(0x67);
  // Differs from the standard EMMXXXX0 in its last character alone, so a check of fewer than eight
  // characters would still find a driver.
  const std::array<uint8_t, 8> other{'E', 'M', 'M', 'X', 'X', 'X', 'X', '1'};
  platform::WriteReal({vector.Segment, 0x0A}, other);
  EXPECT_EQ(EmsPresent(), 0);

  rvtest::BootMemory(0, 0);
  EXPECT_EQ(EmsPresent(), 0) << "no driver: the vector points at an IRET";
}

TEST(OffscreenEmsFatal, RefusedAllocationsEndOnTheTextScreen) {
  struct Case {
    const char* What;
    int32_t FirstBytes;   // allocated before, to use up free pages
    int32_t Bytes;
    const char* Message;
  };
  // Of 256 pages, 5 MB wants 321. 3 MB takes 193 and leaves 63, too few for the 129 of 2 MB.
  // 0x7FFFFFFF bytes makes 131072 pages, whose low 16 bits are 0, so a plain cut to 16 bits would
  // not ask for too much.
  const Case cases[] = {
      {"87h: more than the system has", 0, 5 * 1024 * 1024, "Error:Out of expanded memory"},
      {"88h: more than is free", 3 * 1024 * 1024, 2 * 1024 * 1024, "EMM:Critical Error"},
      {"count past 16 bits asks for all", 0, 0x7FFFFFFF, "Error:Out of expanded memory"},
  };
  for (const Case& c : cases) {
    rvtest::BootMemory(4096, 16384);
    int16_t depth = 8;
    SetMode320x200(depth);
    if (c.FirstBytes != 0) EmsAlloc(c.FirstBytes);
    EXPECT_EQ(rvtest::RunToEnd([&] { EmsAlloc(c.Bytes); }), 1) << c.What;
    EXPECT_EQ(rvtest::LastConsoleLine(), c.Message) << c.What;
    EXPECT_TRUE(machine::TextModeActive()) << c.What;
  }
}

TEST_F(OffscreenEms, EveryOtherFailedRequestIsCritical) {
  const uint16_t handle = EmsAlloc(100);
  // The unary + turns each lambda into a plain function pointer, giving the list one element type.
  const auto requests = {
      +[](uint16_t h) { EmsMapPage(h, 0, 1); },   // one page only
      +[](uint16_t h) { EmsMapPage(h, 4, 0); },   // four physical pages
      +[](uint16_t) { EmsFree(77); },
  };
  for (auto request : requests) {
    EXPECT_EQ(rvtest::RunToEnd([&] { request(handle); }), 1);
    EXPECT_EQ(rvtest::LastConsoleLine(), "EMM:Critical Error");
  }
}

TEST_F(OffscreenEms, QueriesAnswerFromTheDriver) {
  EXPECT_EQ(EmsPageFrame(), 0xD000);
  EXPECT_EQ(EmsTotalPages(), 256);
  // 40000 bytes take 2 + 1 = 3 pages, hence 253 left of 256.
  const uint16_t handle = EmsAlloc(40000);
  EXPECT_EQ(EmsFreePages(), 253);
  EmsFree(handle);
  EXPECT_EQ(EmsFreePages(), 256);
  EXPECT_EQ(EmsMappablePageCount(), 4);
}

TEST_F(OffscreenEms, MappablePagesFillOnlyWhatTheArrayHolds) {
  // Room for two entries and a canary: the driver lists four.
  std::array<uint8_t, 10> array;
  array.fill(0xCC);
  // An entry is four bytes, segment then page number, low byte first. Nine bytes hold two entries;
  // the ninth must stay untouched, as half an entry is not written.
  EmsMappablePages(std::span(array).first(9));
  const std::array<uint8_t, 10> expected{0x00, 0xD0, 0, 0, 0x00, 0xD4, 1, 0, 0xCC, 0xCC};
  EXPECT_EQ(array, expected);
}

TEST_F(OffscreenEms, MappedPageIsSeenInTheFrame) {
  const uint16_t handle = EmsAlloc(40000);
  EmsMapPage(handle, 1, 2);
  const std::array<uint8_t, 3> bytes{1, 2, 3};
  platform::WriteReal({0xD400, 0x10}, bytes);
  // Logical page 2 now shows at physical page 3 too. Each page spans 400h paragraphs, so bytes
  // written at D400 are read back at DC00.
  EmsMapPage(handle, 3, 2);
  std::array<uint8_t, 3> back{};
  platform::ReadReal({0xDC00, 0x10}, back);
  EXPECT_EQ(back, bytes);
}

}  // namespace
