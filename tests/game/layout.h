// The field a game gets on a freshly booted machine whose clock starts at
// `timeOfDay`: what `mines --headless --time-of-day T` plays, so scripts can
// aim at known squares.
#pragma once
#include <string>

#include "game/game_state.h"
#include "game/mines.h"
#include "tests/game/field_text.h"
#include "tests/support/machine_test.h"

namespace rvtest {

// The adapter booted with `options`, and clean records, the game's
// included.
inline void BootForGame(const machine::BootOptions& options, const std::string& adapter = "default") {
  const auto profile = LoadedProfile(adapter);
  ASSERT_TRUE(profile);
  BootProfile(*profile, options);
  ResetGameState();
}

inline void SetUpGameAt(double timeOfDay) {
  machine::BootOptions options;
  options.TimeOfDaySeconds = timeOfDay;
  BootForGame(options);
  SetUpGame();
}

// Rows top to bottom, '*' a mine, otherwise the neighbour count.
inline std::string MinesPicture() {
  return FieldText([](const Cell& cell) { return cell.HasMine ? '*' : static_cast<char>('0' + cell.AdjacentMines); });
}

}  // namespace rvtest
