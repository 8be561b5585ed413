// shapes: spans, boxes and patterned lines in 320 x 200 at 256 colours,
// then a line that sweeps round the centre one retrace at a time. Any key
// ends it.
//
//   shapes --headless --script shapes.script --shots out   # writes out/shapes.png
#include <cmath>
#include <cstdint>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "host/run.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "video/shapes.h"

namespace {

// Entries of the default palette.
constexpr int32_t Black = 0, Blue = 1, Green = 2, Red = 4, Grey = 8, Yellow = 14, White = 15;

// A line's style is 16 bits, one per pixel from the top bit down, repeating
// along the line: set bits are drawn, clear ones leave what was there.
constexpr uint16_t Solid = 0xFFFF, Dashed = 0xF0F0, Dotted = 0xAAAA, DashDot = 0xFF18;

bool InRetrace() { return (platform::InPort(platform::PortInputStatus1) & platform::RetraceBit) != 0; }

// The start of the next vertical retrace: the frame drawn so far shows.
void WaitForRetrace() {
  while (InRetrace()) {
  }
  while (!InRetrace()) {
  }
}

// Spans are rows from xa to xb, both included: a staircase of them.
void DrawSpans() {
  for (int16_t step = 0; step < 8; ++step) {
    const auto y = static_cast<int16_t>(120 + 4 * step);
    DrawHLine(y, 10, static_cast<int16_t>(40 + 12 * step), static_cast<int32_t>(32 + 2 * step));
  }
}

// A filled box and an outline; corners may come in any order.
void DrawBoxes() {
  FillBox(10, 10, 99, 59, Red);
  DrawBox(199, 59, 110, 10, White);
  FillBox(120, 20, 189, 49, Green);
}

void DrawPatternedLines() {
  const uint16_t styles[] = {Solid, Dashed, Dotted, DashDot};
  for (int16_t i = 0; i < 4; ++i) {
    const auto y = static_cast<int16_t>(72 + 10 * i);
    DrawLine(10, y, 199, y, Yellow, styles[i]);
  }
}

// One hand of a clock at 260, 110: the last one drawn again in black
// first, then the new one, a degree on each frame.
void SweepHand(int frame) {
  constexpr double Pi = 3.14159265358979;
  static int16_t lastX = 260, lastY = 110;
  const double angle = frame * Pi / 180;
  const auto x = static_cast<int16_t>(std::lround(260 + 50 * std::cos(angle)));
  const auto y = static_cast<int16_t>(std::lround(110 + 50 * std::sin(angle)));
  DrawLine(260, 110, lastX, lastY, Black, Solid);
  DrawLine(260, 110, x, y, White, Solid);
  lastX = x, lastY = y;
}

void Shapes() {
  int16_t depth = 8;
  SetMode320x200(depth);
  ClearScreen(Blue);
  DrawBoxes();
  DrawPatternedLines();
  DrawSpans();
  FillBox(205, 55, 315, 165, Black);
  DrawBox(205, 55, 315, 165, Grey);
  PrintText(10, 186, "spans, boxes and patterned lines", White, -1);
  for (int frame = 0; platform::ReadKey().empty(); ++frame) {
    SweepHand(frame);
    WaitForRetrace();
  }
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "shapes",
    .Summary = "Spans, boxes and patterned lines, and a line sweeping round; any key ends it.",
    .Examples = {"shapes --headless --script shapes.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, Shapes); }
