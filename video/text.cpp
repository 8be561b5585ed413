#include "video/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "platform/realmode.h"
#include "video/framebuffer.h"
#include "video/pixel_engine.h"
#include "video/screen_state.h"
#include "video/shapes.h"

namespace {

// The glyph table of the current font, held between the rows of a call so
// that a glyph row is one load; bytes the view does not reach are read one
// by one as before.
HeldView fontView;

// The glyph table as one view: from its first byte to the end of its
// segment, at most the 256 glyphs, so offsets inside it never wrap.
// Bytes is nullptr when the table has no single view.
struct GlyphTable {
  const uint8_t* Bytes = nullptr;
  uint32_t Length = 0;
};

// Taken again after anything that may have made a request of the machine.
GlyphTable CurrentGlyphTable() {
  const CurrentFont& font = Screen.CurrentFont;
  const uint32_t length = std::min<uint32_t>(256u * font.FontHeight, 0x10000u - font.Table.Offset);
  if (length == 0) return {};
  return {HoldRealView(fontView, font.Table, length), length};
}

// Rows [first, first + count) of glyph `code`; the table offset wraps
// inside its segment. Read before the rows are drawn, as drawing may move
// the window and so end the table's view.
void ReadGlyphRows(const GlyphTable& table, uint8_t code, uint32_t first, uint32_t count, uint8_t* rows) {
  const CurrentFont& font = Screen.CurrentFont;
  const uint32_t start = uint32_t{code} * font.FontHeight + first;
  if (table.Bytes != nullptr && start + count <= table.Length) {
    std::memcpy(rows, table.Bytes + start, count);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = start + i;
    if (table.Bytes != nullptr && at < table.Length) {
      rows[i] = table.Bytes[at];
    } else {
      const auto offset = static_cast<uint16_t>(font.Table.Offset + at);
      platform::ReadReal({font.Table.Segment, offset}, std::span<uint8_t>(&rows[i], 1));
    }
  }
}

GlyphColour PrepareColour(int32_t colour) {
  if (colour < 0) return {};
  return {true, PackPointColour(colour)};
}

// Calls visit(begin, end) for the i in [0, count) whose 16-bit coordinate
// start + i lands in [low, end), in increasing order: at most two ranges,
// the second where the coordinate wraps round to 0. A font file may give
// cells of 65535 x 65535 pixels; visiting only what lands on the drawing
// area keeps such a cell as cheap as the area itself.
template <typename Visit>
void ForEachLanding(int16_t start, uint16_t count, int32_t low, int32_t end, Visit visit) {
  const auto first = static_cast<uint16_t>(start);
  const auto visitPart = [&](uint32_t offset) {
    // The i with offset + i - first in [low, end); offset is 0 or 65536.
    const int64_t from = std::max<int64_t>(int64_t{low} + offset - first, 0);
    const int64_t to = std::min<int64_t>(int64_t{end} + offset - first, count);
    if (from < to) visit(static_cast<uint32_t>(from), static_cast<uint32_t>(to));
  };
  visitPart(0);
  if (first != 0) visitPart(0x10000u);
}

// Glyph rows are read this many at a time.
constexpr uint32_t GlyphRowChunk = 32;

struct LandingRange {
  uint32_t Begin = 0;
  uint32_t End = 0;
};

// What ForEachLanding visits, kept: the rows of a line of text land alike
// in every cell.
struct Landing {
  LandingRange Ranges[2];
  int Count = 0;
};

Landing LandingOf(int16_t start, uint16_t count, int32_t low, int32_t end) {
  Landing landing;
  // Inside [low, end) from a start at or past low (never negative), so no
  // coordinate wraps: all of it lands, the usual cell.
  if (start >= low && start + int32_t{count} <= end) {
    landing.Ranges[landing.Count++] = {0, count};
    return landing;
  }
  ForEachLanding(start, count, low, end,
                 [&](uint32_t from, uint32_t to) { landing.Ranges[landing.Count++] = {from, to}; });
  return landing;
}

// Rows [first, first + count) of a cell, glyph rows `glyph`, on the
// columns that land: the glyph row's bits pick the colour of each pixel.
void StoreCellRows(BankCursor& cursor, const TargetArea& area, int16_t left, int16_t top, uint32_t first,
                   const uint8_t* glyph, uint32_t count, GlyphColour foreground, GlyphColour background) {
  // The columns that land are the same on every row of the cell.
  const Landing columns = LandingOf(left, Screen.CurrentFont.FontWidth, area.Left, area.Right + 1);
  if (columns.Count == 1) {
    const GlyphRow row{left, static_cast<int16_t>(top + first), 0, foreground, background};
    StoreGlyphRows(cursor, row, glyph, count, columns.Ranges[0].Begin, columns.Ranges[0].End);
    return;
  }
  // Two column ranges (the cell wraps round the target's right edge): each
  // row stores both, left range first, as point by point.
  for (uint32_t i = 0; i < count; ++i)
    for (int range = 0; range < columns.Count; ++range) {
      const GlyphRow at{left, static_cast<int16_t>(top + first + i), 0, foreground, background};
      StoreGlyphRows(cursor, at, glyph + i, 1, columns.Ranges[range].Begin, columns.Ranges[range].End);
    }
}

// The rows of the cell that land on the target, read just before they are
// drawn.
void DrawCell(BankCursor& cursor, const TargetArea& area, int16_t left, int16_t top, const Landing& rows,
              uint8_t code, GlyphColour foreground, GlyphColour background) {
  for (int rowRange = 0; rowRange < rows.Count; ++rowRange) {
    const uint32_t endRow = rows.Ranges[rowRange].End;
    for (uint32_t chunk = rows.Ranges[rowRange].Begin; chunk < endRow; chunk += GlyphRowChunk) {
      uint8_t glyph[GlyphRowChunk];
      const uint32_t count = std::min(GlyphRowChunk, endRow - chunk);
      ReadGlyphRows(CurrentGlyphTable(), code, chunk, count, glyph);
      StoreCellRows(cursor, area, left, top, chunk, glyph, count, foreground, background);
    }
  }
}

// Whether drawing can change what the font's bytes read: a table in the
// bank window or the EMS page frame shows other memory once a bank is
// selected. The table is taken as its whole segment, as its offsets wrap
// inside it.
bool FontMovesWithBanks() {
  const uint32_t table = uint32_t{Screen.CurrentFont.Table.Segment} << 4;
  const auto overlaps = [table](uint32_t start) { return table <= start + 0xFFFF && start <= table + 0xFFFF; };
  // A frame segment of 0: no EMS page frame was found.
  const bool inFrame = Screen.EmsFrameSegment != 0 && overlaps(uint32_t{Screen.EmsFrameSegment} << 4);
  return inFrame || overlaps(uint32_t{ScreenSegment} << 4);
}

// Cells whose glyph rows are read together, before any of them is drawn.
constexpr size_t CellsReadAhead = 16;

// The width of the usual cell, which the engine stores a line at a time.
constexpr int32_t EightColumns = 8;

// Whether `cells` cells of the current font from column `left` are all
// eight-column cells landing whole inside the area's columns.
bool LandsWhole(int16_t left, size_t cells, const TargetArea& area) {
  if (Screen.CurrentFont.FontWidth != EightColumns) return false;
  const Landing columns = LandingOf(left, static_cast<uint16_t>(EightColumns * cells), area.Left, area.Right + 1);
  return columns.Count == 1 && columns.Ranges[0].Begin == 0 && columns.Ranges[0].End == EightColumns * cells;
}

}  // namespace

