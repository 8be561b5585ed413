// Font selection: which glyph table text is drawn with.
#pragma once
#include <cstdint>

// 0: the BIOS 8x8 font; 1: 8x16; 2: 8x14; any other code changes nothing.
void SelectRomFont(int16_t size);
// A font in caller memory: word width, word height, then 256 x height glyph
// bytes. The bytes are not copied: they must stay while the font is current.
void SetUserFont(uint16_t offset, uint16_t segment);
