/*
 * Checks the seconds counter, the text form of numbers, and how a game ends and begins again, by
 * calling ClockTick, RunFrame, AskPlayAgain and SetUpGame directly. The tests work through the
 * shared Game, Mouse and Screen records, so the order of set-up and calls matters. Keys are queued
 * before the frame or prompt meant to take them, and an empty ReadKey afterwards shows that none
 * was left over.
 */
#include <limits>
#include <vector>

#include "machine/devices.h"
#include "machine/input.h"
#include "platform/keyboard.h"
#include "tests/game/game_fixture.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"

namespace {

using rvtest::GameTest;

TEST(GameClockTest, CountsUntilWonAndStopsAtTheLargestCount) {
  struct Case {
    int16_t Won, Before, After;
  } const cases[] = {
      {0, 0, 1},
      {0, 32766, 32767},
      {0, 32767, 32767},  // saturates instead of wrapping negative
      {1, 17, 17},        // stands still after a win
  };
  for (const Case& c : cases) {
    ResetGameState();
    Game.Won = c.Won;
    Game.ElapsedSeconds = c.Before;
    ClockTick();
    EXPECT_EQ(Game.ElapsedSeconds, c.After) << "won " << c.Won << ", from " << c.Before;
  }
}

TEST(GameClockTest, NumberTextHasABlankOrTheSign) {
  EXPECT_EQ(NumberText(0).View(), " 0");
  EXPECT_EQ(NumberText(7).View(), " 7");
  EXPECT_EQ(NumberText(32767).View(), " 32767");
  EXPECT_EQ(NumberText(-12).View(), "-12");
  // The magnitude 2147483648 does not fit in int32_t, so a conversion that negated the value first
  // would overflow here.
  EXPECT_EQ(NumberText(INT32_MIN).View(), "-2147483648");
  EXPECT_EQ(NumberText(INT32_MAX).View(), " 2147483647");
}

// A field where (2, 2) is the only mine, already flagged: the first frame wins.
class GameEndTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    rvtest::LayField({"..........", ".*........", "..........", "..........", "..........",
                      "..........", "..........", "..........", "..........", ".........."});
    // Set after LayField, which clears the whole field and its flags.
    CellAt(2, 2).Flagged = 1;
  }
};

TEST_F(GameEndTest, KeyAfterTheGameEndsLeadsToThePrompt) {
  EXPECT_EQ(RunFrame(), FrameEnd::NextFrame);
  ASSERT_EQ(Game.Won, 1);
  // Queued only once the game is won, since a frame during play drops keys.
  machine::PushKey("q");
  EXPECT_EQ(RunFrame(), FrameEnd::GameOverKey);
  EXPECT_EQ(platform::ReadKey(), "") << "the key does not answer the prompt";
}

TEST_F(GameEndTest, KeyDuringPlayIsDropped) {
  CellAt(2, 2).Flagged = 0;
  // x 0 lies left of column 1, whose middle is at x 18, so the mouse touches no square.
  Mouse.MouseX = 0;
  machine::PushKey("q");
  EXPECT_EQ(RunFrame(), FrameEnd::NextFrame);
  EXPECT_EQ(platform::ReadKey(), "");
}

TEST_F(GameEndTest, ResultLineKeepsTheSecondsOfTheWin) {
  Game.ElapsedSeconds = 5;
  RunFrame();
  // Frames alternate between two pages, so the line is compared after two more frames, when the
  // page captured here is drawn again. Row 24 cuts through the result text.
  const int16_t page = Game.FramePage;
  std::vector<int32_t> line;
  for (int16_t x = 0; x < 160; ++x) line.push_back(GetPixel(x, 24));
  ClockTick();
  ClockTick();
  RunFrame();
  RunFrame();
  ASSERT_EQ(Game.FramePage, page);
  EXPECT_EQ(Game.ElapsedSeconds, 5);
  for (int16_t x = 0; x < 160; ++x) EXPECT_EQ(GetPixel(x, 24), line[static_cast<size_t>(x)]) << x;
}

// The page alternation carries over into a new game; only its set-up resets.
TEST_F(GameEndTest, NewGameContinuesThePageAlternation) {
  // Leftovers of a finished game. The page must survive SetUpGame: from 1 the next frame goes to
  // 0, whereas a page reset to 0 would go to 1.
  Game.FramePage = 1;
  Game.InputFrozen = 1;
  Game.Won = 1;
  Game.ElapsedSeconds = 9;
  SetUpGame();
  EXPECT_EQ(Game.InputFrozen, 0);
  EXPECT_EQ(Game.Won, 0);
  EXPECT_EQ(Game.ElapsedSeconds, 0);
  EXPECT_GE(Game.MineCount, 1);
  Mouse.MouseX = 0;
  RunFrame();
  EXPECT_EQ(Game.FramePage, 0);
  EXPECT_EQ(Screen.ViewPage, 0);
}

TEST_F(GameEndTest, OnlyLowerCaseYAndNLeaveThePrompt) {
  for (const std::string& key : {std::string("Y"), std::string("N"), machine::KeyText("up"), std::string("x")}) {
    machine::PushKey(key);
  }
  machine::PushKey("y");
  AskPlayAgain();
  EXPECT_EQ(platform::ReadKey(), "") << "every key before the y was read and refused";
  EXPECT_EQ(Game.Reply, "y");
}

// An n ends the program instead of returning to the caller, so the prompt runs under RunToEnd,
// which gives the exit status.
TEST_F(GameEndTest, NoEndsOnTheTextScreenWithStatusZero) {
  machine::PushKey("N");
  machine::PushKey("n");
  EXPECT_EQ(rvtest::RunToEnd(AskPlayAgain), 0);
  EXPECT_TRUE(machine::TextModeActive());
}

}  // namespace