void DrawText(int16_t x, int16_t y, std::string_view text, int32_t foreground, int32_t background) {
  const GlyphColour fg = PrepareColour(foreground);
  const GlyphColour bg = PrepareColour(background);
  // Nothing is drawn or selected in two transparent colours.
  if (!fg.Drawn && !bg.Drawn) return;
  const TargetArea area = DrawingArea();
  const Landing rows = LandingOf(y, Screen.CurrentFont.FontHeight, area.Top, area.Bottom + 1);
  if (rows.Count == 0) return;
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  int16_t left = x;
  BankCursor cursor;
  const uint32_t first = rows.Ranges[0].Begin;
  const uint32_t count = rows.Ranges[0].End - first;
  // The usual line: the rows of several cells read at once, through one
  // view of the table (each cell's drawing selects banks, after which the
  // view must be taken again), where drawing cannot change the font.
  if (rows.Count == 1 && count <= GlyphRowChunk && !FontMovesWithBanks()) {
    for (size_t cell = 0; cell < text.size(); cell += CellsReadAhead) {
      const size_t cells = std::min(CellsReadAhead, text.size() - cell);
      uint8_t glyphs[CellsReadAhead][GlyphRowChunk];
      const GlyphTable table = CurrentGlyphTable();
      for (size_t i = 0; i < cells; ++i) ReadGlyphRows(table, static_cast<uint8_t>(text[cell + i]), first, count, glyphs[i]);
      if (LandsWhole(left, cells, area)) {
        const auto y0 = static_cast<int16_t>(y + first);
        StoreGlyphCells(cursor, {left, y0, glyphs[0], GlyphRowChunk, count, static_cast<uint32_t>(cells), fg, bg});
        left = static_cast<int16_t>(left + EightColumns * cells);
        continue;
      }
      for (size_t i = 0; i < cells; ++i) {
        StoreCellRows(cursor, area, left, y, first, glyphs[i], count, fg, bg);
        left = static_cast<int16_t>(left + Screen.CurrentFont.FontWidth);
      }
    }
    return;
  }
  for (const char c : text) {
    DrawCell(cursor, area, left, y, rows, static_cast<uint8_t>(c), fg, bg);
    left = static_cast<int16_t>(left + Screen.CurrentFont.FontWidth);
  }
}
