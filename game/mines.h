// The mine game: start-up, the frame loop, the field and its rules, the
// clock and the replay prompt. Everything works on the one GameState.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The program: games one after another until the player answers "n".
void MinesProgram();

// Sets up a game (display mode, tick, seed, field, tiles, mines) and runs
// its frame loop; returns once a key was pressed after the game ended.
void StartGame();
// The start-up alone, up to the first frame.
void SetUpGame();
// Draws the two bevelled tiles on the drawing page and captures them.
void BuildTiles();

enum class FrameEnd { NextFrame, GameOverKey };
// One frame: sample the mouse, draw every square on the hidden page, show it.
FrameEnd RunFrame();
// Frame pacing on the VGA input status register.
void WaitRetraceStart();
void WaitRetraceEnd();

// Places mines (at least one) and works out the neighbour counts.
void PlaceMines();
// The counting pass of PlaceMines: mine squares are skipped and keep 0.
void CountMinesAroundSafeSquares();
int16_t CountAdjacentMines(int16_t c, int16_t r);

// The rules and drawing of one square (c, r) with pixel origin (px, py).
void UpdateCell(int16_t c, int16_t r, int16_t px, int16_t py);
// Opens (c, r) when a neighbour is open and has no neighbouring mine.
void OpenFromNeighbours(int16_t c, int16_t r);

// The one-second tick's handler.
void ClockTick();
// Win test and result line, after all squares of a frame are drawn.
void RunEndOfFrameTests();
// "Play again ???": returns when the player chose a new game; "n" goes back
// to the text screen and ends the program.
void AskPlayAgain();

// A number as the game prints it: a blank (or the minus sign) and the
// digits, held in place: the squares' counts are drawn every frame, and a
// string each would be most of the frame's work.
class NumberText {
 public:
  explicit NumberText(int32_t value);
  std::string_view View() const { return {text_.data(), length_}; }

 private:
  std::array<char, 12> text_{};  // a sign or blank and up to ten digits
  size_t length_ = 0;
};
