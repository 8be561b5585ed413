// The smaller services: mouse driver, keyboard buffer, tick and time, the
// random source, files, and the console.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/devices.h"
#include "machine/input.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/timer.h"
#include "tests/support/machine_test.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_literals;

// ---- mouse -----------------------------------------------------------------

struct HandlerCall {
  uint16_t Events, Buttons, X, Y;
  // Lets a whole vector of recorded calls be compared in one expectation, so order and count are
  // checked as well as the values.
  bool operator==(const HandlerCall&) const = default;
};
std::vector<HandlerCall> handlerCalls;
void RecordMouse(uint16_t events, uint16_t buttons, uint16_t x, uint16_t y) {
  handlerCalls.push_back({events, buttons, x, y});
}

class DriverMouse : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The list is global because the handler is a plain function, so calls recorded by an earlier
    // test have to be dropped here.
    handlerCalls.clear();
  }
};

TEST_F(DriverMouse, HandlerGetsTheEventsOfItsMask) {
  using machine::MouseButton;
  // Mask 1Fh lets through move (01h), left down (02h), left up (04h), right down (08h) and right
  // up (10h).
  platform::MouseSetEventHandler(0x1F, RecordMouse);
  machine::MouseMoveTo(10, 20);
  machine::MouseButtonChange(MouseButton::Left, true);
  machine::MouseButtonChange(MouseButton::Right, true);
  machine::MouseButtonChange(MouseButton::Left, false);
  machine::MouseButtonChange(MouseButton::Middle, true);  // 20h is not in the mask
  machine::MouseMoveTo(10, 20);                            // no change, no event
  // Right and middle are still held here, so the report carries 01h, 10h and 40h; masked with 1Fh
  // that leaves 11h, delivered as one call with the buttons already 0.
  machine::MouseReport(11, 21, 0);  // move, right up and middle up at once: 40h is masked out
  const std::vector<HandlerCall> expected = {
      {0x01, 0, 10, 20}, {0x02, 1, 10, 20}, {0x08, 3, 10, 20}, {0x04, 2, 10, 20}, {0x11, 0, 11, 21}};
  EXPECT_EQ(handlerCalls, expected);

  // A mask of 0 silences the driver even though a handler is still given.
  platform::MouseSetEventHandler(0, RecordMouse);
  machine::MouseMoveTo(50, 50);
  EXPECT_EQ(handlerCalls.size(), expected.size());
}

TEST_F(DriverMouse, PositionsStayWithinTheRanges) {
  platform::MouseSetEventHandler(0x1F, RecordMouse);
  machine::MouseMoveTo(1000, -5);
  EXPECT_EQ(machine::MouseX(), 639);
  EXPECT_EQ(machine::MouseY(), 0);

  // Reversed ends are put in order, and the pointer is pulled inside.
  platform::MouseSetHorizontalRange(300, 100);
  platform::MouseSetVerticalRange(50, 150);
  EXPECT_EQ(machine::MouseX(), 300);
  EXPECT_EQ(machine::MouseY(), 50);
  // Both coordinates lie outside the ranges, 0 under 100 and 199 over 150, and the handler must
  // see the clamped pair, not the requested one.
  machine::MouseMoveTo(0, 199);
  EXPECT_EQ(handlerCalls.back(), (HandlerCall{0x01, 0, 100, 150}));

  // Setting the position clamps too and calls no handler.
  const size_t calls = handlerCalls.size();
  // The pointer really moves, from y 150 to 50, so the unchanged call count is not just the result
  // of a position that stayed the same.
  platform::MouseSetPosition(5, 5);
  EXPECT_EQ(machine::MouseX(), 100);
  EXPECT_EQ(machine::MouseY(), 50);
  EXPECT_EQ(handlerCalls.size(), calls);
}

// ---- keyboard --------------------------------------------------------------

class DriverKeyboard : public rvtest::MachineTest {};

