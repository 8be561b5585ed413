// Colours in the current pixel format, and colour keys.
//
// A colour value is what the drawing procedures take: a palette index in
// 8-bit modes; 00RRGGBBh with 5-bit components in 15-bit modes (5, 6, 5
// bits in 16-bit modes); 00RRGGBBh with 8-bit components in 32-bit modes.
// A colour key is compared with the pixel as stored, not with a colour
// value: in 15- and 16-bit modes that is the packed 16-bit word (KeyFor
// makes it), and a 24-bit BMP drawn on a 32-bit screen stores 20h in the
// fourth byte (KeyOf takes the key from the picture's own pixel).
#pragma once
#include <cstdint>

namespace rv {

// The colour value nearest to 8-bit red, green and blue: in 8-bit modes the
// nearest entry of the DAC as it is now (read through the DAC ports, 768
// reads: keep the value rather than asking every frame).
int32_t Rgb(uint8_t red, uint8_t green, uint8_t blue);

// The colour key that matches pixels drawn in `colour`.
int32_t KeyFor(int32_t colour);

}  // namespace rv
