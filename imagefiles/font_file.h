// Bitmap font files: word width, word height, then 4096 glyph bytes
// (character c at 4 + c x height, one byte per row, bit 7 leftmost).
#pragma once
#include <string_view>

// Makes the file's first 4100 bytes the font of every later PrintText. The
// name is used as given; a missing file is created empty and gives a font of
// width and height 0, which draws nothing.
void LoadFontFile(std::string_view fileName);
