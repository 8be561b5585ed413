// One square per call: the pointer, the "f" key and the left button, the
// drawing of the square, and openings that spread from empty squares.
#include <charconv>
#include <string>

#include "game/field_walk.h"
#include "game/mines.h"
#include "gfx/library_procs.h"
#include "platform/keyboard.h"
#include "video/mouse.h"
#include "video/shapes.h"

namespace {

constexpr int32_t NoBackground = -1;
constexpr int32_t FlagColour = 1;
constexpr int32_t MineAfterLossColour = 4;
constexpr int32_t OpenedMineColour = 0;
constexpr int16_t DiscRadius = 5;
constexpr int16_t LeftButtonAlone = 1;

// The zone runs from px - 1 to px + 11: the footprint of the raised tile,
// so neighbouring zones touch without overlapping.
bool PointerOnSquare(int16_t px, int16_t py) {
  return px - 2 < Game.PointerX && Game.PointerX < px + 12 && py - 2 < Game.PointerY && Game.PointerY < py + 12;
}

// Any other key read here, extended keys included, is used up and lost.
void ApplyFlagKey(Cell& cell) {
  const std::string key = platform::ReadKey();
  if ((key == "f" || key == "F") && cell.Opened == 0) cell.Flagged = static_cast<int16_t>(1 - cell.Flagged);
}

// The button is sampled as a level, so a held button opens every square
// the pointer passes over, one per frame.
void ApplyButtons(Cell& cell) {
  if (GetMouseButtons() != LeftButtonAlone || cell.Flagged != 0) return;
  cell.Opened = 1;
  if (cell.HasMine == 1) {
    Game.Exploded = 1;
    Game.InputFrozen = 1;
  }
}

void DrawMineDisc(int16_t px, int16_t py, int32_t colour) {
  FillCircle(Coord(px + 5), Coord(py + 5), DiscRadius, colour);
}

}  // namespace

void UpdateCell(int16_t c, int16_t r, int16_t px, int16_t py) {
  Cell& cell = CellAt(c, r);
  const bool pointed = Game.InputFrozen == 0 && PointerOnSquare(px, py);
  if (pointed) {
    ApplyFlagKey(cell);
    ApplyButtons(cell);
  }
  // The pressed tile sits one pixel right of and below a raised one.
  if (!pointed && cell.Opened == 0) {
    ShowSprite(Coord(px - 1), Coord(py - 1), Game.RaisedTile);
  } else {
    ShowSprite(px, py, Game.PressedTile);
  }
  if (Game.Exploded == 1 && cell.HasMine == 1) DrawMineDisc(px, py, MineAfterLossColour);
  if (cell.Flagged == 1) {
    PrintText(Coord(px + 2), Coord(py + 2), "F", FlagColour, NoBackground);
    if (cell.HasMine == 1) ++Game.FlaggedMineCount;
  }
  if (cell.Opened == 0) return;
  // The text's leading blank falls left of the square and draws nothing;
  // the digit lands in the flag letter's cell.
  if (cell.AdjacentMines > 0) {
    PrintText(Coord(px - 6), Coord(py + 2), NumberText(cell.AdjacentMines).View(), cell.AdjacentMines, NoBackground);
  }
  if (cell.HasMine == 1) DrawMineDisc(px, py, OpenedMineColour);
}

void OpenFromNeighbours(int16_t c, int16_t r) {
  Cell& cell = CellAt(c, r);
  ForEachNeighbour(c, r, [&cell](const Cell& neighbour) {
    if (neighbour.AdjacentMines == 0 && neighbour.Opened == 1) cell.Opened = 1;
  });
}

NumberText::NumberText(int32_t value) {
  // The minus sign takes the blank's place.
  char* digits = text_.data();
  if (value >= 0) *digits++ = ' ';
  length_ = static_cast<size_t>(std::to_chars(digits, text_.data() + text_.size(), value).ptr - text_.data());
}
