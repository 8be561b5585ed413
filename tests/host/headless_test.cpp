/*
 * Runs small programs inside the test process through host::RunWithOptions, headless, and checks
 * the status, screenshot, frame count, clock and error text that come out. The fixture sends shots
 * to a temporary folder, and tests adjust its options before a run. Programs that must outlast
 * their script idle on ReadKey until the host ends the run; others return or call EndProgram.
 * Display and frame number are read after the run has returned, so they must outlive it.
 */
#include <gtest/gtest.h>

#include "gfx/mode_select.h"
#include "host/run.h"
#include "machine/display.h"
#include "machine/machine.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"
#include "video/framebuffer.h"

namespace {

class HostRun : public testing::Test {
 protected:
  void SetUp() override {
    options_.Headless = true;
    options_.ShotsDir = dir_.Path().string();
  }

  void WriteScript(const std::string& text) { options_.ScriptFile = dir_.Write("script.txt", text); }

  rvtest::TempDir dir_{"rv_host"};
  host::HostOptions options_;
};

// Lets virtual time pass until the host ends the run.
[[noreturn]] void IdleForever() {
  // The key is dropped, so a scripted "key a" cannot end the loop.
  for (;;) platform::ReadKey();
}

TEST_F(HostRun, ShotHoldsThePixelTheProgramDrew) {
  WriteScript("wait 2\nshot dot\n");
  const int status = host::RunWithOptions(options_, [] {
    int16_t depth = 8;
    SetMode320x200(depth);
    PutPixel(10, 20, 4);
    // Keeps the program alive while the script works through its wait to the shot.
    IdleForever();
  });
  EXPECT_EQ(status, 0);
  machine::Picture shot;
  ASSERT_TRUE(rvtest::ReadsPng(dir_.In("dot.png"), shot));
  ASSERT_EQ(shot.Width, 320);
  ASSERT_EQ(shot.Height, 200);
  // Default palette entry 4 is (2Ah, 0, 0): 2Ah widens to AAh.
  EXPECT_EQ(rvtest::PixelAt(shot, 10, 20), (rvtest::PixelRgb{0xAA, 0, 0}));
  EXPECT_EQ(shot.Rgb, machine::CaptureDisplay().Rgb);
}

// The run ends 2 seconds (140 retraces at 70 Hz) after the script is
// exhausted; a trailing wait is part of the script.
TEST_F(HostRun, EndsTwoSecondsAfterTheScript) {
  // On top of the closing 140 retraces, "key a" adds 1 and "wait 10" adds 11.
  const struct {
    std::string Script;
    uint64_t LastFrame;
  } cases[] = {
      {"", 140},
      {"key a\n", 141},
      {"wait 10\n", 151},
  };
  for (const auto& c : cases) {
    WriteScript(c.Script);
    EXPECT_EQ(host::RunWithOptions(options_, IdleForever), 0) << c.Script;
    EXPECT_EQ(machine::FrameNumber(), c.LastFrame) << c.Script;
  }
}

TEST_F(HostRun, StatusOfTheProgram) {
  EXPECT_EQ(host::RunWithOptions(options_, [] {}), 0);
  EXPECT_EQ(host::RunWithOptions(options_, [] { platform::EndProgram(5); }), 5);
}

TEST_F(HostRun, TimeOfDayIsNoonUnlessGiven) {
  double seconds = -1;
  const auto readClock = [&] { seconds = platform::TimeOfDay(); };
  ASSERT_EQ(host::RunWithOptions(options_, readClock), 0);
  // Noon is 12 * 3600 = 43200 seconds after midnight.
  EXPECT_NEAR(seconds, 43200.0, 0.01);
  options_.TimeOfDaySeconds = 100.0;
  ASSERT_EQ(host::RunWithOptions(options_, readClock), 0);
  EXPECT_NEAR(seconds, 100.0, 0.01);
}

TEST_F(HostRun, UnusableProfileOrScriptIsStatus2) {
  bool ran = false;
  options_.Adapter = "no-such-adapter";
  testing::internal::CaptureStderr();
  EXPECT_EQ(host::RunWithOptions(options_, [&] { ran = true; }), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");

  // Restores a usable adapter, so that only the script's second line can cause the status 2.
  options_.Adapter = "default";
  WriteScript("wait 1\nmove 1\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(host::RunWithOptions(options_, [&] { ran = true; }), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), options_.ScriptFile + ":2: expected 'move X Y'\n");
  // Covers both runs, since they share the flag.
  EXPECT_FALSE(ran);
}

}  // namespace
