// Whole games under the headless host: scripts in, screenshots out.
#include <cstdint>
#include <sstream>
#include <vector>

#include "gfx/library_procs.h"
#include "host/headless/headless.h"
#include "host/script.h"
#include "machine/devices.h"
#include "machine/display.h"
#include "tests/game/layout.h"
#include "tests/support/machine_test.h"
#include "tests/support/png_read.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_dir.h"
#include "video/framebuffer.h"
#include "video/shapes.h"

namespace {

// The scripts aim at the field of this start time.
constexpr double ScriptTimeOfDay = 43200;
constexpr const char* ScriptField =
    "0000000000\n"
    "0000000000\n"
    "1100011111\n"
    "*10001*11*\n"
    "1111111111\n"
    "002*201221\n"
    "002*201**1\n"
    "1111101221\n"
    "*100012210\n"
    "110001**10\n";

using rvtest::PixelAt;
using Rgb = rvtest::PixelRgb;

// Default palette entries as a shot shows them: 6-bit c becomes (c << 2) | (c >> 4).
Rgb Shown(uint8_t r6, uint8_t g6, uint8_t b6) {
  auto widen = [](uint8_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); };
  return {widen(r6), widen(g6), widen(b6)};
}
const Rgb Black = Shown(0, 0, 0);
const Rgb Blue = Shown(0, 0, 42);   // colour 1
const Rgb Red = Shown(42, 0, 0);    // colour 4
const Rgb PressedEdge = Shown(17, 17, 17);
const Rgb RaisedEdge = Shown(28, 28, 28);

int SquareCentre(int index) { return SquarePitch * index + 5; }

// Records, at every retrace, where the frame loop is, then plays the script.
class RecordingFrontend : public host::HeadlessFrontend {
 public:
  struct Retrace {
    int16_t FramePage;
    int16_t InputFrozen;
    uintptr_t StackDepth;  // where this call sits on the stack
  };
  std::vector<Retrace> Retraces;

  void OnRetrace() override {
    const int marker = 0;
    Retraces.push_back({Game.FramePage, Game.InputFrozen, reinterpret_cast<uintptr_t>(&marker)});
    host::HeadlessFrontend::OnRetrace();
  }
};

class MinesRun : public testing::Test {
 protected:
  static std::string ScriptPath(const std::string& name) {
    return std::string(RV_SOURCE_DIR) + "/tests/game/scripts/" + name + ".txt";
  }

  // The script file, then `extra` lines, played against MinesProgram on
  // the adapter.
  int Play(const std::string& script, const std::string& extra = "", const std::string& adapter = "default") {
    std::vector<host::ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(host::LoadScript(ScriptPath(script), lines, error)) << error;
    std::vector<host::ScriptLine> more;
    EXPECT_TRUE(host::ParseScript(extra, "extra", more, error)) << error;
    lines.insert(lines.end(), more.begin(), more.end());
    host::Script().Reset(std::move(lines), dir_.Path().string());

    machine::BootOptions options;
    options.TimeOfDaySeconds = ScriptTimeOfDay;
    options.Display = &frontend_;
    rvtest::BootForGame(options, adapter);
    if (HasFatalFailure()) return -1;
    const int status = rvtest::RunToEnd(MinesProgram);
    machine::AttachFrontend(nullptr);
    return status;
  }

  machine::Picture Shot(const std::string& name) {
    machine::Picture picture;
    EXPECT_TRUE(rvtest::ReadsPng(dir_.In(name + ".png"), picture));
    return picture;
  }

  rvtest::TempDir dir_{"rv_mines"};
  RecordingFrontend frontend_;
};

TEST(MinesScriptField, IsTheFieldTheScriptsAimAt) {
  rvtest::SetUpGameAt(ScriptTimeOfDay);
  EXPECT_EQ(rvtest::MinesPicture(), ScriptField)
      << "the random source changed: re-aim tests/game/scripts with GameLayout.DISABLED_Print";
}

TEST_F(MinesRun, WonGameShowsTheSecondsItTook) {
  EXPECT_EQ(Play("won"), 0);
  EXPECT_EQ(Game.Won, 1);
  // The script waits 300 refreshes (4.3 s) before flagging the ten mines.
  EXPECT_GE(Game.ElapsedSeconds, 4);
  EXPECT_LE(Game.ElapsedSeconds, 5);
  const machine::Picture won = Shot("won");
  ASSERT_EQ(won.Width, 320);
  ASSERT_EQ(won.Height, 200);

  // The result line alone is blue in its rows: nothing in row 1 of the
  // field is flagged or open. Compare it with the text drawn on a clear page.
  SetDrawPage(0);
  ClearScreen(0);
  PrintText(1, 20, std::string("you did it in:").append(NumberText(Game.ElapsedSeconds).View()), 1, -1);
  int textPixels = 0;
  for (int y = 20; y < 28; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool expected = GetPixel(Coord(x), Coord(y)) == 1;
      textPixels += expected;
      ASSERT_EQ(PixelAt(won, x, y) == Blue, expected) << x << "," << y;
    }
  }
  EXPECT_GT(textPixels, 50);
}

