// The layer's pacing in virtual time and its key state and events from a
// script's `key` and `hold` lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/script.h"
#include "machine/input.h"
#include "retrovga/retrovga.h"
#include "tests/support/machine_test.h"

namespace {

// Plays script lines at each retrace, as the headless host does.
struct ScriptFrontend : machine::Frontend {
  // Script lines run only from here, so a test has to wait for a retrace before looking for their
  // effect.
  void OnRetrace() override { host::Script().OnRetrace(); }
};

class LayerTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::BootFresh("default", &frontend_);
    // Seconds count from this reset, so it follows the boot.
    rv::ResetFrameClock();
    rv::ResetInput();
  }
  // The script object is shared by the tests; emptying it keeps leftover lines from running in the
  // next one.
  void TearDown() override { host::Script().Reset({}, "."); }

  static void Play(const std::string& text) {
    std::vector<host::ScriptLine> lines;
    std::string error;
    // A failed ASSERT_TRUE returns from Play only, and needs a function returning void.
    ASSERT_TRUE(host::ParseScript(text, "test", lines, error)) << error;
    host::Script().Reset(std::move(lines), ".");
  }

  // The boot gets this by address, so it has to outlive the test body; a fixture member does.
  ScriptFrontend frontend_;
};

TEST_F(LayerTest, WaitRetraceReturnsAtEachRetraceStartOneRefreshApart) {
  int16_t depth = 8;
  SetMode320x200(depth);
  // Starts the measurement on a retrace edge, so that each later wait spans a whole period.
  rv::WaitRetrace();
  const uint64_t firstFrame = machine::FrameNumber();
  const double start = rv::Seconds();
  const double period = static_cast<double>(machine::RefreshPeriod()) / 1e9;
  for (int frame = 1; frame <= 70; ++frame) {
    rv::WaitRetrace();
    ASSERT_EQ(machine::FrameNumber(), firstFrame + uint64_t(frame));
    ASSERT_TRUE(machine::InRetrace());
    // Within the polls that found the retrace's start.
    EXPECT_NEAR(rv::FrameSeconds(), period, 2e-5);
  }
  // The tolerance is the same as for one frame: over 70 frames the polling error must not add up.
  EXPECT_NEAR(rv::Seconds() - start, 70 * period, 2e-5);
}

TEST_F(LayerTest, ShowPageShowsThePageAtTheNextRetrace) {
  int16_t depth = 8;
  SetMode320x200(depth);
  ASSERT_GE(GetMaxPage(), 1);
  const uint64_t before = machine::FrameNumber();
  rv::ShowPage(1);
  EXPECT_EQ(Screen.ViewPage, 1);
  // ShowPage does the waiting itself, and for exactly one retrace.
  EXPECT_EQ(machine::FrameNumber(), before + 1);
}

// `key` holds its key down for one retrace, `hold` for N; both type the
// key's text once.
TEST_F(LayerTest, ScriptKeysGiveStateEventsAndText) {
  // Right goes down at retrace 1 and, held for 3, comes up at retrace 4; a goes down at 1 and up
  // at 2.
  Play("key a\nhold right 3\nwait 5\n");
  rv::WaitRetrace();  // the first retrace runs both lines
  EXPECT_TRUE(rv::KeyDown(rv::Key::A));
  EXPECT_TRUE(rv::KeyDown(rv::Key::Right));
  rv::WaitRetrace();
  EXPECT_FALSE(rv::KeyDown(rv::Key::A));
  EXPECT_TRUE(rv::KeyDown(rv::Key::Right));
  rv::WaitRetrace();
  EXPECT_TRUE(rv::KeyDown(rv::Key::Right));
  rv::WaitRetrace();
  EXPECT_FALSE(rv::KeyDown(rv::Key::Right));

  std::vector<std::pair<rv::Key, bool>> events;
  // Events stay queued across the four waits; NextKeyEvent returns false once the queue is empty,
  // which ends the loop.
  for (rv::KeyEvent event; rv::NextKeyEvent(event);) events.emplace_back(event.Which, event.Pressed);
  const std::vector<std::pair<rv::Key, bool>> expected = {
      {rv::Key::A, true}, {rv::Key::Right, true}, {rv::Key::A, false}, {rv::Key::Right, false}};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(platform::ReadKey(), "a");
  // An extended key reads as a zero byte and its scan code. The length is given because a plain
  // literal would end at that zero.
  EXPECT_EQ(platform::ReadKey(), std::string("\0\x4d", 2));
  EXPECT_EQ(platform::ReadKey(), "");
}