TEST_F(DriverKeyboard, NamesGiveTheirBufferText) {
  // Keys without a character are two bytes, a zero and then a code. The s suffix keeps that
  // leading zero, which would end an ordinary C string at length 0.
  const std::pair<const char*, std::string> cases[] = {
      {"a", "a"},         {"F", "F"},           {"enter", "\r"},      {"esc", "\x1b"},
      {"space", " "},     {"backspace", "\b"},  {"up", "\0\x48"s},    {"pgdn", "\0\x51"s},
      {"del", "\0\x53"s}, {"f1", "\0\x3b"s},    {"F10", "\0\x44"s},   {"f11", "\0\x85"s},
      {"f12", "\0\x86"s}, {"nosuchkey", ""},    {"\x01", ""},         {"", ""},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(machine::KeyText(name), text) << name;
  // An unknown name must also leave the buffer empty, which the following read confirms.
  EXPECT_FALSE(machine::PressNamedKey("nosuchkey"));
  EXPECT_EQ(platform::ReadKey(), "");
}

TEST_F(DriverKeyboard, BufferHoldsFifteenKeysAndDropsTheRest) {
  // Twenty letters, a to t, are pushed; a to o fit, and the later ones are lost rather than
  // pushing out the oldest.
  for (char c = 'a'; c < 'a' + 20; ++c) machine::PushKey(std::string(1, c));
  std::string taken;
  // An empty string means that no key is waiting, and that is what ends the loop.
  for (std::string key = platform::ReadKey(); !key.empty(); key = platform::ReadKey()) taken += key;
  EXPECT_EQ(taken, "abcdefghijklmno");
}

// Make code 0 (the reader's "none waits") and codes with the break bit are
// not make codes: queued, they would hide the keys behind them. The queue
// keeps the last 64 codes.
TEST_F(DriverKeyboard, ScanCodesSkipNonMakeCodesAndKeepTheLast64) {
  machine::KeyTransition(0, true);
  machine::KeyTransition(0x9E, true);
  machine::KeyTransition(0x80, true);
  machine::KeyTransition(0x1E, true);
  EXPECT_EQ(platform::ReadScanCode(), 0x1E);
  EXPECT_EQ(platform::ReadScanCode(), 0);
  for (uint8_t code = 1; code <= 70; ++code) machine::KeyTransition(code, code % 2 == 0);
  std::vector<uint8_t> taken;
  for (uint8_t code = platform::ReadScanCode(); code != 0; code = platform::ReadScanCode()) taken.push_back(code);
  ASSERT_EQ(taken.size(), 64u);
  EXPECT_EQ(taken.front(), 7 | platform::BreakBit);  // odd codes go up
  EXPECT_EQ(taken.back(), 70);
}

// In real time a loop on an empty key buffer or scan-code queue is a wait:
// its polls sleep until the next retrace instead of spinning through the
// frame. Counted in polls, whatever the machine's speed.
TEST_F(DriverKeyboard, ALoopOnAnEmptyBufferSleepsUntilTheRetrace) {
  const auto profile = rvtest::LoadedProfile();
  ASSERT_TRUE(profile);
  machine::BootOptions options;
  options.Time = machine::TimeMode::Real;
  for (const auto read : {+[] { platform::ReadKey(); }, +[] { platform::ReadScanCode(); }}) {
    rvtest::BootProfile(*profile, options);
    // From just after a retrace, so that a slow start cannot find the
    // next one already due.
    const auto pollsToNextRetrace = [read] {
      const uint64_t frame = machine::FrameNumber();
      int polls = 0;
      for (; machine::FrameNumber() == frame && polls < 100000; ++polls) read();
      return polls;
    };
    pollsToNextRetrace();
    EXPECT_LE(pollsToNextRetrace(), 10);
  }
}

TEST_F(DriverKeyboard, ReadingCostsAPollAndWaitingLastsUntilAKeyComes) {
  const uint64_t before = machine::Now();
  platform::ReadKey();
  EXPECT_EQ(machine::Now() - before, machine::PollCost);

  struct ThirdRetracePressesUp : machine::Frontend {
    int Retraces = 0;
    void OnRetrace() override {
      if (++Retraces == 3) machine::PressNamedKey("up");
    }
  } frontend;
  machine::AttachFrontend(&frontend);
  EXPECT_EQ(platform::WaitKey(), "\0\x48"s);
  EXPECT_EQ(frontend.Retraces, 3);
  EXPECT_GE(machine::Now(), 3 * machine::RefreshPeriod());
  machine::AttachFrontend(nullptr);
}

// ---- tick, time and random -------------------------------------------------

int ticks = 0;
void CountTick() { ++ticks; }

class DriverTick : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ticks = 0;
  }
  // Lets virtual time pass in polls of 1 ms.
  static void RunFor(double seconds) {
    const auto steps = static_cast<int>(std::lround(seconds * 1000));
    for (int i = 0; i < steps; ++i) machine::Poll(1'000'000, machine::Waiting::Retrace);
  }
};