TEST_F(MinesRun, LostGameShowsEveryMineAndNoEndsOnTheTextScreen) {
  EXPECT_EQ(Play("lost", "key space\nwait 2\nkey n\n"), 0);
  EXPECT_EQ(Game.Exploded, 1);
  EXPECT_TRUE(machine::TextModeActive());
  uint16_t width = 0, height = 0;
  machine::DisplaySize(width, height);
  EXPECT_EQ(height, 400) << "the 80 x 25 text screen in the 8x16 font";

  const machine::Picture lost = Shot("lost");
  ASSERT_EQ(lost.Width, 320);
  for (int c = 1; c <= 10; ++c) {
    for (int r = 1; r <= 10; ++r) {
      if (ScriptField[(r - 1) * 11 + (c - 1)] != '*') continue;
      const Rgb disc = PixelAt(lost, SquareCentre(c), SquareCentre(r));
      EXPECT_EQ(disc, c == 7 && r == 4 ? Black : Red) << c << "," << r;
    }
  }
  // Around the opened mine the safe squares have opened: pressed tiles.
  EXPECT_EQ(PixelAt(lost, 13 * 6, 13 * 3), PressedEdge);
  EXPECT_EQ(PixelAt(lost, 13 * 8 - 1, 13 * 6 - 1), RaisedEdge) << "(8, 6) is not next to (7, 4)";
}

// Split windows and a card without window B change nothing the player sees.
TEST_F(MinesRun, TheWonGameLooksTheSameOnEveryCard) {
  ASSERT_EQ(Play("won"), 0);
  const machine::Picture expected = Shot("won");
  for (const char* adapter : {"split", "card2mb"}) {
    SCOPED_TRACE(adapter);
    EXPECT_EQ(Play("won", "", adapter), 0);
    EXPECT_EQ(Game.Won, 1);
    const machine::Picture won = Shot("won");
    ASSERT_EQ(won.Width, expected.Width);
    ASSERT_EQ(won.Height, expected.Height);
    EXPECT_TRUE(won.Rgb == expected.Rgb) << "the shot differs from the default card's";
  }
}

// A held button dragged over every square loses whatever the field.
std::string SweepToALoss() {
  std::ostringstream lines;
  lines << "press left\n";
  for (int c = 1; c <= 10; ++c) {
    for (int r = 1; r <= 10; ++r) lines << "move " << SquareCentre(c) << ' ' << SquareCentre(r) << "\nwait 1\n";
  }
  lines << "release left\nwait 3\n";
  return lines.str();
}

// A new game runs in the same loop as the first: every frame of every game
// waits for its retrace at the same depth of the stack, and the frames go on
// drawing on alternate pages.
TEST_F(MinesRun, YesStartsANewGameOnTheSameStackWithThePagesAlternating) {
  std::string replay = "key space\nwait 3\nkey Y\nwait 3\nkey y\nwait 3\n";
  replay += SweepToALoss() + "key x\nwait 3\nkey y\nwait 3\n";
  replay += SweepToALoss() + "key x\nwait 3\nkey n\n";
  EXPECT_EQ(Play("lost", replay), 0);
  const auto& retraces = frontend_.Retraces;
  int games = 0;
  for (size_t i = 1; i < retraces.size(); ++i) {
    const auto& before = retraces[i - 1];
    const auto& now = retraces[i];
    if (now.InputFrozen != 0) continue;
    if (before.InputFrozen != 0) ++games;
    EXPECT_EQ(now.StackDepth, retraces.front().StackDepth) << "retrace " << i;
    if (before.InputFrozen == 0) EXPECT_NE(now.FramePage, before.FramePage) << "retrace " << i;
  }
  EXPECT_EQ(games, 2) << "two new games after the first";
}

TEST_F(MinesRun, TheProgramEndsWithStatusZero) {
  const std::string script =
      dir_.Write("quit.txt", rvtest::ReadText(ScriptPath("lost")) + "key space\nwait 2\nkey n\n");
  const rvtest::Outcome run =
      rvtest::RunApp("mines", "--headless --time-of-day 43200 --script " + script + " --shots " + dir_.Path().string());
  ASSERT_NE(run.Status, -1) << "mines did not exit";
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(PixelAt(Shot("lost"), SquareCentre(7), SquareCentre(4)), Black);
}

}  // namespace
