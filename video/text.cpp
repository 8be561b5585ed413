#include "video/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "platform/realmode.h"
#include "video/framebuffer.h"
#include "video/internal/direct_access.h"
#include "video/screen_state.h"
#include "video/shapes.h"

namespace {

// The glyph table of the current font, held between the rows of a call so
// that a glyph row is one load; bytes the view does not reach are read one
// by one as before.
HeldView fontView;

// The table from its first byte to the end of its segment, at most the 256
// glyphs: offsets inside it never wrap.
uint8_t* FontTableBytes(uint32_t& length) {
  const CurrentFont& font = Screen.CurrentFont;
  length = std::min<uint32_t>(256u * font.FontHeight, 0x10000u - font.Table.Offset);
  if (length == 0) return nullptr;
  return HoldRealView(fontView, font.Table, length);
}

// Rows [first, first + count) of glyph `code`; the table offset wraps
// inside its segment. Read before the rows are drawn, as drawing may move
// the window and so end the table's view.
void ReadGlyphRows(uint8_t code, uint32_t first, uint32_t count, uint8_t* rows) {
  const CurrentFont& font = Screen.CurrentFont;
  uint32_t length = 0;
  const uint8_t* table = FontTableBytes(length);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = uint32_t{code} * font.FontHeight + first + i;
    if (table != nullptr && at < length) {
      rows[i] = table[at];
    } else {
      const auto offset = static_cast<uint16_t>(font.Table.Offset + at);
      platform::ReadReal({font.Table.Segment, offset}, std::span<uint8_t>(&rows[i], 1));
    }
  }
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
// `period` is the row byte in the high half of a word: bit 15 - k is
// column k of the period.
bool CellBit(uint16_t period, uint32_t column) { return ((period >> (15u - column % 16u)) & 1u) != 0; }

// Calls visit(begin, end) for the i in [0, count) whose 16-bit coordinate
// start + i lands in [0, limit), in increasing order: at most two ranges,
// the second where the coordinate wraps round to 0. A font file may give
// cells of 65535 x 65535 pixels; visiting only what lands on the target
// keeps such a cell as cheap as the target itself.
template <typename Visit>
void ForEachLanding(int16_t start, uint16_t count, uint16_t limit, Visit visit) {
  const auto first = static_cast<uint16_t>(start);
  if (first < limit) {
    const uint32_t end = std::min<uint32_t>(count, uint32_t{limit} - first);
    if (end > 0) visit(0u, end);
  }
  if (first == 0) return;
  const uint32_t wrap = 0x10000u - first;
  const uint32_t end = std::min<uint32_t>(count, wrap + limit);
  if (wrap < end) visit(wrap, end);
}

struct CellRow {
  int16_t Left;  // the cell's left edge
  int16_t Y;
  uint16_t Period;  // the glyph row as CellBit takes it
  TextColour Foreground;
  TextColour Background;
};

const TextColour& ColourAt(const CellRow& row, uint32_t column) {
  return CellBit(row.Period, column) ? row.Foreground : row.Background;
}

// Whether `count` pixels from x have byte columns one after the other: the
// 16-bit byte column of a pixel wraps on a page far to the right.
bool ColumnsSideBySide(int16_t x, uint32_t count) {
  const uint32_t first = static_cast<uint16_t>(x + Screen.PageOffsetX);
  return ((first + count - 1) << Screen.PixelShift) <= 0xFFFFu;
}

// Columns [begin, begin + count) of a row, count at most 16, as the high
// bits of a word: column begin in bit 15.
uint16_t PeriodWindow(uint16_t period, uint32_t begin, uint32_t count) {
  const uint32_t twoPeriods = uint32_t{period} << 16 | period;
  const uint32_t columns = (twoPeriods << (begin % 16u)) >> 16;
  return static_cast<uint16_t>(columns & (0xFFFFu << (16u - count)));
}

constexpr uint32_t PeriodColumns = 16;

// The first column of [begin, end) that stores a pixel, or end: with one
// colour transparent, the first column of the other one.
uint32_t FirstDrawnColumn(const CellRow& row, uint32_t begin, uint32_t end) {
  const bool foreground = row.Foreground.Drawn;
  const bool background = row.Background.Drawn;
  if (foreground && background) return begin;
  if (!foreground && !background) return end;
  const uint32_t count = end - begin;
  if (count <= PeriodColumns) {
    const uint16_t set = PeriodWindow(row.Period, begin, count);
    const auto drawn = static_cast<uint16_t>(foreground ? set : ~set & (0xFFFFu << (PeriodColumns - count)));
    return drawn == 0 ? end : begin + static_cast<uint32_t>(std::countl_zero(drawn));
  }
  while (begin < end && !ColourAt(row, begin).Drawn) ++begin;
  return begin;
}

// Stores the drawn pixels of columns [begin, end) of a cell row from `to`:
// at most one period through its bits, or column by column.
template <typename Pixel>
void StoreCellColumns(uint8_t* to, const CellRow& row, uint32_t begin, uint32_t end) {
  const auto foreground = static_cast<Pixel>(row.Foreground.Packed);
  const auto background = static_cast<Pixel>(row.Background.Packed);
  const bool foregroundDrawn = row.Foreground.Drawn;
  const bool backgroundDrawn = row.Background.Drawn;
  const auto store = [to](uint32_t i, Pixel value) { std::memcpy(to + i * sizeof(Pixel), &value, sizeof(Pixel)); };
  const uint32_t count = end - begin;
  if (count <= PeriodColumns && foregroundDrawn) {
    const uint16_t window = PeriodWindow(row.Period, begin, count);
    if (backgroundDrawn) {
      for (uint32_t i = 0; i < count; ++i) store(i, ((window >> (15u - i)) & 1u) != 0 ? foreground : background);
      return;
    }
    // Only the set bits, in any order: each is its own pixel.
    for (auto bits = window; bits != 0; bits = static_cast<uint16_t>(bits & (bits - 1)))
      store(15u - static_cast<uint32_t>(std::countr_zero(bits)), foreground);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const bool bit = CellBit(row.Period, begin + i);
    if (bit ? foregroundDrawn : backgroundDrawn) store(i, bit ? foreground : background);
  }
}

void StoreCellColumnsAnySize(uint8_t* to, const CellRow& row, uint32_t begin, uint32_t end) {
  for (uint32_t column = begin; column < end; ++column, to += Screen.BytesPerPixel) {
    const TextColour& colour = ColourAt(row, column);
    if (colour.Drawn) StorePixel(to, colour.Packed);
  }
}

// Columns [begin, end) of one cell row, which land on the target side by
// side. Point by point would select the bank of the first drawn pixel and
// then of each later one; when all from the first drawn pixel on lie in one
// bank, selecting it once and storing into its bytes is the same.
void DrawCellColumns(BankCursor& cursor, const CellRow& row, uint32_t begin, uint32_t end) {
  begin = FirstDrawnColumn(row, begin, end);
  if (begin == end) return;
  const auto x = static_cast<int16_t>(row.Left + begin);
  const uint32_t bytes = (end - begin) << Screen.PixelShift;
  uint8_t* to = ColumnsSideBySide(x, end - begin) ? CursorBytes(cursor, AddressOf(x, row.Y), bytes) : nullptr;
  if (to == nullptr) {
    // Banks only grow along a row: from one without memory on, nothing is stored.
    if (!TargetBankHasMemory(AddressOf(x, row.Y).Bank)) return;
    for (uint32_t column = begin; column < end; ++column) {
      const TextColour& colour = ColourAt(row, column);
      if (colour.Drawn) PlotPoint(cursor, static_cast<int16_t>(row.Left + column), row.Y, colour.Packed);
    }
    return;
  }
  switch (Screen.BytesPerPixel) {
    case 1: StoreCellColumns<uint8_t>(to, row, begin, end); return;
    case 2: StoreCellColumns<uint16_t>(to, row, begin, end); return;
    case 4: StoreCellColumns<uint32_t>(to, row, begin, end); return;
    default: StoreCellColumnsAnySize(to, row, begin, end);
  }
}

// Glyph rows are read this many at a time.
constexpr uint32_t GlyphRowChunk = 32;

struct ColumnRange {
  uint32_t Begin = 0;
  uint32_t End = 0;
};

// Whether all of [start, start + count) lands on [0, limit).
bool WhollyOn(int16_t start, uint32_t count, uint16_t limit) {
  const auto first = static_cast<uint16_t>(start);
  return first < limit && uint32_t{first} + count <= limit;
}

// Whether the first `width` columns of a cell row store any pixel.
bool RowDrawsAny(const CellRow& row, uint32_t width) {
  const auto columns = static_cast<uint16_t>(0xFFFFu << (PeriodColumns - width));
  if (row.Foreground.Drawn && row.Background.Drawn) return true;
  if (row.Foreground.Drawn) return (row.Period & columns) != 0;
  if (row.Background.Drawn) return (~row.Period & columns) != 0;
  return false;
}

// For eight-column cells, the usual font width, a cell row is stored as
// 64-bit words: each word holds 8 / sizeof(Pixel) pixels, and masks[bits]
// has all ones in the pixels whose glyph bit is set, the word's first
// pixel taking the highest of its bits.
template <typename Pixel>
constexpr uint32_t PixelsPerWord = 8 / sizeof(Pixel);

template <typename Pixel>
constexpr std::array<uint64_t, 1u << PixelsPerWord<Pixel>> WordMasks() {
  constexpr uint32_t pixels = PixelsPerWord<Pixel>;
  std::array<uint64_t, 1u << pixels> masks{};
  for (uint32_t bits = 0; bits < masks.size(); ++bits)
    for (uint32_t pixel = 0; pixel < pixels; ++pixel)
      if (((bits >> (pixels - 1 - pixel)) & 1u) != 0) masks[bits] |= uint64_t{Pixel(~Pixel{0})} << (pixel * 8 * sizeof(Pixel));
  return masks;
}

template <typename Pixel>
uint64_t RepeatInWord(Pixel value) {
  uint64_t word = 0;
  for (uint32_t pixel = 0; pixel < PixelsPerWord<Pixel>; ++pixel) word |= uint64_t{value} << (pixel * 8 * sizeof(Pixel));
  return word;
}

// The colours of an eight-column row as words; pixels of a transparent
// colour keep what is there, the same bytes as leaving them.
struct EightColumnColours {
  uint64_t Foreground = 0;
  uint64_t Background = 0;
  uint64_t ForegroundKept = 0;  // all ones: the foreground is drawn
  uint64_t BackgroundKept = 0;
};

template <typename Pixel>
EightColumnColours WordColours(const TextColour& foreground, const TextColour& background) {
  return {RepeatInWord(static_cast<Pixel>(foreground.Packed)), RepeatInWord(static_cast<Pixel>(background.Packed)),
          foreground.Drawn ? ~uint64_t{0} : 0, background.Drawn ? ~uint64_t{0} : 0};
}

template <typename Pixel>
void StoreEightColumns(uint8_t* to, uint8_t glyphRow, const EightColumnColours& colours) {
  static constexpr auto masks = WordMasks<Pixel>();
  constexpr uint32_t pixels = PixelsPerWord<Pixel>;
  for (uint32_t word = 0; word < sizeof(Pixel); ++word, to += 8) {
    const uint64_t set = masks[(glyphRow >> (8 - pixels * (word + 1))) & ((1u << pixels) - 1)];
    const uint64_t drawn = (set & colours.ForegroundKept) | (~set & colours.BackgroundKept);
    uint64_t value;
    std::memcpy(&value, to, 8);
    value = (((colours.Foreground & set) | (colours.Background & ~set)) & drawn) | (value & ~drawn);
    std::memcpy(to, &value, 8);
  }
}

// The rows of a cell that lands wholly on the target with its columns side
// by side, from its first row's address. A row inside one bank is stored
// into it after selecting that bank, which is the bank point by point
// selects at the row's first drawn pixel; a row that crosses into the next
// bank, or a bank without a view, goes point by point.
template <typename Pixel>
void DrawCellRows(BankCursor& cursor, CellRow row, const uint8_t* glyph, uint32_t rows, uint32_t width,
                  uint32_t linear) {
  const uint32_t rowBytes = width * sizeof(Pixel);
  const EightColumnColours colours = WordColours<Pixel>(row.Foreground, row.Background);
  for (uint32_t i = 0; i < rows; ++i, linear += Screen.BytesPerLine, ++row.Y) {
    row.Period = static_cast<uint16_t>(glyph[i] << 8);
    if (!RowDrawsAny(row, width)) continue;
    const PixelAddress at{static_cast<uint16_t>(linear >> 16), static_cast<uint16_t>(linear & 0xFFFF)};
    uint8_t* to = CursorBytes(cursor, at, rowBytes);
    if (to == nullptr) {
      DrawCellColumns(cursor, row, 0, width);
    } else if (width == 8) {
      StoreEightColumns<Pixel>(to, glyph[i], colours);
    } else {
      StoreCellColumns<Pixel>(to, row, 0, width);
    }
  }
}

// The usual cell: wholly on the target, at most one glyph period wide and
// of one glyph read's rows, in a pixel size with its own stores. False, with
// nothing drawn, for any other cell.
bool DrawWholeCell(BankCursor& cursor, int16_t left, int16_t top, uint8_t code, TextColour foreground,
                   TextColour background) {
  const CurrentFont& font = Screen.CurrentFont;
  const uint32_t width = font.FontWidth;
  const uint32_t rows = font.FontHeight;
  const uint32_t size = Screen.BytesPerPixel;
  if (width == 0 || width > PeriodColumns || rows == 0 || rows > GlyphRowChunk || (size != 1 && size != 2 && size != 4))
    return false;
  if (!WhollyOn(left, width, Screen.Width) || !WhollyOn(top, rows, Screen.Height) || !ColumnsSideBySide(left, width))
    return false;
  // The rows' 16-bit numbers must not wrap inside the cell, so that each
  // row is one pitch past the one before.
  if (uint32_t{static_cast<uint16_t>(top + Screen.PageOffsetY)} + rows > 0x10000u) return false;
  const PixelAddress at = AddressOf(left, top);
  const uint32_t linear = uint32_t{at.Bank} << 16 | at.Offset;

  uint8_t glyph[GlyphRowChunk];
  ReadGlyphRows(code, 0, rows, glyph);
  const CellRow first{left, top, 0, foreground, background};
  switch (size) {
    case 1: DrawCellRows<uint8_t>(cursor, first, glyph, rows, width, linear); break;
    case 2: DrawCellRows<uint16_t>(cursor, first, glyph, rows, width, linear); break;
    default: DrawCellRows<uint32_t>(cursor, first, glyph, rows, width, linear);
  }
  return true;
}

void DrawCell(BankCursor& cursor, int16_t left, int16_t top, uint8_t code, TextColour foreground,
              TextColour background) {
  if (DrawWholeCell(cursor, left, top, code, foreground, background)) return;
  const CurrentFont& font = Screen.CurrentFont;
  // The columns that land are the same on every row of the cell.
  ColumnRange columns[2];
  int ranges = 0;
  ForEachLanding(left, font.FontWidth, Screen.Width,
                 [&](uint32_t begin, uint32_t end) { columns[ranges++] = {begin, end}; });
  if (ranges == 0) return;
  ForEachLanding(top, font.FontHeight, Screen.Height, [&](uint32_t firstRow, uint32_t endRow) {
    for (uint32_t chunk = firstRow; chunk < endRow; chunk += GlyphRowChunk) {
      uint8_t glyph[GlyphRowChunk];
      const uint32_t count = std::min(GlyphRowChunk, endRow - chunk);
      ReadGlyphRows(code, chunk, count, glyph);
      for (uint32_t i = 0; i < count; ++i) {
        const CellRow row{left, static_cast<int16_t>(top + chunk + i), static_cast<uint16_t>(glyph[i] << 8),
                          foreground, background};
        for (int range = 0; range < ranges; ++range) DrawCellColumns(cursor, row, columns[range].Begin, columns[range].End);
      }
    }
  });
}

}  // namespace

void DrawText(int16_t x, int16_t y, std::string_view text, int32_t foreground, int32_t background) {
  const TextColour fg = PrepareColour(foreground);
  const TextColour bg = PrepareColour(background);
  int16_t left = x;
  BankCursor cursor;
  for (const char c : text) {
    const auto code = static_cast<uint8_t>(c);
    if (code == 0) break;
    DrawCell(cursor, left, y, code, fg, bg);
    left = static_cast<int16_t>(left + Screen.CurrentFont.FontWidth);
  }
}
