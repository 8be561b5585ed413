// A mode set that meets a window granularity the bank-shift halving never
// reaches. The shipped profiles only hold powers of two, but a mode whose
// information request fails is set from the block left by the one before,
// so any granularity word can reach SetVideoMode.
#include <gtest/gtest.h>

#include "tests/support/machine_test.h"
#include "video/screen_state.h"

namespace {

constexpr int16_t Mode640x480x8 = 0x101;
constexpr int16_t UnlistedMode = 0x1FF;

TEST(ModeGranularity, OddGranularityInAStaleModeBlockStillEndsTheModeSet) {
  struct Case {
    uint16_t GranularityKb;
    uint16_t Shift;
  };
  for (const Case c : {Case{0, 0}, Case{48, 1}, Case{3, 5}, Case{100, 0}, Case{0xFFFF, 0}}) {
    rvtest::BootFresh();
    SetPixelFormat(0);
    SetVideoMode(Mode640x480x8);
    Screen.ModeInfo[vbe::WinGranularity] = static_cast<uint8_t>(c.GranularityKb & 0xFF);
    Screen.ModeInfo[vbe::WinGranularity + 1] = static_cast<uint8_t>(c.GranularityKb >> 8);

    SetVideoMode(UnlistedMode);
    EXPECT_EQ(Screen.BankShift, c.Shift) << "granularity " << c.GranularityKb;
    EXPECT_EQ(Screen.Width, 640) << "the rest of the stale block is used as it is";
    EXPECT_EQ(Screen.Height, 480);
  }
}

}  // namespace
