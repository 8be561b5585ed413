/*
 * Drives the minefield frame by frame and checks pointing, opening, flagging, loss, win and the
 * look of the squares. The field tests lay ten text rows, set cells, mouse or keys, call RunFrame,
 * then read the cells, the shared Game state, the picture of squares or single pixels. Input has
 * to be in place before RunFrame, and the mouse state stays set between frames, so a test that
 * wants no further clicks moves MouseX off the field. Columns and rows count from 1, and in
 * expected pictures a dot is covered, o is open and F is flagged.
 */
#include "tests/game/game_fixture.h"
#include "machine/input.h"
#include "platform/keyboard.h"
#include "gfx/library_procs.h"
#include "video/framebuffer.h"
#include "video/shapes.h"

namespace {

using rvtest::FieldPicture;
using rvtest::GameTest;
using rvtest::Lines;
using rvtest::MouseOverSquare;
using rvtest::SquaresPicture;

constexpr FieldPicture AllMines{
    "**********", "**********", "**********", "**********", "**********",
    "**********", "**********", "**********", "**********", "**********",
};

// One mine in the far corner: every other square is safe and (2, 2) has no
// neighbouring mine.
constexpr FieldPicture OneMine{
    "..........", "..........", "..........", "..........", "..........",
    "..........", "..........", "..........", "..........", ".........*",
};

// Used as an expected picture, not as a field to lay: no square open and none flagged.
constexpr FieldPicture Covered{
    "..........", "..........", "..........", "..........", "..........",
    "..........", "..........", "..........", "..........", "..........",
};

// Both corners are inclusive, so a box from 27 to 37 covers 11 pixels each way. Reversed corners
// count nothing.
int CountColourIn(int x1, int y1, int x2, int y2, int32_t colour) {
  int count = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) count += GetPixel(Coord(x), Coord(y)) == colour;
  }
  return count;
}

// With every square a mine, nothing spreads: only the pointed square opens.
TEST_F(GameTest, PointerZonesTouchWithoutOverlapping) {
  struct Case {
    uint16_t X, Y;
    // A square's zone runs from 13c - 1 to 13c + 11. Column 3 therefore takes x from 38 to 50, and
    // 51 already belongs to column 4. The whole field spans 12 to 141, so 11 and 142 hit nothing.
    int16_t C, R;  // 0: no square
  } const cases[] = {
      {37, 57, 2, 4},  // 13c - 2 belongs to column c - 1
      {38, 57, 3, 4},  {50, 57, 3, 4}, {51, 57, 4, 4}, {44, 50, 3, 3}, {44, 51, 3, 4},
      {12, 12, 1, 1},  {141, 141, 10, 10},
      {11, 57, 0, 0},  {142, 57, 0, 0}, {44, 11, 0, 0}, {44, 142, 0, 0},
  };
  for (const Case& c : cases) {
    rvtest::LayField(AllMines);
    // The mine opened by the previous case set both fields to 1, so they go back to 0 before the
    // next click.
    Game.InputFrozen = 0;
    Game.Exploded = 0;
    Mouse.MouseX = c.X;
    Mouse.MouseY = c.Y;
    Mouse.MouseButtons = 1;
    RunFrame();
    int opened = 0;
    // The whole field is scanned, not just the expected square, so a click that opened two squares
    // would fail the count below.
    ForEachSquare([&](int16_t col, int16_t row) {
      if (!CellAt(col, row).Opened) return;
      ++opened;
      EXPECT_EQ(col, c.C) << c.X << "," << c.Y;
      EXPECT_EQ(row, c.R) << c.X << "," << c.Y;
    });
    EXPECT_EQ(opened, c.C ? 1 : 0) << c.X << "," << c.Y;
  }
}

