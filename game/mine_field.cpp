// The field: placing the mines and counting each square's neighbouring mines.
#include <cmath>

#include "game/field_walk.h"
#include "game/mines.h"
#include "platform/timer.h"

GameState Game;

void ResetGameState() { Game = GameState{}; }

namespace {

// One random number per square, in visiting order; one in ten gets a mine.
void RunPlacementPass() {
  ForEachSquare([](int16_t c, int16_t r) {
    const float fraction = platform::RandomFraction();
    if (std::floor(fraction * 10.0f) + 1.0f == 1.0f) {
      CellAt(c, r).HasMine = 1;
      ++Game.MineCount;
    }
  });
}

}  // namespace

void PlaceMines() {
  // Only a pass that placed nothing runs again, so no square gets two mines.
  do {
    RunPlacementPass();
  } while (Game.MineCount < 1);
  CountMinesAroundSafeSquares();
}

void CountMinesAroundSafeSquares() {
  ForEachSquare([](int16_t c, int16_t r) {
    Cell& cell = CellAt(c, r);
    if (cell.HasMine == 0) cell.AdjacentMines = CountAdjacentMines(c, r);
  });
}

int16_t CountAdjacentMines(int16_t c, int16_t r) {
  int16_t count = 0;
  ForEachNeighbour(c, r, [&count](const Cell& neighbour) {
    if (neighbour.HasMine == 1) ++count;
  });
  return count;
}
