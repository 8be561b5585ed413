// What the display shows now, as 8-bit RGB, at the mode's own resolution:
// 8-bit modes through the DAC (6-bit c becomes (c << 2) | (c >> 4)), 15-,
// 16- and 32-bit modes unpacked, the text screen drawn with the 8x16 font.
#pragma once
#include <cstdint>
#include <vector>

namespace machine {

struct Picture {
  uint16_t Width = 0;
  uint16_t Height = 0;
  std::vector<uint8_t> Rgb;  // Width * Height * 3
};

Picture CaptureDisplay();
// Width and height of the picture CaptureDisplay would give (for hosts
// that size a window before drawing).
void DisplaySize(uint16_t& width, uint16_t& height);
// True when the picture's colours are DAC entries (mode 13h and the 8-bit
// VESA modes).
bool DisplayShowsDac();
// A 6-bit DAC component as the picture shows it in 8 bits (255 at 63).
uint8_t DacComponentBits8(uint8_t component);
// Lines of the current mode (for aspect correction: 200 and 400 lines are
// shown 4:3).
uint16_t DisplayModeLines();

}  // namespace machine
