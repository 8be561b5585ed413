// spindemo: a sprite spinning and breathing with PutRotatedSprite over a
// Gouraud-shaded triangle whose colours cycle, drawn on the hidden page and
// shown after the vertical retrace. Any key ends it.
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "gfx/rotated_sprites.h"
#include "host/run.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "video/screen_state.h"
#include "video/shapes.h"
#include "video/sprites.h"
#include "video/triangles.h"

namespace {

// Entries of the default palette: 32..55 run once round the colour wheel.
constexpr int16_t FirstHue = 32;
constexpr int16_t HueCount = 24;
constexpr int32_t Black = 0;
constexpr int32_t White = 15;
constexpr int16_t SpriteWidth = 40;
constexpr int16_t SpriteHeight = 24;
constexpr uint32_t DegreesPerFrame = 3;

// A striped card with a frame, drawn on the hidden page and captured; black
// is the colour key, so the corners cut by the stripes stay see-through.
std::vector<uint8_t> BuildCard() {
  ClearScreen(Black);
  for (int16_t x = 0; x < SpriteWidth; ++x) {
    const auto hue = static_cast<int32_t>(FirstHue + (x / 4) % HueCount);
    DrawLine(x, 0, x, SpriteHeight - 1, hue, 0xFFFF);
  }
  DrawBox(0, 0, SpriteWidth - 1, SpriteHeight - 1, White);
  PrintText(4, 8, "spin", White, -1);
  std::vector<uint8_t> card(SpriteBufferBytes(SpriteWidth, SpriteHeight));
  CaptureSprite(0, 0, SpriteWidth - 1, SpriteHeight - 1, card);
  return card;
}

bool InRetrace() {
  return (platform::InPort(platform::PortInputStatus1) & platform::RetraceBit) != 0;
}

// Start and end of one retrace, so a flip never lands inside one.
void WaitForRetrace() {
  while (!InRetrace()) {
  }
  while (InRetrace()) {
  }
}

int16_t Hue(uint32_t step) { return static_cast<int16_t>(FirstHue + step % HueCount); }

// Scale from 0.5 to 2.0 and back over 90 frames.
float Breath(uint32_t frame) {
  const uint32_t phase = frame % 90;
  const uint32_t rising = phase < 45 ? phase : 90 - phase;
  return 0.5f + 1.5f * static_cast<float>(rising) / 45.0f;
}

void DrawFrame(uint32_t frame, const std::vector<uint8_t>& card) {
  ClearScreen(Black);
  FillGouraudTriangle(160, 20, 40, 180, 280, 180, Hue(frame), Hue(frame + 8), Hue(frame + 16));
  const auto angle = static_cast<int16_t>((frame * DegreesPerFrame) % 360);
  PutRotatedSprite(160, 110, angle, Breath(frame), card);
}

void SpinDemo() {
  int16_t depth = 8;
  SetMode320x200(depth);
  const auto card = BuildCard();
  SetTransparentColor(Black);
  int16_t page = 0;
  for (uint32_t frame = 0; platform::ReadKey().empty(); ++frame) {
    page = static_cast<int16_t>(page ^ 1);
    SetDrawPage(page);
    DrawFrame(frame, card);
    WaitForRetrace();
    SetViewPage(page);
  }
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "spindemo",
    .Summary = "A sprite turned and scaled over a shaded triangle, double-buffered; any key ends it.",
    .Examples = {"spindemo", "spindemo --headless --script spin.txt --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, SpinDemo); }
