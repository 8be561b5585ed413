// The program's spine: the games one after another, the start-up of each,
// the two tiles, and the frame loop with its double-buffered display.
#include <string>

#include "game/field_walk.h"
#include "game/mines.h"
#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/timer.h"
#include "video/framebuffer.h"
#include "video/mouse.h"
#include "video/screen_state.h"
#include "video/shapes.h"

namespace {

constexpr int32_t BackgroundColour = 0;
constexpr int32_t PointerColour = 2;
constexpr double ClockPeriodSeconds = 1.0;

struct TileColours {
  int32_t TopLeftEdge;
  int32_t BottomRightEdge;
  int32_t Face;
};
constexpr TileColours RaisedColours{24, 22, 23};
constexpr TileColours PressedColours{21, 24, 22};

// Drawn at the top-left of the drawing page, where the first frame's clear
// wipes it again.
void DrawAndCaptureTile(const TileColours& colours, TileStorage& tile) {
  constexpr int16_t X0 = 2;
  constexpr int16_t Y0 = 2;
  tile = TileStorage{};
  DrawBox(X0 - 1, Y0 - 1, X0 + 10, Y0 + 10, colours.TopLeftEdge);
  PutPixel(X0 + 11, Y0 - 1, colours.TopLeftEdge);
  PutPixel(X0 - 1, Y0 + 11, colours.TopLeftEdge);
  DrawBox(X0, Y0, X0 + 11, Y0 + 11, colours.BottomRightEdge);
  FillBox(X0, Y0, X0 + 10, Y0 + 10, colours.Face);
  CaptureSprite(1, 1, 13, 13, tile);
}

bool InRetrace() { return (platform::InPort(platform::PortInputStatus1) & platform::RetraceBit) != 0; }

void VisitSquare(int16_t c, int16_t r) {
  UpdateCell(c, r, Coord(SquarePitch * c), Coord(SquarePitch * r));
  // Read after UpdateCell: a square the player just opened or flagged is left alone.
  const Cell& cell = CellAt(c, r);
  if (cell.HasMine == 0 && cell.Flagged == 0 && cell.Opened == 0) OpenFromNeighbours(c, r);
}

}  // namespace

// A loop, not a call from the prompt back into StartGame: each new game
// begins with nothing of the previous one left on the stack.
void MinesProgram() {
  for (;;) {
    StartGame();
    AskPlayAgain();
  }
}

void StartGame() {
  SetUpGame();
  while (RunFrame() == FrameEnd::NextFrame) {
  }
}

void SetUpGame() {
  int16_t depth = 8;
  SetMode320x200(depth);
  // Off and on again drops a tick still due from the previous game.
  platform::TickOff();
  platform::TickOn();
  platform::TickSet(ClockPeriodSeconds, ClockTick);
  platform::SeedRandom(platform::TimeOfDay());
  Game.Field = MineField{};
  BuildTiles();
  Game.MineCount = 0;
  PlaceMines();
  Game.Exploded = 0;
  Game.InputFrozen = 0;
  Game.Won = 0;
  Game.ElapsedSeconds = 0;
}

void BuildTiles() {
  DrawAndCaptureTile(RaisedColours, Game.RaisedTile);
  DrawAndCaptureTile(PressedColours, Game.PressedTile);
}

FrameEnd RunFrame() {
  Game.PointerX = GetMouseX();
  Game.PointerY = GetMouseY();
  Game.FlaggedMineCount = 0;
  Game.FramePage = static_cast<int16_t>(Game.FramePage ^ 1);
  SetDrawPage(Game.FramePage);
  WaitRetraceStart();
  WaitRetraceEnd();
  ClearScreen(BackgroundColour);
  ForEachSquare(VisitSquare);
  PutPixel(Game.PointerX, Game.PointerY, PointerColour);
  RunEndOfFrameTests();
  SetViewPage(Game.FramePage);
  // Read on every frame: during play the key is dropped.
  const std::string key = platform::ReadKey();
  return Game.InputFrozen == 1 && !key.empty() ? FrameEnd::GameOverKey : FrameEnd::NextFrame;
}

void WaitRetraceStart() {
  while (!InRetrace()) {
  }
}

void WaitRetraceEnd() {
  while (InRetrace()) {
  }
}