// The machine's clock wraps at midnight; the layer's goes on.
TEST_F(LayerTest, SecondsGoOnPastMidnight) {
  machine::BootOptions options;
  options.Display = &frontend_;
  // Midnight comes 0.05 s after the boot, inside the ten frames below at any refresh rate under
  // 200 Hz.
  options.TimeOfDaySeconds = 86400 - 0.05;
  rvtest::BootProfile(*rvtest::LoadedProfile(), options);
  rv::ResetFrameClock();
  const double period = static_cast<double>(machine::RefreshPeriod()) / 1e9;
  double last = rv::Seconds();
  for (int frame = 0; frame < 10; ++frame) {
    rv::WaitRetrace();
    const double now = rv::Seconds();
    ASSERT_GT(now, last) << "frame " << frame;
    last = now;
  }
  // The clock was not reset on a retrace edge, so the first wait may be shorter than a period.
  EXPECT_NEAR(last, 10 * period, 2 * period);
}

// Events arriving faster than they are taken: the last 64 are kept.
TEST_F(LayerTest, KeyEventsKeepTheLatest64) {
  for (uint8_t code = 1; code <= 80; ++code) {
    machine::KeyTransition(code, true);
    // Polling after codes 40 and 80 moves 40 events at a time, under the machine's limit, so only
    // the layer's queue overflows. It drops the oldest 80 - 64 = 16, leaving 17 to 80.
    if (code % 40 == 0) rv::PollInput();  // the machine's own queue keeps 64 too
  }
  std::vector<uint8_t> taken;
  for (rv::KeyEvent event; rv::NextKeyEvent(event);) taken.push_back(static_cast<uint8_t>(event.Which));
  ASSERT_EQ(taken.size(), 64u);
  EXPECT_EQ(taken.front(), 17);
  EXPECT_EQ(taken.back(), 80);
}

// Parsing needs no booted machine, hence no fixture.
TEST(ScriptHold, BadHoldLinesAreRefused) {
  // In order: no count, a zero count, a count that is no number, an unknown key, a word too many.
  for (const char* line : {"hold a", "hold a 0", "hold a x", "hold nosuchkey 2", "hold a 2 3"}) {
    std::string error;
    EXPECT_FALSE(host::ParseScriptLine(line, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
  std::string error;
  const auto hash = host::ParseScriptLine("hold # 2", error);
  ASSERT_TRUE(hash) << error;
  EXPECT_EQ(hash->Text, "#");
}

TEST_F(LayerTest, ScanCodesOfShiftedCharactersAreTheirKeys) {
  EXPECT_EQ(machine::ScanCodeOf("A"), machine::ScanCodeOf("a"));
  EXPECT_EQ(machine::ScanCodeOf("!"), machine::ScanCodeOf("1"));
  EXPECT_EQ(machine::ScanCodeOf("space"), uint8_t{0x39});
  // Zero means that no key has this name.
  EXPECT_EQ(machine::ScanCodeOf("nosuchkey"), uint8_t{0});
}

TEST_F(LayerTest, MouseButtonsAsState) {
  int16_t depth = 8;
  SetMode320x200(depth);
  Play("press left\nwait 2\nrelease left\nwait 2\n");
  rv::WaitRetrace();
  EXPECT_TRUE(rv::ButtonDown(rv::Button::Left));
  EXPECT_FALSE(rv::ButtonDown(rv::Button::Right));
  // The release comes two retraces after the press, so it takes both waits to see it.
  rv::WaitRetrace();
  rv::WaitRetrace();
  EXPECT_FALSE(rv::ButtonDown(rv::Button::Left));
}

TEST_F(LayerTest, CloseRequestIsSeenAndMarksTheProgramAsWatching) {
  EXPECT_FALSE(rv::CloseRequested());
  EXPECT_TRUE(machine::ProgramWatchesClose());
  machine::RequestClose();
  EXPECT_TRUE(rv::CloseRequested());
}

}  // namespace
