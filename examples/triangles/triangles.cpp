// triangles: flat, Gouraud-shaded and textured triangles in 320 x 200 at
// 256 colours. The shaded one's corners walk round the palette's colour
// wheel, one entry a frame, drawn on the hidden page and shown at the
// retrace. Any key ends it.
//
//   triangles --headless --script triangles.script --shots out   # writes out/triangles.png
#include <cstdint>
#include <vector>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "host/run.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "video/screen_state.h"
#include "video/shapes.h"
#include "video/sprites.h"
#include "video/triangles.h"

namespace {

// Entries of the default palette: 32..55 is its wheel of 24 hues.
constexpr int32_t Black = 0, Blue = 1, Red = 4, Yellow = 14, White = 15;
constexpr int16_t WheelFirst = 32, WheelSize = 24;
constexpr int16_t TextureSize = 16;

bool InRetrace() { return (platform::InPort(platform::PortInputStatus1) & platform::RetraceBit) != 0; }

void WaitForRetrace() {
  while (InRetrace()) {
  }
  while (!InRetrace()) {
  }
}

// A 16 x 16 checker of yellow and blue, drawn on page 1 and kept as a
// sprite: a texture is a sprite buffer in the pixel format of the mode.
std::vector<uint8_t> MakeTexture() {
  SetDrawPage(1);
  FillBox(0, 0, TextureSize - 1, TextureSize - 1, Yellow);
  FillBox(0, 0, 7, 7, Blue);
  FillBox(8, 8, 15, 15, Blue);
  std::vector<uint8_t> texture(SpriteBufferBytes(TextureSize, TextureSize));
  CaptureSprite(0, 0, TextureSize - 1, TextureSize - 1, texture);
  return texture;
}

int16_t Hue(int frame, int offset) { return static_cast<int16_t>(WheelFirst + (frame + offset) % WheelSize); }

void DrawFrame(int frame, const std::vector<uint8_t>& texture) {
  ClearScreen(Black);
  // One colour.
  FillTriangle(10, 170, 55, 30, 100, 170, Red);
  // The palette index goes between the corners' indices.
  FillGouraudTriangle(110, 170, 160, 30, 210, 170, Hue(frame, 0), Hue(frame, 8), Hue(frame, 16));
  // Texel (s, t) at each corner: the checker's bottom corners at the
  // bottom ones, the middle of its top edge at the top; texels outside the
  // texture would leave their pixels as they were.
  FillTexturedTriangle(220, 170, 265, 30, 310, 170, 0, TextureSize - 1, TextureSize / 2, 0, TextureSize - 1,
                       TextureSize - 1, texture);
  PrintText(28, 182, "flat     Gouraud    textured", White, -1);
}

void Triangles() {
  int16_t depth = 8;
  SetMode320x200(depth);
  const std::vector<uint8_t> texture = MakeTexture();
  // Draw on the page that is not shown, then show it at the retrace.
  int16_t page = 1;
  for (int frame = 0; platform::ReadKey().empty(); ++frame, page ^= 1) {
    SetDrawPage(page);
    DrawFrame(frame, texture);
    WaitForRetrace();
    SetViewPage(page);
  }
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "triangles",
    .Summary = "Flat, Gouraud-shaded and textured triangles; any key ends it.",
    .Examples = {"triangles --headless --script triangles.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, Triangles); }
