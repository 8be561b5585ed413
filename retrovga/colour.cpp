/*
 * Turns 8-bit red, green and blue into the colour value of the current Screen mode, and such a
 * value into the key that matches its stored pixel.
 */
#include "retrovga/colour.h"

#include "imagefiles/dac.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"

namespace rv {

namespace {

// 6-bit DAC component as 8 bits, as the display shows it.
int Expand6(uint8_t c) { return (c << 2) | (c >> 4); }

int32_t NearestDacEntry(uint8_t red, uint8_t green, uint8_t blue) {
  int32_t best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (int i = 0; i < 256; ++i) {
    const DacColour entry = GetDacEntry(static_cast<uint8_t>(i));
    const int dr = Expand6(entry.Red) - red, dg = Expand6(entry.Green) - green, db = Expand6(entry.Blue) - blue;
    const int distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index among equally near entries.
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

int32_t Components(int red, int green, int blue) { return red << 16 | green << 8 | blue; }

}  // namespace

int32_t Rgb(uint8_t red, uint8_t green, uint8_t blue) {
  switch (Screen.BitsPerPixel) {
    // Components sit in separate bytes, not packed: 255, 128, 0 gives 31, 16, 0, so 1F1000h;
    // PackColour makes the stored word.
    case 15: return Components(red >> 3, green >> 3, blue >> 3);
    case 16: return Components(red >> 3, green >> 2, blue >> 3);
    case 32: return Components(red, green, blue);
    default: return NearestDacEntry(red, green, blue);
  }
}

int32_t KeyFor(int32_t colour) { return static_cast<int32_t>(PackColour(colour)); }

}  // namespace rv
