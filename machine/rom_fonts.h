// The video BIOS's character sets in code page 437, generated at build time
// from the console fonts (tools/fontgen.cpp). One byte per glyph row, bit 7
// the leftmost pixel, glyph c at c x height.
#pragma once
#include <cstdint>

namespace machine {

inline constexpr int RomGlyphCount = 256;

extern const uint8_t RomFont8x8[RomGlyphCount * 8];
extern const uint8_t RomFont8x14[RomGlyphCount * 14];
extern const uint8_t RomFont8x16[RomGlyphCount * 16];

}  // namespace machine
