#include "video/text.h"

#include <span>

#include "platform/realmode.h"
#include "video/screen_state.h"
#include "video/shapes.h"

namespace {

// Row `row` of glyph `code`; the table offset wraps inside its segment.
uint8_t GlyphRow(uint8_t code, uint16_t row) {
  const CurrentFont& font = Screen.CurrentFont;
  const auto offset =
      static_cast<uint16_t>(font.Table.Offset + uint32_t{code} * font.FontHeight + row);
  uint8_t value = 0;
  platform::ReadReal({font.Table.Segment, offset}, std::span<uint8_t>(&value, 1));
  return value;
}

struct TextColour {
  bool Drawn = false;
  uint32_t Packed = 0;
};

TextColour PrepareColour(int32_t colour) {
  if (colour < 0) return {};
  return {true, PackPointColour(colour)};
}

void DrawCell(int16_t left, int16_t top, uint8_t code, TextColour foreground, TextColour background) {
  const CurrentFont& font = Screen.CurrentFont;
  for (uint16_t row = 0; row < font.FontHeight; ++row) {
    // The glyph byte sits in the high half; rotating the 16-bit pattern
    // brings bit 7 out first, then eight clear bits, then the glyph again.
    auto pattern = static_cast<uint16_t>(GlyphRow(code, row) << 8);
    const auto y = static_cast<int16_t>(top + row);
    for (uint16_t column = 0; column < font.FontWidth; ++column) {
      const bool set = (pattern & 0x8000u) != 0;
      pattern = static_cast<uint16_t>((pattern << 1) | (pattern >> 15));
      const TextColour& colour = set ? foreground : background;
      if (colour.Drawn) PlotPoint(static_cast<int16_t>(left + column), y, colour.Packed);
    }
  }
}

}  // namespace

void DrawText(int16_t x, int16_t y, std::string_view text, int32_t foreground, int32_t background) {
  const TextColour fg = PrepareColour(foreground);
  const TextColour bg = PrepareColour(background);
  int16_t left = x;
  for (const char c : text) {
    const auto code = static_cast<uint8_t>(c);
    if (code == 0) break;
    DrawCell(left, y, code, fg, bg);
    left = static_cast<int16_t>(left + Screen.CurrentFont.FontWidth);
  }
}