// In real time only a program that waits sleeps: a key poll once a frame
// after the wait for the retrace, or after a stretch of drawing, must not,
// or the program loses the frame it is drawing.
TEST(PollSleeps, OnlyARepeatedWaitCloseAfterTheLastPoll) {
  using machine::Waiting;
  struct Case {
    Waiting Last, Now;
    uint64_t Since;
    bool Sleeps;
  };
  const Case cases[] = {
      {Waiting::Retrace, Waiting::Retrace, 0, true},    // a loop on port 3DAh
      {Waiting::KeyPoll, Waiting::KeyPoll, machine::BusyLoopGap - 1, true},
      {Waiting::KeyPoll, Waiting::KeyPoll, machine::BusyLoopGap, false},  // the program worked between
      {Waiting::Retrace, Waiting::KeyPoll, 0, false},   // the frame's key poll after its wait
      {Waiting::KeyWait, Waiting::KeyWait, 0, true},
      {Waiting::KeyPoll, Waiting::ScanCodePoll, 0, false},
      {Waiting::KeyPoll, Waiting::Nothing, 0, false},       // a key was there
      {Waiting::Nothing, Waiting::Nothing, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(machine::PollSleeps(c.Last, c.Now, c.Since), c.Sleeps)
        << int(c.Last) << " then " << int(c.Now) << " after " << c.Since << " ns";
}

// A sleeping poll wakes at the first thing that can change; a look at the
// keys stays short only while the program waits for the retrace between
// its looks (the game's frame), not at a prompt that looks at nothing else.
TEST(WakeTime, NextRetraceTickOrPulseEndAndTheKeyLookLimit) {
  using machine::Waiting;
  constexpr uint64_t Now = 100'000'000;
  constexpr uint64_t Retrace = Now + 14'000'000;
  constexpr uint64_t None = UINT64_MAX;
  constexpr uint64_t ShortLook = Now + machine::KeyPollSleepLimit;
  struct Case {
    Waiting WaitingOn;
    uint64_t Tick, PulseEnd;
    bool RetraceAwaited;
    uint64_t Wakes;
  };
  const Case cases[] = {
      {Waiting::Retrace, None, 0, true, Retrace},
      {Waiting::Retrace, Now + 5, 0, true, Now + 5},              // the tick comes first
      {Waiting::Retrace, None, Now + 60'000, true, Now + 60'000},  // the pulse ends first
      {Waiting::KeyPoll, None, 0, true, ShortLook},                // the game's frame
      {Waiting::ScanCodePoll, None, 0, true, ShortLook},
      {Waiting::KeyPoll, None, 0, false, Retrace},                 // the prompt
      {Waiting::ScanCodePoll, Now + 7, 0, false, Now + 7},
      {Waiting::KeyWait, None, 0, true, Retrace},
  };
  for (const Case& c : cases) {
    const machine::Upcoming upcoming{Now, Retrace, c.Tick, c.PulseEnd, c.RetraceAwaited};
    EXPECT_EQ(machine::WakeTime(c.WaitingOn, upcoming), c.Wakes)
        << int(c.WaitingOn) << " tick " << c.Tick << " pulse end " << c.PulseEnd << " awaited " << c.RetraceAwaited;
  }
}

TEST_F(DriverTick, ArmedTickComesEveryPeriodOnceSwitchedOn) {
  platform::TickSet(0.5, CountTick);
  RunFor(1.2);
  EXPECT_EQ(ticks, 0);  // set but not switched on
  platform::TickOn();
  // With a period of 0.5, ticks fall at 0.5 and 1.0 seconds after switching on. The 1.2 seconds
  // spent switched off add none.
  RunFor(1.2);
  EXPECT_EQ(ticks, 2);
}

TEST_F(DriverTick, OffDropsThePendingTickAndOnOrSetRestartsThePeriod) {
  platform::TickOn();
  platform::TickSet(1.0, CountTick);
  // Stops 0.1 seconds short of the tick, so the next 0.5 seconds would reach it if switching off
  // left it pending.
  RunFor(0.9);
  platform::TickOff();
  RunFor(0.5);
  EXPECT_EQ(ticks, 0);
  platform::TickOn();
  // Had the 0.9 seconds from before the switch-off been kept, the tick would come early in this
  // run. It comes 1.0 seconds after TickOn, within the next 0.2.
  RunFor(0.9);
  EXPECT_EQ(ticks, 0);
  RunFor(0.2);
  EXPECT_EQ(ticks, 1);

  // The last tick came 0.1 seconds before the end of the previous run, so this brings the period
  // to 0.9 and the next tick is close when the timer is set again.
  RunFor(0.8);
  platform::TickSet(1.0, CountTick);  // re-arming restarts the second
  RunFor(0.5);
  EXPECT_EQ(ticks, 1);
  RunFor(0.6);
  EXPECT_EQ(ticks, 2);
}

TEST_F(DriverTick, UnusablePeriodsNeverComeDue) {
  platform::TickOn();
  // A zero period taken literally would be due at every poll, and NaN compares false with
  // everything, so neither can be left to a plain comparison of times.
  for (double period : {0.0, -1.0, std::nan("")}) {
    platform::TickSet(period, CountTick);
    RunFor(0.1);
  }
  EXPECT_EQ(ticks, 0);
}

TEST_F(DriverTick, TimeOfDayRunsFromTheBootValueAndWrapsAtMidnight) {
  RunFor(2.0);
  EXPECT_NEAR(platform::TimeOfDay(), 12 * 3600.0 + 2.0, 1e-9);

  const auto profile = rvtest::LoadedProfile();
  ASSERT_TRUE(profile);
  machine::BootOptions options;
  options.TimeOfDaySeconds = 86399.5;
  machine::Boot(*profile, options);
  RunFor(1.0);
  EXPECT_NEAR(platform::TimeOfDay(), 0.5, 1e-9);

  // Midnight itself is the day's second 0, not its second 86400.
  options.TimeOfDaySeconds = 86399.0;
  machine::Boot(*profile, options);
  RunFor(1.0);
  EXPECT_EQ(platform::TimeOfDay(), 0.0);
}

TEST_F(DriverTick, RandomFractionsRepeatPerSeedAndSpreadOverTheUnitInterval) {
  auto draw = [](double seed) {
    platform::SeedRandom(seed);
    std::vector<float> values(4000);
    for (float& value : values) value = platform::RandomFraction();
    return values;
  };
  const std::vector<float> first = draw(43200.25);
  EXPECT_EQ(draw(43200.25), first);
  // The seeds differ by just a quarter, so the fraction of the seed has to count too.
  EXPECT_NE(draw(43200.5), first);

  // The game's one-in-ten test: floor(f * 10) + 1 == 1.
  int ones = 0;
  double sum = 0;
  for (float value : first) {
    ASSERT_GE(value, 0.0f);
    ASSERT_LT(value, 1.0f);
    // Multiplying by 2 to the 24th changes just the exponent of a float and loses nothing, so a
    // whole result shows that the value is a multiple of 1/16777216.
    EXPECT_EQ(value * 16777216.0f, std::floor(value * 16777216.0f));  // 24 bits
    // The sum is compared with 1 and the resulting bool is added: 0.07 gives 0 + 1 == 1 and
    // counts, 0.25 gives 2 + 1 and does not.
    ones += static_cast<int>(std::floor(value * 10)) + 1 == 1;
    sum += value;
  }
  EXPECT_NEAR(sum / static_cast<double>(first.size()), 0.5, 0.03);
  // One in ten of 4000 draws is 400. The seed is fixed, so the result is the same on each run and
  // the margin does not make the test flaky.
  EXPECT_NEAR(ones, 400, 80);
}

// ---- files -----------------------------------------------------------------

class DriverFiles : public rvtest::MachineTest {
 protected:
  // The folder goes with the fixture, once the locked file may be removed.
  void TearDown() override {
    machine::ResetFiles();
    std::error_code ignored;
    std::filesystem::permissions(directory_.Path() / "locked", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::string PathOf(const char* name) const { return directory_.In(name); }
  rvtest::TempDir directory_{"rv_files"};
};

TEST_F(DriverFiles, OpenCreatesWritesAtOffsetsAndReadsPastTheEndAsZero) {
  const platform::FileHandle file = platform::FileOpen(PathOf("new.bin"));
  ASSERT_NE(file, platform::NoFile);
  EXPECT_TRUE(std::filesystem::exists(directory_.Path() / "new.bin"));
  EXPECT_EQ(platform::FileLength(file), 0);

  const uint8_t abc[] = {'a', 'b', 'c'};
  ASSERT_TRUE(platform::FileWrite(file, 10, abc));
  EXPECT_EQ(platform::FileLength(file), 13);
  std::vector<uint8_t> into(8, 0xAA);
  EXPECT_EQ(platform::FileRead(file, 9, into), 4u);
  EXPECT_EQ(into, (std::vector<uint8_t>{0, 'a', 'b', 'c', 0, 0, 0, 0}));

  ASSERT_TRUE(platform::FileTruncate(file, 11));
  EXPECT_EQ(platform::FileLength(file), 11);
  std::fill(into.begin(), into.end(), 0xAA);
  EXPECT_EQ(platform::FileRead(file, 50, into), 0u);
  EXPECT_EQ(into, std::vector<uint8_t>(8, 0));
  platform::FileClose(file);

  // A second open finds the same bytes.
  const platform::FileHandle again = platform::FileOpen(PathOf("new.bin"));
  uint8_t one[1] = {};
  EXPECT_EQ(platform::FileRead(again, 10, one), 1u);
  EXPECT_EQ(one[0], 'a');
}

TEST_F(DriverFiles, HandlesThatNameNoOpenFileAreRefused) {
  const platform::FileHandle closed = platform::FileOpen(PathOf("x"));
  platform::FileClose(closed);
  const uint8_t byte[1] = {1};
  for (platform::FileHandle handle : {platform::NoFile, 0, closed, 999}) {
    std::vector<uint8_t> into(4, 0xAA);
    EXPECT_EQ(platform::FileLength(handle), -1);
    EXPECT_EQ(platform::FileRead(handle, 0, into), 0u);
    EXPECT_EQ(into, std::vector<uint8_t>(4, 0));
    EXPECT_FALSE(platform::FileWrite(handle, 0, byte));
    EXPECT_FALSE(platform::FileTruncate(handle, 0));
    platform::FileClose(handle);
  }
  EXPECT_EQ(platform::FileOpen(""), platform::NoFile);
  EXPECT_EQ(platform::FileOpen(directory_.Path().string()), platform::NoFile);
  EXPECT_EQ(platform::FileOpen(PathOf("missing/dir/file")), platform::NoFile);

  const platform::FileHandle open = platform::FileOpen(PathOf("y"));
  machine::ResetFiles();
  EXPECT_EQ(platform::FileLength(open), -1);
}

// Capacity doubles from one, so 64 open files fill the table exactly and
// the handle after the last lies past its end, not in spare room. Only
// reads here: a write or close through a stray entry could harm any file.
TEST_F(DriverFiles, TheHandleOnePastTheOpenFilesIsRefused) {
  constexpr int Open = 64;
  platform::FileHandle last = platform::NoFile;
  for (int i = 0; i < Open; ++i) last = platform::FileOpen(PathOf(("f" + std::to_string(i)).c_str()));
  ASSERT_NE(last, platform::NoFile);
  const platform::FileHandle past = last + 1;
  std::vector<uint8_t> into(4, 0xAA);
  EXPECT_EQ(platform::FileLength(past), -1);
  EXPECT_EQ(platform::FileRead(past, 0, into), 0u);
  EXPECT_EQ(platform::FileLength(last), 0);
}

// A replacement shows under its name only once committed; a link is
// followed, and the old file's permissions stay.
TEST_F(DriverFiles, AReplacementTakesItsNameOnlyWhenCommitted) {
  namespace fs = std::filesystem;
  const auto write = [](platform::FileHandle file, std::string_view text) {
    return platform::FileWrite(file, 0, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  };
  const std::string target = directory_.Write("picture", "old");
  ::chmod(target.c_str(), 0640);
  fs::create_symlink(target, PathOf("link"));
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory_.Path())) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> before{"link", "picture"};

  const platform::FileHandle dropped = platform::FileOpenReplacement(PathOf("link"));
  ASSERT_NE(dropped, platform::NoFile);
  ASSERT_TRUE(write(dropped, "half"));
  EXPECT_EQ(rvtest::ReadText(target), "old");
  platform::FileClose(dropped);
  EXPECT_EQ(rvtest::ReadText(target), "old");
  EXPECT_EQ(names(), before) << "the closed replacement is gone";

  const platform::FileHandle kept = platform::FileOpenReplacement(PathOf("link"));
  EXPECT_EQ(platform::FileLength(kept), 0);
  ASSERT_TRUE(write(kept, "new"));
  EXPECT_TRUE(platform::FileCommit(kept));
  EXPECT_EQ(rvtest::ReadText(target), "new");
  EXPECT_TRUE(fs::is_symlink(PathOf("link")));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(names(), before);
  EXPECT_FALSE(platform::FileCommit(kept)) << "closed by its commit";

  // What is no plain file is opened in place, as FileOpen does, never
  // renamed over: a FIFO, made here so that a fault cannot replace a device
  // the machine shares.
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0600), 0);
  const platform::FileHandle fifo = platform::FileOpenReplacement(PathOf("fifo"));
  ASSERT_NE(fifo, platform::NoFile);
  EXPECT_TRUE(platform::FileCommit(fifo));
  EXPECT_TRUE(fs::is_fifo(PathOf("fifo")));
  EXPECT_EQ(names(), (std::vector<std::string>{"fifo", "link", "picture"}));
  EXPECT_EQ(platform::FileOpenReplacement(PathOf("missing/dir/file")), platform::NoFile);
}

// A commit whose rename fails (the target became a folder meanwhile) says
// so, and leaves no staged file behind.
TEST_F(DriverFiles, AFailedCommitLeavesNoStagedFile) {
  const std::string target = directory_.Write("picture", "old");
  const platform::FileHandle file = platform::FileOpenReplacement(target);
  ASSERT_NE(file, platform::NoFile);
  std::filesystem::remove(target);
  std::filesystem::create_directories(directory_.Path() / "picture" / "inside");
  EXPECT_FALSE(platform::FileCommit(file));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory_.Path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"picture"});
}

