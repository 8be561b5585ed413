// Text in the current font (CurrentFont), one cell per character code.
#pragma once
#include <cstdint>
#include <string_view>

// Draws `text` with its first cell's top-left pixel at (x, y), stopping at
// the first zero byte or at the end of the view, whichever comes first.
// Every code is a glyph: there is no line break or wrapping; cells are
// clipped pixel by pixel, to the target and the clip rectangle. A negative
// colour is transparent. Cells wider than eight pixels show background in
// columns 8 to 15, and the glyph again from column 16.
void DrawText(int16_t x, int16_t y, std::string_view text, int32_t foreground, int32_t background);
