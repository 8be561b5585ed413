// circles: outlines and discs in 320 x 200 at 256 colours: rings round a
// centre, a target of discs drawn largest first, and bubbles that rise one
// pixel a retrace, each erased by a disc of the sky before it moves.
// Any key ends it.
//
//   circles --headless --script circles.script --shots out   # writes out/circles.png
#include <cstdint>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "host/run.h"
#include "platform/keyboard.h"
#include "video/screen_state.h"
#include "retrovga/frame.h"
#include "video/shapes.h"

namespace {

// Entries of the default palette.
constexpr int32_t Black = 0, Blue = 1, Red = 4, LightBlue = 9, White = 15;
// Entry 32 and on: the default palette's hue wheel.
constexpr int32_t Wheel = 32;

// DrawCircle's outline sits at exactly `radius` from the centre, so rings
// a pixel apart touch without gaps or overlaps.
void DrawRings() {
  for (int16_t r = 2; r <= 48; r += 2) {
    DrawCircle(70, 80, r, Wheel + r / 2);
  }
}

// A disc covers what is under it: the smaller ones go on top.
void DrawTarget() {
  const int32_t colours[] = {White, Red, White, Red, White};
  for (int16_t ring = 0; ring < 5; ++ring) {
    FillCircle(180, 80, static_cast<int16_t>(45 - 9 * ring), colours[ring]);
  }
}

struct Bubble {
  int16_t X, Y, Radius;
};

// The sea is one colour, so a disc of it erases a bubble, outline and all
// (both reach exactly `radius` from the centre).
void RiseBubble(Bubble& bubble) {
  FillCircle(bubble.X, bubble.Y, bubble.Radius, Blue);
  bubble.Y = static_cast<int16_t>(bubble.Y - 1);
  if (bubble.Y + bubble.Radius < 140) {  // gone above the surface: again from below
    bubble.Y = static_cast<int16_t>(190 + bubble.Radius);
  }
  FillCircle(bubble.X, bubble.Y, bubble.Radius, LightBlue);
  DrawCircle(bubble.X, bubble.Y, bubble.Radius, White);
}

void Circles() {
  int16_t depth = 8;
  SetMode320x200(depth);
  ClearScreen(Black);
  FillBox(0, 140, 319, 199, Blue);
  DrawRings();
  DrawTarget();
  // Circles may reach past the screen's edge: what falls outside is not drawn.
  FillCircle(300, 20, 40, Wheel + 8);
  PrintText(8, 4, "circles and discs", White, -1);
  Bubble bubbles[] = {{30, 150, 6}, {90, 175, 9}, {150, 160, 4}, {210, 185, 12}, {270, 170, 7}};
  while (platform::ReadKey().empty()) {
    // The bubbles stay in the sea: drawing stores nothing outside the clip.
    SetClipRectangle(0, 140, 319, 199);
    for (Bubble& bubble : bubbles) {
      RiseBubble(bubble);
    }
    ClearClipRectangle();
    rv::WaitRetrace();
  }
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "circles",
    .Summary = "Rings, a target of discs and rising bubbles; any key ends it.",
    .Examples = {"circles --headless --script circles.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, Circles); }
