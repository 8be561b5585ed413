#include "video/text.h"

#include <algorithm>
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

// Glyph bit of cell column `column`: the row byte rotates through a 16-bit
// pattern, so columns 8 to 15 of every 16 are clear and the glyph repeats.
bool CellBit(uint8_t glyphRow, uint32_t column) {
  const uint32_t k = column % 16;
  return k < 8 && ((glyphRow >> (7 - k)) & 1) != 0;
}

// Visits the i in [0, count) whose 16-bit coordinate start + i lands in
// [0, limit), in increasing order: at most two runs, the second where the
// coordinate wraps round to 0. A font file may give cells of 65535 x 65535
// pixels; visiting only what lands on the target keeps such a cell as cheap
// as the target itself.
template <typename Visit>
void ForEachLanding(int16_t start, uint16_t count, uint16_t limit, Visit visit) {
  const auto first = static_cast<uint16_t>(start);
  if (first < limit) {
    const uint32_t end = std::min<uint32_t>(count, uint32_t{limit} - first);
    for (uint32_t i = 0; i < end; ++i) visit(i);
  }
  if (first == 0) return;
  const uint32_t wrap = 0x10000u - first;
  const uint32_t end = std::min<uint32_t>(count, wrap + limit);
  for (uint32_t i = wrap; i < end; ++i) visit(i);
}

void DrawCell(int16_t left, int16_t top, uint8_t code, TextColour foreground, TextColour background) {
  const CurrentFont& font = Screen.CurrentFont;
  ForEachLanding(top, font.FontHeight, Screen.Height, [&](uint32_t row) {
    const uint8_t glyph = GlyphRow(code, static_cast<uint16_t>(row));
    const auto y = static_cast<int16_t>(top + row);
    ForEachLanding(left, font.FontWidth, Screen.Width, [&](uint32_t column) {
      const TextColour& colour = CellBit(glyph, column) ? foreground : background;
      if (colour.Drawn) PlotPoint(static_cast<int16_t>(left + column), y, colour.Packed);
    });
  });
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