// A replacement has the mode of the file it replaces, bits the umask
// would take included, or, for a new file, 0666 less the umask.
TEST_F(DriverFiles, AReplacementHasTheOldFilesModeOrANewFilesMode) {
  struct Case {
    const char* What;
    std::optional<mode_t> Existing;
    mode_t Expected;
  };
  const Case cases[] = {
      {"existing", 0666, 0666},
      {"new", std::nullopt, 0644},
  };
  const mode_t umask = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string target = PathOf(c.What);
    if (c.Existing) {
      directory_.Write(c.What, "old");
      ::chmod(target.c_str(), *c.Existing);
    }
    const platform::FileHandle file = platform::FileOpenReplacement(target);
    const uint8_t data[] = {'n', 'e', 'w'};
    EXPECT_TRUE(platform::FileWrite(file, 0, data));
    EXPECT_TRUE(platform::FileCommit(file));
    EXPECT_EQ(rvtest::ReadText(target), "new");
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(c.Expected));
  }
  ::umask(umask);
}

// A staged name already taken (left by an earlier run of the same process
// id) is passed over for the next one: the replacement is still staged,
// and the stray file is left as it was.
TEST_F(DriverFiles, AStagedNameAlreadyTakenIsPassedOver) {
  const std::string target = directory_.Write("picture", "old");
  const std::string stray = directory_.Write(".picture." + std::to_string(::getpid()) + "-0.part", "stray");
  const platform::FileHandle file = platform::FileOpenReplacement(target);
  const uint8_t data[] = {'n', 'e', 'w'};
  ASSERT_TRUE(platform::FileWrite(file, 0, data));
  EXPECT_EQ(rvtest::ReadText(target), "old") << "written in place, not staged";
  EXPECT_TRUE(platform::FileCommit(file));
  EXPECT_EQ(rvtest::ReadText(target), "new");
  EXPECT_EQ(rvtest::ReadText(stray), "stray");
}

