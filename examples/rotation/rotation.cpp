// rotation: one sprite turned and scaled about its centre (PutRotatedSprite)
// and turned inside its own box (RotateSpriteInBox), a row of fixed angles,
// a row of scales, and one that spins and breathes a step each retrace.
// Any key ends it.
//
//   rotation --headless --script rotation.script --shots out   # writes out/rotation.png
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "gfx/rotated_sprites.h"
#include "host/run.h"
#include "platform/keyboard.h"
#include "retrovga/frame.h"
#include "video/shapes.h"
#include "video/sprites.h"

namespace {

// Entries of the default palette.
constexpr int32_t Black = 0, Blue = 1, Red = 4, Grey = 8, Yellow = 14, White = 15;
constexpr int16_t Size = 32;

// An arrow on a checked square, so the turn and the scale both show.
std::vector<uint8_t> MakeSprite() {
  for (int16_t row = 0; row < 4; ++row) {
    for (int16_t column = 0; column < 4; ++column) {
      const auto x = static_cast<int16_t>(column * 8), y = static_cast<int16_t>(row * 8);
      FillBox(x, y, static_cast<int16_t>(x + 7), static_cast<int16_t>(y + 7), (row + column) % 2 ? Blue : White);
    }
  }
  FillBox(6, 13, 22, 18, Red);
  for (int16_t i = 0; i < 8; ++i) {
    DrawLine(static_cast<int16_t>(22 + i), static_cast<int16_t>(8 + i), static_cast<int16_t>(22 + i),
             static_cast<int16_t>(23 - i), Yellow, 0xFFFF);
  }
  std::vector<uint8_t> sprite(SpriteBufferBytes(Size, Size));
  CaptureSprite(0, 0, Size - 1, Size - 1, sprite);
  return sprite;
}

void DrawFixed(const std::vector<uint8_t>& sprite) {
  // Angles are degrees, counter-clockwise on the screen.
  for (int16_t i = 0; i < 5; ++i) {
    const auto x = static_cast<int16_t>(30 + 45 * i);
    PutRotatedSprite(x, 40, static_cast<int16_t>(45 * i), 1.0F, sprite);
    PrintText(static_cast<int16_t>(x - 12), 70, std::to_string(45 * i), White, -1);
  }
  // A scale of 1 is the sprite as it is; a negative one adds a half turn.
  const float scales[] = {0.5F, 1.0F, 1.5F, -1.0F};
  const char* names[] = {"x0.5", "x1", "x1.5", "x-1"};
  for (int16_t i = 0; i < 4; ++i) {
    const auto x = static_cast<int16_t>(30 + 55 * i);
    PutRotatedSprite(x, 120, 0, scales[i], sprite);
    PrintText(static_cast<int16_t>(x - 12), 160, names[i], White, -1);
  }
  PrintText(8, 180, "degrees above, scales below", Grey, -1);
}

// The spinning one is erased with its background before each new turn;
// the one in its box never reaches past the box.
void Spin(const std::vector<uint8_t>& sprite, int frame) {
  const auto angle = static_cast<int16_t>(frame * 3 % 360);
  const auto scale = static_cast<float>(0.75 + 0.5 * std::sin(frame / 20.0));
  FillBox(250, 10, 319, 99, Grey);
  PutRotatedSprite(285, 55, angle, scale, sprite);
  FillBox(268, 130, static_cast<int16_t>(268 + Size - 1), static_cast<int16_t>(130 + Size - 1), Grey);
  RotateSpriteInBox(268, 130, static_cast<int16_t>(-angle), 1.0F, sprite);
}

void Rotation() {
  int16_t depth = 8;
  SetMode320x200(depth);
  const std::vector<uint8_t> sprite = MakeSprite();
  ClearScreen(Black);
  DrawFixed(sprite);
  PrintText(250, 180, "in a box", White, -1);
  for (int frame = 0; platform::ReadKey().empty(); ++frame) {
    Spin(sprite, frame);
    rv::WaitRetrace();
  }
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "rotation",
    .Summary = "A sprite turned and scaled, fixed and spinning; any key ends it.",
    .Examples = {"rotation --headless --script rotation.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, Rotation); }