TEST_F(GameTest, FlagKeyTogglesTheCoveredPointedSquare) {
  struct Case {
    std::vector<std::string> Keys;  // one per frame
    int16_t Opened, Flagged;        // before
    int16_t FlaggedAfter;
  } const cases[] = {
      {{"f"}, 0, 0, 1},
      {{"F"}, 0, 0, 1},
      {{"f", "F"}, 0, 0, 0},
      {{"F"}, 0, 1, 0},
      {{"g"}, 0, 0, 0},
      {{machine::KeyText("f6")}, 0, 0, 0},
      {{"f"}, 1, 0, 0},  // an open square takes no flag
  };
  for (const Case& c : cases) {
    rvtest::LayField(OneMine);
    CellAt(2, 2).Opened = c.Opened;
    CellAt(2, 2).Flagged = c.Flagged;
    MouseOverSquare(2, 2);
    // One frame per key: f then F toggles twice, so the flag ends where it began.
    for (const std::string& key : c.Keys) {
      machine::PushKey(key);
      RunFrame();
    }
    EXPECT_EQ(CellAt(2, 2).Flagged, c.FlaggedAfter) << c.Keys.front();
    // The key is used up even when it changes nothing, as with g or an already open square.
    EXPECT_EQ(platform::ReadKey(), "") << c.Keys.front();
  }
}

// The frame's last read drops the key after the pointed square's turn.
TEST_F(GameTest, KeyIsReadByThePointedSquareOnly) {
  rvtest::LayField(OneMine);
  MouseOverSquare(2, 2);
  // Both keys wait before a single frame. The pointed square takes g, which is no flag key, and
  // the f behind it is discarded instead of flagging.
  machine::PushKey("g");
  machine::PushKey("f");
  RunFrame();
  EXPECT_EQ(CellAt(2, 2).Flagged, 0);
  EXPECT_EQ(platform::ReadKey(), "");

  // 5 is left of 12, where column 1 begins. No square takes the key, yet the frame still empties
  // the buffer.
  Mouse.MouseX = 5;  // off the field
  machine::PushKey("f");
  RunFrame();
  EXPECT_EQ(SquaresPicture(), Lines(Covered));
  EXPECT_EQ(platform::ReadKey(), "");
}

TEST_F(GameTest, OnlyTheLeftButtonAloneOpensAnUnflaggedSquare) {
  struct Case {
    uint16_t Buttons;
    int16_t Flagged;
    int16_t OpenedAfter;
  } const cases[] = {{1, 0, 1}, {2, 0, 0}, {3, 0, 0}, {0, 0, 0}, {1, 1, 0}};
  for (const Case& c : cases) {
    rvtest::LayField(AllMines);
    Game.InputFrozen = 0;
    Game.Exploded = 0;
    CellAt(4, 6).Flagged = c.Flagged;
    MouseOverSquare(4, 6, c.Buttons);
    RunFrame();
    EXPECT_EQ(CellAt(4, 6).Opened, c.OpenedAfter) << "buttons " << c.Buttons;
    // Every square is a mine here, so opening one, exploding and freezing the input go together
    // and share one expected value.
    EXPECT_EQ(Game.Exploded, c.OpenedAfter) << "buttons " << c.Buttons;
    EXPECT_EQ(Game.InputFrozen, c.OpenedAfter) << "buttons " << c.Buttons;
  }
}

TEST_F(GameTest, HeldButtonOpensATrail) {
  rvtest::LayField(AllMines);
  MouseOverSquare(3, 3, 1);
  CellAt(3, 3).HasMine = 0;  // a safe square first, so the game goes on
  // All eight neighbours are mines. A count other than zero also keeps this opening from
  // spreading.
  CellAt(3, 3).AdjacentMines = 8;
  RunFrame();
  MouseOverSquare(4, 3, 1);
  RunFrame();
  EXPECT_EQ(CellAt(3, 3).Opened, 1);
  EXPECT_EQ(CellAt(4, 3).Opened, 1);
  EXPECT_EQ(Game.Exploded, 1);
}

