// The field a game gets on a freshly booted machine whose clock starts at
// `timeOfDay`: what `mines --headless --time-of-day T` plays, so scripts can
// aim at known squares.
#pragma once
#include <string>

#include "game/game_state.h"
#include "game/mines.h"
#include "gfx/library_state.h"
#include "machine/machine.h"
#include "machine/profile.h"
#include "video/mouse.h"
#include "video/screen_state.h"

namespace rvtest {

inline void ResetProgramRecords() {
  ResetScreenState();
  ResetMouseState();
  ResetLibraryState();
  ResetGameState();
}

inline void SetUpGameAt(double timeOfDay) {
  std::string error;
  const auto profile = machine::LoadProfile("default", error);
  machine::BootOptions options;
  options.TimeOfDaySeconds = timeOfDay;
  machine::Boot(*profile, options);
  ResetProgramRecords();
  SetUpGame();
}

// Rows top to bottom, '*' a mine, otherwise the neighbour count.
inline std::string MinesPicture() {
  std::string picture;
  for (int16_t r = 1; r <= FieldSize; ++r) {
    for (int16_t c = 1; c <= FieldSize; ++c) {
      const Cell& cell = CellAt(c, r);
      picture += cell.HasMine ? '*' : static_cast<char>('0' + cell.AdjacentMines);
    }
    picture += '\n';
  }
  return picture;
}

}  // namespace rvtest
