// The field as ten lines of ten characters, rows top to bottom.
#pragma once
#include <cstdint>
#include <string>

#include "game/game_state.h"
#include "game/mines.h"

namespace rvtest {

// One character a square, given by `charOf(cell)`.
template <typename CharOf>
std::string FieldText(CharOf charOf) {
  std::string text;
  for (int16_t r = 1; r <= FieldSize; ++r) {
    for (int16_t c = 1; c <= FieldSize; ++c) text += charOf(CellAt(c, r));
    text += '\n';
  }
  return text;
}

}  // namespace rvtest
