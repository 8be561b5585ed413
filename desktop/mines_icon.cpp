// Draws the game's icon with the game's own tiles: a corner of a field in
// play, each square drawn by UpdateCell, cut out of a headless shot and
// written as a 64 x 64 PNG.
//
//   rv_mines_icon OUT.png
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/mines.h"
#include "gfx/mode_select.h"
#include "host/png.h"
#include "host/run.h"
#include "machine/display.h"
#include "video/shapes.h"

namespace {

constexpr int IconSize = 64;
constexpr int Squares = 4;
// The raised tile of square (1, 1) starts at (12, 12); the margin centres
// the 4 x 4 squares in the icon.
constexpr int IconLeft = 6;
constexpr int IconTop = 6;

// Rows of the corner: digits are opened squares with that many mines
// around, '.' covered, 'F' flagged, '*' an opened mine.
constexpr const char* Layout[Squares] = {
    "1F..",
    "12..",
    " 1*.",
    " 1F.",
};

void LayOut() {
  for (int16_t r = 1; r <= Squares; ++r) {
    for (int16_t c = 1; c <= Squares; ++c) {
      Cell& cell = CellAt(c, r);
      const char mark = Layout[r - 1][c - 1];
      cell.Flagged = mark == 'F';
      cell.HasMine = mark == '*';
      cell.Opened = mark != '.' && mark != 'F';
      cell.AdjacentMines = mark >= '1' && mark <= '8' ? static_cast<int16_t>(mark - '0') : 0;
    }
  }
}

machine::Picture CutIcon(const machine::Picture& screen) {
  machine::Picture icon{IconSize, IconSize, std::vector<uint8_t>(IconSize * IconSize * 3)};
  for (int y = 0; y < IconSize; ++y) {
    const auto from = screen.Rgb.begin() + ((IconTop + y) * screen.Width + IconLeft) * 3;
    std::copy(from, from + IconSize * 3, icon.Rgb.begin() + y * IconSize * 3);
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rv_mines_icon OUT.png\n");
    return 2;
  }
  const std::string out = argv[1];
  std::string error;
  host::HostOptions options;
  options.Headless = true;
  const int status = host::RunWithOptions(options, [&] {
    int16_t depth = 8;
    SetMode320x200(depth);
    BuildTiles();
    ClearScreen(0);  // the tiles were drawn where the field goes
    Game.InputFrozen = 1;  // no pointer or key can change a square
    LayOut();
    for (int16_t r = 1; r <= Squares; ++r)
      for (int16_t c = 1; c <= Squares; ++c) UpdateCell(c, r, Coord(SquarePitch * c), Coord(SquarePitch * r));
    if (!host::WritePng(out, CutIcon(machine::CaptureDisplay()), error)) throw std::runtime_error(error);
  });
  return status;
}