// Columns 3 and 7 are mines; column 5 is the only one without neighbouring
// mines. Openings travel down and right within a frame, up and left one
// step per frame.
TEST_F(GameTest, OpeningSpreadsForwardInAFrameAndBackOneStepPerFrame) {
  rvtest::LayField({"..*...*...", "..*...*...", "..*...*...", "..*...*...", "..*...*...",
                    "..*...*...", "..*...*...", "..*...*...", "..*...*...", "..*...*..."});
  MouseOverSquare(5, 5, 1);
  RunFrame();
  // Squares are visited column by column, each from top to bottom. (6, 4) comes after (5, 5) and
  // opens at once, although it lies higher. (5, 4) and column 4 were already passed and wait for
  // the next frame.
  EXPECT_EQ(SquaresPicture(), Lines({"..........", "..........", "..........", ".....o....", "....oo....",
                                     "....oo....", "....oo....", "....oo....", "....oo....", "....oo...."}));
  // With the pointer off the field, whatever opens from here on comes from spreading alone.
  Mouse.MouseX = 0;
  RunFrame();
  EXPECT_EQ(SquaresPicture(), Lines({"..........", "..........", ".....o....", "...ooo....", "...ooo....",
                                     "...ooo....", "...ooo....", "...ooo....", "...ooo....", "...ooo...."}));
  // Rows 3, 2 and 1 are completed one per frame. Columns 4 and 6 touch mines and pass nothing on,
  // so the mines and the columns beyond them stay covered.
  RunFrame();
  RunFrame();
  RunFrame();
  EXPECT_EQ(SquaresPicture(), Lines({"...ooo....", "...ooo....", "...ooo....", "...ooo....", "...ooo....",
                                     "...ooo....", "...ooo....", "...ooo....", "...ooo....", "...ooo...."}));
}

// The square opened by a neighbour is tested after it was drawn.
TEST_F(GameTest, SquareOpenedByANeighbourIsDrawnOpenFromTheNextFrame) {
  rvtest::LayField(OneMine);
  MouseOverSquare(5, 5, 1);
  RunFrame();
  // If (5, 6) were still covered, the raised corner below would prove nothing.
  ASSERT_EQ(CellAt(5, 6).Opened, 1);
  // The raised tile starts at (64, 77), one pixel up and left of the pressed tile at (65, 78).
  // Each check reads the top-left shade of its own tile.
  EXPECT_EQ(GetPixel(13 * 5 - 1, 13 * 6 - 1), 24) << "raised tile's corner";
  Mouse.MouseX = 0;
  RunFrame();
  EXPECT_EQ(GetPixel(13 * 5, 13 * 6), 21) << "pressed tile's corner";
}

TEST_F(GameTest, LossOpensAroundTheMineAndShowsEveryMine) {
  rvtest::LayField({"..........", "..........", "..........", "..........", "....*.....",
                    "..........", "..........", "..........", "........*.", ".........."});
  // One flag stands on a safe square beside the mine to be clicked, the other on a distant mine.
  CellAt(4, 5).Flagged = 1;
  CellAt(9, 9).Flagged = 1;
  MouseOverSquare(5, 5, 1);
  RunFrame();
  EXPECT_EQ(Game.Exploded, 1);
  EXPECT_EQ(Game.InputFrozen, 1);
  EXPECT_EQ(SquaresPicture(), Lines({"..........", "..........", "..........", ".....o....", "...Foo....",
                                     "....oo....", "..........", "..........", "........F.", ".........."}));
  Mouse.MouseX = 0;
  RunFrame();
  RunFrame();
  // The opened mine opens its neighbours, but the flagged one at (4, 5) keeps its flag. The others
  // each count one mine, so the spread ends with them.
  EXPECT_EQ(SquaresPicture(), Lines({"..........", "..........", "..........", "...ooo....", "...Foo....",
                                     "...ooo....", "..........", "..........", "........F.", ".........."}));
  EXPECT_EQ(Game.Won, 0);

  EXPECT_EQ(GetPixel(13 * 5 + 5, 13 * 5 + 5), 0) << "opened mine";
  EXPECT_EQ(GetPixel(13 * 9 + 5, 13 * 9 + 1), 4) << "flagged mine's disc, above the letter";
  EXPECT_GT(CountColourIn(13 * 9 + 2, 13 * 9 + 2, 13 * 9 + 9, 13 * 9 + 9, 1), 0) << "flag over the disc";
}

