// A game on a field drawn as text: ten lines (rows 1 to 10, top to bottom)
// of ten characters (columns 1 to 10): '*' a mine, anything else safe.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "game/field_walk.h"
#include "game/game_state.h"
#include "game/mines.h"
#include "gfx/mode_select.h"
#include "tests/game/field_text.h"
#include "tests/support/machine_test.h"
#include "video/mouse.h"

namespace rvtest {

using FieldPicture = std::array<std::string_view, 10>;

// Mines and neighbour counts as PlaceMines leaves them, everything else 0.
inline void LayField(const FieldPicture& picture) {
  Game.Field = MineField{};
  Game.MineCount = 0;
  ForEachSquare([&picture](int16_t c, int16_t r) {
    if (picture[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)] != '*') return;
    CellAt(c, r).HasMine = 1;
    ++Game.MineCount;
  });
  CountMinesAroundSafeSquares();
}

// The field as text in the same layout: 'o' open, 'F' flagged, '.' covered.
inline std::string SquaresPicture() {
  return FieldText([](const Cell& cell) { return cell.Opened ? 'o' : cell.Flagged ? 'F' : '.'; });
}

inline std::string Lines(const FieldPicture& picture) {
  std::string text;
  for (std::string_view line : picture) (text += line) += '\n';
  return text;
}

// The mouse as the driver's handler leaves it, over the middle of (c, r).
inline void MouseOverSquare(int16_t c, int16_t r, uint16_t buttons = 0) {
  Mouse.MouseX = static_cast<uint16_t>(SquarePitch * c + 5);
  Mouse.MouseY = static_cast<uint16_t>(SquarePitch * r + 5);
  Mouse.MouseButtons = buttons;
}

// A booted machine in the game's mode with both tiles built and a clean
// GameState; the field is the test's to lay.
class GameTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ResetGameState();
    int16_t depth = 8;
    SetMode320x200(depth);
    BuildTiles();
  }
};

}  // namespace rvtest
