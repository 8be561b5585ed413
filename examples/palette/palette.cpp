// palette: a mode chosen by resolution and depth, the modes the adapter
// lists, and the 256 entries of the palette set through the DAC, part of
// them turning one step per retrace. Any key ends it.
//
//   palette --headless --script palette.script --shots out   # writes out/palette.png
#include <cmath>
#include <cstdint>
#include <string>

#include "gfx/library_procs.h"
#include "gfx/mode_report.h"
#include "gfx/mode_select.h"
#include "host/run.h"
#include "imagefiles/dac.h"
#include "platform/keyboard.h"
#include "retrovga/frame.h"
#include "video/shapes.h"

namespace {

// In an 8-bit mode a colour is an index into the palette: what it looks
// like is whatever the DAC holds for that entry.
constexpr int32_t Black = 0, White = 15;
// Entries 16 to 255 get our own colours; 16 ones of the default stay.
constexpr int First = 16, Count = 240;

// A smooth wheel of hues with 6-bit components (the DAC keeps 6 bits).
DacColour Hue(int step) {
  constexpr double Pi = 3.14159265358979;
  const auto part = [step](double shift) {
    const double wave = std::sin(2 * Pi * (step / double(Count) + shift));
    return static_cast<uint8_t>(std::lround(31.5 + 31.5 * wave));
  };
  return {part(0), part(1 / 3.0), part(2 / 3.0)};
}

// Turning the palette moves the colours without touching a pixel: every
// entry takes the hue its neighbour had.
void SetWheel(int turn) {
  for (int i = 0; i < Count; ++i) {
    SetDacEntry(static_cast<uint8_t>(First + i), Hue((i + turn) % Count));
  }
}

// The names of the adapter's VESA modes, two columns, as many as fit.
void ListModes(int16_t width) {
  PrintText(8, 8, "modes this adapter lists:", White, -1);
  for (int16_t n = 0; n < 24; ++n) {
    const std::string name = VesaModeName(n);
    if (name.empty()) {
      break;
    }
    const auto x = static_cast<int16_t>(16 + (n / 12) * (width / 2));
    PrintText(x, static_cast<int16_t>(28 + 16 * (n % 12)), name, White, -1);
  }
}

// The 16 entries of the default palette, then a band of the wheel and
// rings of it on top: each pixel's index never changes.
void DrawEntries(int16_t width, int16_t height) {
  for (int16_t i = 0; i < 16; ++i) {
    const auto x = static_cast<int16_t>(8 + i * 38);
    FillBox(x, 230, static_cast<int16_t>(x + 33), 260, i);
    DrawBox(x, 230, static_cast<int16_t>(x + 33), 260, White);
  }
  for (int16_t x = 0; x < width; ++x) {
    DrawLine(x, 280, x, static_cast<int16_t>(height - 1), First + x * Count / width, 0xFFFF);
  }
  for (int16_t r = 90; r > 0; r -= 6) {
    FillCircle(static_cast<int16_t>(width - 110), 380, r, First + (r * 2) % Count);
  }
}

void Palette() {
  // SetGraphicsMode finds the mode by its size and depth; the depth is
  // passed by reference because a depth the library lacks becomes 8.
  int16_t depth = 8;
  constexpr int16_t Width = 640, Height = 480;
  SetGraphicsMode(Width, Height, depth);
  SetWheel(0);
  ClearScreen(Black);
  ListModes(Width);
  DrawEntries(Width, Height);
  PrintText(8, 264, "16 default entries above; 240 turning entries below", White, -1);
  for (int turn = 1; platform::ReadKey().empty(); ++turn) {
    rv::WaitRetrace();
    SetWheel(turn);
  }
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "palette",
    .Summary = "A 640 x 480 mode, the modes listed, and a palette that turns; any key ends it.",
    .Examples = {"palette --headless --script palette.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, Palette); }