TEST_F(GameTest, NeighbourCountIsADigitInItsOwnColourInTheFlagCell) {
  rvtest::LayField({"..........", "..........", "..........", "....***...", "....*.*...",
                    "....***...", "..........", "..........", "..........", ".........."});
  // Opened directly, without a click. Its eight neighbours are mines, so the digit is 8, drawn in
  // colour 8.
  CellAt(6, 5).Opened = 1;
  CellAt(2, 2).Opened = 1;  // no neighbouring mine: no digit
  Mouse.MouseX = 0;
  RunFrame();
  const int px = 13 * 6, py = 13 * 5;
  EXPECT_GT(CountColourIn(px + 2, py + 2, px + 9, py + 9, 8), 0);
  EXPECT_EQ(CountColourIn(px - 8, py - 1, px + 1, py + 12, 8), 0) << "the leading blank draws nothing";
  // Tile (2, 2) covers 26 to 38 both ways. Without its one-pixel bevel, 27 to 37 remains, and all
  // 121 pixels must have the face shade.
  EXPECT_EQ(CountColourIn(27, 27, 37, 37, 22), 11 * 11) << "bare pressed face";
}

TEST_F(GameTest, WonOnTheFrameTheLastMineIsFlagged) {
  rvtest::LayField({"..........", ".*........", "..........", "..........", "..........",
                    "..........", "..........", ".......*..", "..........", ".........."});
  CellAt(5, 5).Flagged = 1;  // a flag on a safe square neither helps nor hurts
  MouseOverSquare(2, 2);
  machine::PushKey("f");
  RunFrame();
  // Two flags are set and there are two mines, but only one flag is on a mine, so a plain count of
  // flags would wrongly win here.
  EXPECT_EQ(Game.Won, 0);
  EXPECT_EQ(Game.InputFrozen, 0);
  MouseOverSquare(8, 8);
  machine::PushKey("f");
  Game.ElapsedSeconds = 42;
  RunFrame();
  EXPECT_EQ(Game.Won, 1);
  EXPECT_EQ(Game.InputFrozen, 1);
  // The strip is 17 cells of 8 by 8 pixels. Only the amount of colour 1 is checked, not the
  // wording.
  EXPECT_GT(CountColourIn(1, 20, 8 * 17, 27, 1), 20) << "result line";
}

// Top row and left column, bottom row and right column, face.
TEST_F(GameTest, TilesAreBevelledInTheirThreeShades) {
  struct Case {
    const TileStorage* Tile;
    int32_t TopLeft, BottomRight, Face;
  } const cases[] = {{&Game.RaisedTile, 24, 22, 23}, {&Game.PressedTile, 21, 24, 22}};
  for (const Case& c : cases) {
    // Clearing to 0, a shade neither tile uses, lets the checks after the loops see where the tile
    // ends.
    ClearScreen(0);
    ShowSprite(100, 50, *c.Tile);
    for (int y = 0; y < 13; ++y) {
      for (int x = 0; x < 13; ++x) {
        // The top-left shade is tested first, so it also owns the corners (12, 0) and (0, 12),
        // where the two bevels meet.
        const int32_t expected = (x == 0 || y == 0) ? c.TopLeft : (x == 12 || y == 12) ? c.BottomRight : c.Face;
        ASSERT_EQ(GetPixel(Coord(100 + x), Coord(50 + y)), expected) << x << "," << y;
      }
    }
    EXPECT_EQ(GetPixel(113, 50), 0) << "13 pixels wide";
    EXPECT_EQ(GetPixel(100, 63), 0) << "13 pixels high";
  }
}

}  // namespace
