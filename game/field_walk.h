// Walking the field: every square in the game's column-major order, and
// the neighbours of a square in their fixed order.
#pragma once
#include <array>
#include <cstdint>

#include "game/game_state.h"

// Column 1 to 10 outside, row 1 to 10 inside, through the shared indices.
template <typename Visit>
void ForEachSquare(Visit visit) {
  for (Game.Column = 1; Game.Column <= FieldSize; ++Game.Column) {
    for (Game.Row = 1; Game.Row <= FieldSize; ++Game.Row) visit(Game.Column, Game.Row);
  }
}

struct NeighbourStep {
  int16_t Dc;
  int16_t Dr;
};
// Left, up, right, down, then the diagonals up-left, down-right, down-left,
// up-right.
inline constexpr std::array<NeighbourStep, 8> NeighbourOrder{{
    {-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}}};

template <typename Visit>
void ForEachNeighbour(int16_t c, int16_t r, Visit visit) {
  for (const NeighbourStep step : NeighbourOrder) {
    const int column = c + step.Dc;
    const int row = r + step.Dr;
    if (column < 1 || column > FieldSize || row < 1 || row > FieldSize) continue;
    visit(CellAt(static_cast<int16_t>(column), static_cast<int16_t>(row)));
  }
}