// A file without write permission, opened by a user who may not write it
// (nobody, when the tests run as root, who may write any file): it is read,
// its writes are refused, and it is never replaced, though its folder would
// let it be.
class DriverFilesUnprivileged : public DriverFiles {
 protected:
  void SetUp() override {
    DriverFiles::SetUp();
    path_ = directory_.Write("locked", "ok");
    ::chmod(path_.c_str(), 0444);
    ::chmod(directory_.Path().c_str(), 0777);
  }
  // Runs `check` in a child process as that user; false when it fails.
  template <typename Check>
  bool PassesUnprivileged(Check check) {
    const pid_t child = ::fork();
    if (child == 0) {
      constexpr uid_t Nobody = 65534;
      if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
        ::_exit(CannotDropRoot);
      ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == CannotDropRoot) ADD_FAILURE() << "cannot run as nobody";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  static constexpr int CannotDropRoot = 2;
  std::string path_;
};

TEST_F(DriverFilesUnprivileged, AFileThatCannotBeWrittenOpensReadOnly) {
  EXPECT_TRUE(PassesUnprivileged([&] {
    const platform::FileHandle reader = platform::FileOpen(path_);
    uint8_t back[2] = {};
    const uint8_t data[] = {'n', 'o'};
    return reader != platform::NoFile && platform::FileRead(reader, 0, back) == 2 && back[0] == 'o' &&
           !platform::FileWrite(reader, 0, data) && !platform::FileTruncate(reader, 0);
  }));
  EXPECT_EQ(rvtest::ReadText(path_), "ok");
}

TEST_F(DriverFilesUnprivileged, AFileThatCannotBeWrittenIsNotReplaced) {
  EXPECT_TRUE(PassesUnprivileged([&] {
    const platform::FileHandle file = platform::FileOpenReplacement(path_);
    const uint8_t data[] = {'n', 'o'};
    const bool refused = file != platform::NoFile && !platform::FileWrite(file, 0, data);
    platform::FileCommit(file);
    return refused;
  }));
  EXPECT_EQ(rvtest::ReadText(path_), "ok");
  EXPECT_EQ(std::filesystem::status(path_).permissions() & std::filesystem::perms::all, std::filesystem::perms(0444));
}

// ---- console ---------------------------------------------------------------

class DriverConsole : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    machine::SetConsoleEcho(false);
  }
  void TearDown() override { machine::SetConsoleEcho(true); }
  // The characters of one screen row.
  static std::string Row(int row, int columns = 80) {
    std::string text;
    const std::span<uint8_t> buffer = machine::TextBuffer();
    // The column count is also the row stride, so it must match the current text size: row 1
    // starts at byte 80 with 40 columns and at byte 160 with 80. Each cell is two bytes, the
    // character first.
    for (int column = 0; column < columns; ++column)
      text += static_cast<char>(buffer[static_cast<size_t>((row * columns + column) * 2)]);
    // For a blank row the search gives npos, and npos + 1 wraps to 0, so the result is an empty
    // string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST_F(DriverConsole, LinesGoToTheCursorRowAndScrollAtTheBottom) {
  platform::SelectTextScreen();
  for (int i = 0; i < 26; ++i) platform::PrintLine("line " + std::to_string(i));
  EXPECT_EQ(machine::ConsoleLines().size(), 26u);
  EXPECT_EQ(machine::ConsoleLines().front(), "line 0");
  // Each line ends with a new row, so the last one printed sits above a
  // blank bottom row where the cursor waits.
  EXPECT_EQ(Row(0), "line 2");
  EXPECT_EQ(Row(23), "line 25");
  EXPECT_EQ(Row(24), "");
  // The second byte of a cell is its attribute; the row brought in by scrolling must have 07h
  // there, not zero.
  EXPECT_EQ(machine::TextBuffer()[24 * 160 + 1], 0x07);
}

