// pages: a 320 x 200 mode whose pages are made 640 x 400 with
// SetVirtualScreen. Page 1 shows a title while page 0, hidden, gets a
// world four screens large; then page 0 is shown and the view glides over
// it, the scroll offset moved once a retrace. Any key ends it.
//
//   pages --headless --script pages.script --shots out   # writes out/pages.png
#include <cmath>
#include <cstdint>
#include <string>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "host/run.h"
#include "platform/keyboard.h"
#include "retrovga/frame.h"
#include "video/screen_state.h"
#include "video/shapes.h"

namespace {

// Entries of the default palette.
constexpr int32_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Grey = 8, Yellow = 14,
                  White = 15;
constexpr int16_t WorldWidth = 640, WorldHeight = 400, ViewWidth = 320, ViewHeight = 200;

// Drawing goes to the draw page, whichever page is shown.
void DrawTitle() {
  SetDrawPage(1);
  ClearScreen(Blue);
  DrawBox(20, 60, 299, 139, White);
  PrintText(60, 80, "page 1, shown while", White, -1);
  PrintText(60, 96, "page 0 is drawn", White, -1);
  PrintText(60, 112, "out of sight", Yellow, -1);
}

// Squares of 80 pixels named by their column and row, so the view's
// place in the world can be read off the screen.
void DrawWorld() {
  SetDrawPage(0);
  for (int16_t row = 0; row < 5; ++row) {
    for (int16_t column = 0; column < 8; ++column) {
      const auto x = static_cast<int16_t>(column * 80), y = static_cast<int16_t>(row * 80);
      FillBox(x, y, static_cast<int16_t>(x + 79), static_cast<int16_t>(y + 79), (row + column) % 2 ? Green : Grey);
      const std::string name{static_cast<char>('A' + column), static_cast<char>('1' + row)};
      PrintText(static_cast<int16_t>(x + 32), static_cast<int16_t>(y + 36), name, White, -1);
    }
  }
  FillCircle(320, 200, 90, Cyan);
  FillCircle(320, 200, 60, Red);
  FillCircle(320, 200, 30, Yellow);
  DrawBox(0, 0, WorldWidth - 1, WorldHeight - 1, White);
  PrintText(250, 196, "the middle of the world", Black, -1);
}

// The view's top-left corner on an ellipse through the whole world, each
// offset kept inside it so the view never leaves the page.
void GlideTo(int frame) {
  const double turn = frame / 90.0;
  const auto x = static_cast<int16_t>(std::lround((WorldWidth - ViewWidth) / 2.0 * (1 + std::cos(turn))));
  const auto y = static_cast<int16_t>(std::lround((WorldHeight - ViewHeight) / 2.0 * (1 + std::sin(turn))));
  SetScrollOffset(x, y);
}

void Pages() {
  int16_t depth = 8;
  SetMode320x200(depth);
  // The mode's lines become 640 pixels long and a page 400 lines high:
  // fewer pages then fit in video memory.
  SetVirtualScreen(WorldWidth, WorldHeight);
  if (GetMaxPage() >= 1) {
    DrawTitle();
    rv::ShowPage(1);
  }
  DrawWorld();
  for (int wait = 0; wait < 70; ++wait) {
    rv::WaitRetrace();
  }
  // A page is shown from its own top-left corner, plus the scroll offset.
  SetViewPage(0);
  for (int frame = 0; platform::ReadKey().empty(); ++frame) {
    GlideTo(frame);
    rv::WaitRetrace();
  }
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "pages",
    .Summary = "A title on one page, a world drawn on another and scrolled over; any key ends it.",
    .Examples = {"pages --headless --script pages.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, Pages); }
