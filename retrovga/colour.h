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
#include <array>
#include <cstdint>
#include <vector>

namespace rv {

// The colour value nearest to 8-bit red, green and blue, as the display
// shows colours: in 15- and 16-bit modes the nearest 5- or 6-bit
// component; in 8-bit modes the nearest entry of the DAC as it is now
// (read through the DAC ports, 768 reads: keep the value rather than
// asking every frame).
int32_t Rgb(uint8_t red, uint8_t green, uint8_t blue);

// The colour key that matches pixels drawn in `colour`.
int32_t KeyFor(int32_t colour);

// The nearest entries of a palette of 256 colours (8-bit components), by
// the smallest sum of squared differences and the lowest index among
// equals. Each cell of 8 x 8 x 8 colours keeps, once it is first asked
// for, the few entries that can be nearest to any colour in it, so that a
// picture of many colours costs a few comparisons a pixel.
class PaletteLookup {
 public:
  explicit PaletteLookup(const std::array<uint8_t, 768>& entries);
  uint8_t Nearest(uint8_t red, uint8_t green, uint8_t blue);

 private:
  std::array<uint8_t, 768> entries_;
  std::array<uint32_t, 32768> cellStart_{};  // 0: not yet made; else 1 + where its list starts in Lists
  std::vector<uint16_t> lists_;              // per cell: the count of candidates (up to 256), then their indices
  uint32_t MakeCell(uint32_t cell);
};

// The DAC as the display shows it (6-bit components widened to 8), read
// entry by entry.
std::array<uint8_t, 768> DacColours();

}  // namespace rv
