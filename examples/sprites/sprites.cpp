// sprites: a picture drawn once, captured as a sprite and put back many
// times: with no colour key its box shows, with the key its background is
// see-through. One sprite then flies over the scene, the pixels under it
// captured before it is drawn and put back before it moves. Any key ends it.
//
//   sprites --headless --script sprites.script --shots out   # writes out/sprites.png
#include <cstdint>
#include <vector>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "host/run.h"
#include "platform/keyboard.h"
#include "retrovga/frame.h"
#include "video/shapes.h"
#include "video/sprites.h"

namespace {

// Entries of the default palette; magenta is the colour the sprite's
// background is painted in, never used in the picture itself.
constexpr int32_t Black = 0, Blue = 1, Green = 2, Red = 4, Grey = 8, Magenta = 13, Yellow = 14,
                  White = 15;
constexpr int16_t Size = 24;

// A small rocket, drawn with the shapes in the top-left corner.
void DrawRocket() {
  FillBox(0, 0, Size - 1, Size - 1, Magenta);
  FillBox(9, 4, 14, 17, White);
  DrawLine(9, 4, 11, 0, White, 0xFFFF);
  DrawLine(14, 4, 12, 0, White, 0xFFFF);
  FillBox(11, 0, 12, 3, White);
  FillCircle(11, 9, 2, Blue);
  FillBox(5, 14, 8, 19, Red);
  FillBox(15, 14, 18, 19, Red);
  FillBox(10, 18, 13, 23, Yellow);
}

// A sky of bands, so the box of an unkeyed sprite stands out.
void DrawScene() {
  for (int16_t band = 0; band < 10; ++band) {
    const auto top = static_cast<int16_t>(band * 20);
    FillBox(0, top, 319, static_cast<int16_t>(top + 19), band % 2 == 0 ? Grey : Green);
  }
  PrintText(8, 6, "no key", White, -1);
  PrintText(168, 6, "magenta as the key", White, -1);
}

void Sprites() {
  int16_t depth = 8;
  SetMode320x200(depth);
  DrawRocket();
  // A sprite buffer holds its size and the pixels in the mode's own form.
  std::vector<uint8_t> rocket(SpriteBufferBytes(Size, Size));
  CaptureSprite(0, 0, Size - 1, Size - 1, rocket);
  DrawScene();
  for (int16_t i = 0; i < 4; ++i) {
    const auto y = static_cast<int16_t>(24 + 40 * i);
    SetTransparentColor(-1);
    ShowSprite(static_cast<int16_t>(20 + 30 * i), y, rocket);
    // The key is compared with each stored pixel: magenta ones are skipped.
    SetTransparentColor(Magenta);
    ShowSprite(static_cast<int16_t>(180 + 30 * i), y, rocket);
  }
  std::vector<uint8_t> under(SpriteBufferBytes(Size, Size));
  int16_t x = 0;
  const int16_t y = 172;
  while (platform::ReadKey().empty()) {
    CaptureSprite(x, y, static_cast<int16_t>(x + Size - 1), static_cast<int16_t>(y + Size - 1), under);
    ShowSprite(x, y, rocket);
    rv::WaitRetrace();
    // What was under it goes back whole, so no key for that.
    SetTransparentColor(-1);
    ShowSprite(x, y, under);
    SetTransparentColor(Magenta);
    x = static_cast<int16_t>((x + 2) % (320 - Size));
  }
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "sprites",
    .Summary = "A sprite with and without its colour key, and one flying over the scene; any key ends it.",
    .Examples = {"sprites --headless --script sprites.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, Sprites); }
