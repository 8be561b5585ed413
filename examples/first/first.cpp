// first: a picture read from a BMP file becomes a sprite that follows the
// mouse over a sky, drawn on the hidden one of two pages and shown at the
// vertical retrace, so nothing flickers. Any key ends it.
//
//   first                                               # in a window
//   first --headless --script first.script --shots out  # writes out/moved.png
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "host/run.h"
#include "imagefiles/bmp_reader.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "video/mouse.h"
#include "video/screen_state.h"
#include "video/shapes.h"
#include "video/sprites.h"

namespace {

// The picture, looked for in the current folder (the build copies it there).
const char* const Picture = "ball.bmp";
constexpr int16_t BallSize = 24;
constexpr int16_t Width = 320;
constexpr int16_t Height = 240;

// A colour of the 16-bit mode from 8-bit components: the mode keeps 5 bits
// of red, 6 of green and 5 of blue, written as 00RRGGBBh.
constexpr int32_t Colour(int32_t red, int32_t green, int32_t blue) {
  return ((red >> 3) << 16) | ((green >> 2) << 8) | (blue >> 3);
}

constexpr int32_t Black = Colour(0, 0, 0);
constexpr int32_t White = Colour(255, 255, 255);
constexpr int32_t Grass = Colour(40, 140, 40);

bool InRetrace() {
  return (platform::InPort(platform::PortInputStatus1) & platform::RetraceBit) != 0;
}

// The start and the end of one retrace, so a page flip never lands inside one.
void WaitForRetrace() {
  while (!InRetrace()) {
  }
  while (InRetrace()) {
  }
}

void DrawBackground() {
  for (int16_t y = 0; y < 200; ++y) {
    DrawHLine(y, 0, Width - 1, Colour(60 + y / 2, 120 + y / 2, 255));
  }
  FillBox(0, 200, Width - 1, Height - 1, Grass);
  PrintText(8, 8, "move the mouse; any key ends", White, -1);
}

// Reads the picture on the hidden page and keeps it as a sprite.
std::vector<uint8_t> LoadBall() {
  SetDrawPage(1);
  std::string name = Picture;
  LoadBmp(name, 0, 0);
  std::vector<uint8_t> ball(SpriteBufferBytes(BallSize, BallSize));
  CaptureSprite(0, 0, BallSize - 1, BallSize - 1, ball);
  return ball;
}

void First() {
  // Opening a missing file would create it empty and draw nothing.
  if (!std::ifstream(Picture)) {
    std::fprintf(stderr, "first: %s: no such file (run first in its build folder)\n", Picture);
    platform::EndProgram(1);
  }
  int16_t depth = 16;
  SetMode320x240(depth);
  const std::vector<uint8_t> ball = LoadBall();
  // The picture's black corners stay see-through.
  SetTransparentColor(Black);
  int16_t page = 1;
  while (platform::ReadKey().empty()) {
    page = static_cast<int16_t>(page ^ 1);
    SetDrawPage(page);
    DrawBackground();
    ShowSprite(static_cast<int16_t>(GetMouseX() - BallSize / 2),
               static_cast<int16_t>(GetMouseY() - BallSize / 2), ball);
    WaitForRetrace();
    SetViewPage(page);
  }
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "first",
    .Summary = "A ball read from ball.bmp follows the mouse; any key ends it.",
    .Examples = {"first", "first --headless --script first.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, First); }
