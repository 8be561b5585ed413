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

// Tells a host whether a capture would be worth its time: it keeps a copy
// of what the last picture was made of (the screen and mode, the display
// start and line length, the DAC, the bytes of video memory or text cells
// on show) and compares it with the adapter's.
class DisplayWatch {
 public:
  // True when CaptureDisplay could now give a picture other than the one
  // it gave when this last returned true (and the first time).
  bool Changed();

 private:
  std::vector<uint8_t> seen_;
};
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
