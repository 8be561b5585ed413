// GameState: the mine game's own variables, and the field of squares.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// Field geometry: squares are columns and rows 1 to 10; index 0 exists in
// the storage but is never read or written.
inline constexpr int16_t FieldSize = 10;
// Square (c, r) has its pixel origin at (SquarePitch * c, SquarePitch * r).
inline constexpr int16_t SquarePitch = 13;

struct Cell {
  int16_t HasMine = 0;
  int16_t AdjacentMines = 0;  // mine squares keep 0
  int16_t Opened = 0;
  int16_t Flagged = 0;
};

// Addressed [column][row].
using MineField = std::array<std::array<Cell, FieldSize + 1>, FieldSize + 1>;

// A 13 x 13 SpriteBuffer at one byte per pixel (4 header bytes + 169) fits
// in the 170 words the game sets aside for each tile.
using TileStorage = std::array<int16_t, 170>;

struct GameState {
  int16_t MineCount = 0;
  int16_t FlaggedMineCount = 0;  // flagged mines seen so far in this frame
  int16_t Exploded = 0;
  int16_t InputFrozen = 0;       // 1 once the game is lost or won
  int16_t Won = 0;
  int16_t ElapsedSeconds = 0;
  int16_t PointerX = 0;          // sampled at the start of each frame
  int16_t PointerY = 0;
  int16_t FramePage = 0;         // keeps alternating across games
  // The loop indices of the square being visited, shared by the set-up
  // passes and the frame loop (they never run at the same time).
  int16_t Column = 0;
  int16_t Row = 0;
  TileStorage RaisedTile{};
  TileStorage PressedTile{};
  std::string Reply;             // the key read at the replay prompt
  MineField Field{};
};

extern GameState Game;
void ResetGameState();

// Game coordinates stay within the 320 x 200 screen, so narrowing a sum of
// them to 16 bits never wraps.
inline constexpr int16_t Coord(int value) { return static_cast<int16_t>(value); }

inline Cell& CellAt(int16_t c, int16_t r) { return Game.Field[static_cast<size_t>(c)][static_cast<size_t>(r)]; }