TEST_F(DriverConsole, LongLinesWrapAtTheScreenWidth) {
  platform::SetTextSize(40, 25);
  EXPECT_EQ(machine::RequestCount(machine::Request::TextSize), 1u);
  // 45 characters fill row 0 and leave five on row 1. The empty line then takes row 2, so "after"
  // lands on row 3.
  platform::PrintLine(std::string(45, 'x'));
  platform::PrintLine("");
  platform::PrintLine("after");
  EXPECT_EQ(Row(0, 40), std::string(40, 'x'));
  EXPECT_EQ(Row(1, 40), "xxxxx");
  EXPECT_EQ(Row(2, 40), "");
  EXPECT_EQ(Row(3, 40), "after");

  platform::SetTextSize(80, 25);
  EXPECT_EQ(Row(0), "");  // a new text screen starts blank at the top
  platform::SetTextSize(132, 25);  // no such screen: nothing changes
  platform::PrintLine("here");
  EXPECT_EQ(Row(0), "here");
}

TEST_F(DriverConsole, EndProgramUnwindsWithItsStatus) {
  // EndProgram leaves the lambda by unwinding, and RunToEnd turns that into the status it returns.
  EXPECT_EQ(rvtest::RunToEnd([] { platform::EndProgram(3); }), 3);
  EXPECT_EQ(machine::RequestCount(machine::Request::EndProgram), 1u);
}

}  // namespace
