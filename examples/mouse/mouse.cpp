// mouse: a small paint program. The mouse is kept inside the canvas, a
// cursor of our own (a corner, its top-left pixel the point) follows it, the
// left button paints, the right one picks the colour under the cursor from
// the palette bar. Any key ends it.
//
//   mouse --headless --script mouse.script --shots out   # writes out/mouse.png
#include <array>
#include <cstdint>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "host/run.h"
#include "platform/keyboard.h"
#include "retrovga/frame.h"
#include "video/framebuffer.h"
#include "video/mouse.h"
#include "video/shapes.h"

namespace {

// Entries of the default palette.
constexpr int32_t Black = 0, Grey = 8, White = 15;
constexpr int16_t BarTop = 184;
// The buttons as the driver reports them, one bit each.
constexpr int16_t LeftButton = 1, RightButton = 2;

// 16 x 16 pixels in the stored form of the mode (one byte each at 8 bits),
// colour 0 left see-through by the cursor's own key.
std::array<uint8_t, 256> CornerImage() {
  std::array<uint8_t, 256> image{};
  for (int i = 0; i < 16; ++i) {
    image[i] = image[i * 16] = White;          // the arms along the top and the left
    image[1 * 16 + i] = image[i * 16 + 1] = Grey;  // and their shadow
  }
  return image;
}

void DrawCanvas() {
  ClearScreen(Black);
  for (int16_t colour = 0; colour < 16; ++colour) {
    const auto x = static_cast<int16_t>(colour * 20);
    FillBox(x, BarTop, static_cast<int16_t>(x + 19), 199, colour);
  }
  PrintText(4, 4, "left paints, right picks a colour below", White, -1);
}

// The cursor is drawn into video memory: it goes while the program draws,
// or the patch it saved would later put back pixels from before.
void Paint(int16_t fromX, int16_t fromY, int16_t x, int16_t y, int32_t colour) {
  HideCursor();
  DrawLine(fromX, fromY, x, y, colour, 0xFFFF);
  FillCircle(x, y, 2, colour);
  ShowCursor();
}

void PaintProgram() {
  int16_t depth = 8;
  SetMode320x200(depth);
  DrawCanvas();
  // Corners in any order; the library puts them in order in our variables.
  int16_t left = 0, top = 0, right = 319, bottom = 199;
  SetMouseRange(left, top, right, bottom);
  SetMousePosition(160, 100);
  SetCursorTransparentColor(Black);
  const std::array<uint8_t, 256> corner = CornerImage();
  SetMouseCursorImage(corner);
  int32_t colour = 14;
  int16_t lastX = GetMouseX(), lastY = GetMouseY();
  while (platform::ReadKey().empty()) {
    const int16_t x = GetMouseX(), y = GetMouseY();
    if ((GetMouseButtons() & LeftButton) != 0 && y < BarTop) {
      Paint(lastX, lastY, x, y, colour);
    }
    if ((GetMouseButtons() & RightButton) != 0 && y >= BarTop) {
      colour = x / 20;
    }
    lastX = x, lastY = y;
    // The cursor follows the mouse only when asked to, once a frame.
    UpdateCursor();
    rv::WaitRetrace();
  }
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "mouse",
    .Summary = "Paint with the mouse under a cursor of its own; any key ends it.",
    .Examples = {"mouse --headless --script mouse.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, PaintProgram); }
