// The pixel engine (video/pixel_engine.h): bank selection behind the runs,
// the held bank view, the run operations and the gatherer. The loops over
// the bytes of one bank are in pixel_loops.cpp.
//
// The host view of the selected bank is taken once and held (HeldView):
// views stay valid until the machine's next request, and every window move
// or page mapping is a request, so a held view is the one a fresh lookup
// would give. This keeps the machine's address map out of every run.
//
// A run that crosses a bank boundary is cut there into pieces that lie
// inside one bank; each piece selects its bank and is reached through one
// host view. Pixel by pixel would store the same bytes: the pixels of a
// piece are stored in the order they come, a pixel cut by the boundary (a
// line pitch that is not a whole number of pixels) has its bytes stored on
// each side, and each bank is selected once, before its first byte.
#include "video/pixel_engine.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/ems_driver.h"
#include "platform/realmode.h"
#include "platform/video_bios.h"
#include "video/internal/pixel_loops.h"

// The whole 64 KB at DrawSegment:0 as the selected bank shows it.
HeldView engine_seam::bankView;

namespace {

using engine_seam::bankView;

// Bounce buffer size for targets that are not one run of host memory.
constexpr uint32_t BounceBytes = 1024;

// Calls work(bytes, runPosition, length) on host bytes standing for the
// target bytes [offset, offset + length) of the selected bank; runPosition
// counts from `position`. When the target has no single host view, the
// bytes go through a bounce buffer, loaded first when `load` is set and
// stored back when `store` is set.
template <typename Work>
void WithTargetBytes(uint16_t offset, uint32_t position, uint32_t length, bool load, bool store, Work work) {
  if (uint8_t* view = TargetBytes(offset, length)) {
    work(view, position, length);
    return;
  }
  uint8_t bounce[BounceBytes];
  for (uint32_t done = 0; done < length;) {
    const uint32_t chunk = std::min(BounceBytes, length - done);
    const platform::FarAddress at{Screen.DrawSegment, static_cast<uint16_t>(offset + done)};
    if (load) platform::ReadReal(at, {bounce, chunk});
    work(bounce, position + done, chunk);
    if (store) platform::WriteReal(at, {bounce, chunk});
    done += chunk;
  }
}

// `bytes` from `start` as pieces inside one bank, each bank selected before
// its piece.
template <typename Piece>
void ForEachBankPiece(PixelAddress start, uint32_t bytes, bool load, bool store, Piece piece) {
  for (uint32_t done = 0; done < bytes;) {
    SelectBank(start.Bank);
    const uint32_t length = std::min(BytesLeftInBank(start), bytes - done);
    // A bank without memory drops its piece at no cost.
    if (TargetBankHasMemory(start.Bank)) WithTargetBytes(start.Offset, done, length, load, store, piece);
    done += length;
    AdvanceAddress(start, length);
  }
}

// A fresh view of the whole selected bank, held for the runs after it; the
// screen's without a call.
uint8_t* TakeBankView() {
  const platform::FarAddress bank{Screen.DrawSegment, 0};
  uint8_t* bytes = platform::WindowBankBytes();
  if (Screen.DrawSegment != ScreenSegment) {
    const auto view = platform::RealView(bank, BankBytes);
    bytes = view.empty() ? nullptr : view.data();
  }
  bankView = {platform::RealViewGeneration(), bank, BankBytes, bytes};
  return bytes;
}

// A fill value that does not repeat its pixel (a pixel format that does
// not match the mode): the block rule inside one bank, where the run also
// ends before the bank's last byte; pixel by pixel otherwise.
void FillMismatchedRun(BankCursor& cursor, PixelAddress start, uint32_t bytes, uint32_t fill) {
  if (bytes == 0) return;
  if (uint32_t{start.Offset} + bytes < BankBytes) {
    if (uint8_t* to = CursorBytes(cursor, start, bytes)) {
      FillBlockBytes(to, bytes, fill);
      return;
    }
    SelectBank(start.Bank);
    if (!TargetBankHasMemory(start.Bank)) return;
    // Bounce chunks are whole 4-byte units, so the tail is the run's.
    WithTargetBytes(start.Offset, 0, bytes, false, true,
                    [fill](uint8_t* to, uint32_t, uint32_t length) { FillBlockBytes(to, length, fill); });
    return;
  }
  cursor = {};
  const uint32_t pixel = PixelPattern(fill);
  ForEachBankPiece(start, bytes, false, true, [pixel](uint8_t* to, uint32_t position, uint32_t length) {
    FillBytes(to, position, length, pixel);
  });
}

// ---- Textured runs -----------------------------------------------------------------

void Advance(TexelWalk& walk, uint32_t pixels) {
  walk.S = WrapAdvance(walk.S, walk.Ds, pixels);
  walk.T = WrapAdvance(walk.T, walk.Dt, pixels);
}

void StepBack(TexelWalk& walk) {
  walk.S = static_cast<int32_t>(static_cast<uint32_t>(walk.S) - static_cast<uint32_t>(walk.Ds));
  walk.T = static_cast<int32_t>(static_cast<uint32_t>(walk.T) - static_cast<uint32_t>(walk.Dt));
}

// Arithmetic shift: rounds toward minus infinity.
int16_t TexelCoordinate(int32_t fixed) { return static_cast<int16_t>(fixed >> 16); }

// The unsigned compare makes negative coordinates outside.
bool InsideTexture(const Texture& texture, const TexelWalk& walk) {
  return static_cast<uint16_t>(TexelCoordinate(walk.S)) < texture.Width &&
         static_cast<uint16_t>(TexelCoordinate(walk.T)) < texture.Height;
}

// The stored texel the walk points at, or nothing when it is outside the
// texture, past the end of a buffer shorter than its header claims, or the
// colour key.
std::optional<uint32_t> StoredTexel(const Texture& texture, const TexelWalk& walk) {
  if (!InsideTexture(texture, walk)) return std::nullopt;
  const auto s = static_cast<uint16_t>(TexelCoordinate(walk.S));
  const auto t = static_cast<uint16_t>(TexelCoordinate(walk.T));
  const size_t bytes = Screen.BytesPerPixel;
  const size_t at = (size_t{t} * texture.Width + s) * bytes;
  if (at + bytes > texture.Pixels.size()) return std::nullopt;
  const uint32_t texel = LoadPixel(texture.Pixels.data() + at);
  if (Screen.ColorKey >= 0 && static_cast<uint32_t>(Screen.ColorKey) == texel) return std::nullopt;
  return texel;
}

// Whether `steps` additions of `step` to `value` never wrap, so that the
// values on the way move in one direction.
bool StepsWithoutWrap(int32_t value, int32_t step, uint32_t steps) {
  const int64_t last = int64_t{value} + int64_t{step} * int64_t{steps};
  return last >= INT32_MIN && last <= INT32_MAX;
}

// Whether every texel of a walk from `first` to `last`, s and t moving one
// way inside the texture, lies inside the buffer: the largest row and
// column bound them all.
bool WithinBuffer(const Texture& texture, const TexelWalk& first, const TexelWalk& last) {
  const size_t row = static_cast<uint32_t>(std::max(first.T, last.T)) >> 16;
  const size_t column = static_cast<uint32_t>(std::max(first.S, last.S)) >> 16;
  return (row * texture.Width + column + 1) * Screen.BytesPerPixel <= texture.Pixels.size();
}

// The pixels of a run whose texels may lie inside the texture, and whether
// every one of them does (so that none needs a check).
struct TexelRun {
  uint32_t Begin;
  uint32_t End;
  bool Unchecked;
};

// When s and t move one way without wrapping across a texture of at most
// 32768 texels a side (where the unsigned test is the signed range
// [0, size)), the pixels whose texel is inside form one run: the ends
// outside are trimmed, and the run needs no checks if its texels lie in the
// buffer. Anything else is checked pixel by pixel.
TexelRun InsideRun(const Texture& texture, TexelWalk walk, uint32_t count) {
  const uint32_t steps = count - 1;
  const bool oneWay = texture.Width <= 0x8000 && texture.Height <= 0x8000 && StepsWithoutWrap(walk.S, walk.Ds, steps) &&
                      StepsWithoutWrap(walk.T, walk.Dt, steps);
  if (!oneWay) return {0, count, false};
  TexelWalk last = walk;
  Advance(last, steps);
  uint32_t end = count;
  for (; end > 0 && !InsideTexture(texture, last); --end) StepBack(last);
  uint32_t begin = 0;
  for (; begin < end && !InsideTexture(texture, walk); ++begin) Advance(walk, 1);
  return {begin, end, begin < end && WithinBuffer(texture, walk, last)};
}

// Pixels [i, count) of a textured run from `at` through the gatherer.
void GatherTexels(BankCursor& cursor, PixelAddress at, uint32_t i, uint32_t count, const Texture& texture,
                  TexelWalk walk) {
  RunGatherer gathered;
  const uint32_t size = Screen.BytesPerPixel;
  for (; i < count; ++i, Advance(walk, 1), AdvanceAddress(at, size)) {
    if (const auto texel = StoredTexel(texture, walk)) StorePixel(gathered.Next(at, size), *texel);
  }
  gathered.Flush();
  cursor = {};
}

// ---- Glyph rows --------------------------------------------------------------------

// The first column of [begin, end) that stores a pixel, or end: with one
// colour transparent, the first column of the other one.
uint32_t FirstDrawnColumn(const GlyphRow& row, uint32_t begin, uint32_t end) {
  const bool foreground = row.Foreground.Drawn;
  const bool background = row.Background.Drawn;
  if (foreground && background) return begin;
  if (!foreground && !background) return end;
  const uint32_t count = end - begin;
  if (count <= PeriodColumns) {
    const uint16_t set = PeriodWindow(row.Period, begin, count);
    const auto drawn = static_cast<uint16_t>(foreground ? set : ~set & (0xFFFFu << (16u - count)));
    return drawn == 0 ? end : begin + static_cast<uint32_t>(std::countl_zero(drawn));
  }
  while (begin < end && !ColourOf(row, begin).Drawn) ++begin;
  return begin;
}

// Columns [first, end) from the first drawn one. Point by point would
// select the bank of the first drawn pixel and then of each later one; when
// all from the first drawn pixel on lie in one bank, selecting it once and
// storing into its bytes is the same.
void StoreGlyphColumnsFrom(BankCursor& cursor, const GlyphRow& row, uint32_t first, uint32_t end) {
  const auto x = static_cast<int16_t>(row.Left + first);
  const uint32_t count = end - first;
  uint8_t* to = PixelsSideBySide(x, count) ? CursorBytes(cursor, AddressOf(x, row.Y), count << Screen.PixelShift) : nullptr;
  if (to != nullptr) {
    StoreGlyphColumns(to, row, first, end);
    return;
  }
  // Banks only grow along a row: from one without memory on, nothing is stored.
  if (!TargetBankHasMemory(AddressOf(x, row.Y).Bank)) return;
  for (uint32_t column = first; column < end; ++column) {
    const GlyphColour& colour = ColourOf(row, column);
    if (colour.Drawn) PlotPoint(cursor, static_cast<int16_t>(row.Left + column), row.Y, colour.Packed);
  }
}

// The rows of a cell that lies in one bank, one pitch apart from `top`:
// the only bank selected, when any row draws, is that bank, before the
// first row that draws. False, with nothing stored, when the cell crosses
// a bank or its bank has no single view.
template <typename Pixel, bool Opaque>
bool StoreEightColumnRowsInBank(BankCursor& cursor, const PixelAddress& top, const uint8_t* glyphRows, uint32_t count,
                                int blank, const EightColumnColours& colours) {
  constexpr uint32_t RowBytes = 8 * sizeof(Pixel);
  const uint32_t pitch = Screen.BytesPerLine;
  // Counted wide: many rows of a long pitch pass 32 bits.
  if (count == 0 || top.Offset + uint64_t{count - 1} * pitch + RowBytes > BankBytes) return false;
  uint32_t first = 0;
  if constexpr (!Opaque) {
    // Blank rows eight at a time: a blank cell (a space) is nothing else.
    const uint64_t blankRows = uint64_t{static_cast<uint8_t>(blank)} * 0x0101010101010101u;
    for (uint64_t rows = 0; first + 8 <= count; first += 8) {
      std::memcpy(&rows, glyphRows + first, 8);
      if (rows != blankRows) break;
    }
  }
  while (first < count && glyphRows[first] == blank) ++first;
  if (first == count) return true;
  const PixelAddress at{top.Bank, static_cast<uint16_t>(top.Offset + first * pitch)};
  uint8_t* to = CursorBytes(cursor, at, (count - 1 - first) * pitch + RowBytes);
  if (to == nullptr) return false;
  for (uint32_t i = first; i < count; ++i, to += pitch) {
    if (glyphRows[i] != blank) StoreEightColumns<Pixel, Opaque>(to, glyphRows[i], colours);
  }
  return true;
}

// The usual cell of eight columns landing whole, row after row: a row
// inside one bank is stored as words after selecting that bank, the bank of
// its first drawn pixel. At least one colour is drawn. `blank` is the row
// byte of a row that draws nothing (-1 when both colours are drawn).
template <typename Pixel, bool Opaque>
[[gnu::noinline]] void StoreEightColumnRowsOneByOne(BankCursor& cursor, GlyphRow row, const uint8_t* glyphRows,
                                                    uint32_t count, int blank, const EightColumnColours& colours,
                                                    bool stepped) {
  constexpr uint32_t RowBytes = 8 * sizeof(Pixel);
  const PixelAddress top = AddressOf(row.Left, row.Y);
  uint32_t linear = uint32_t{top.Bank} << 16 | top.Offset;
  for (uint32_t i = 0; i < count; ++i, row.Y = static_cast<int16_t>(row.Y + 1), linear += Screen.BytesPerLine) {
    const uint8_t bits = glyphRows[i];
    if (bits == blank) continue;
    const PixelAddress at =
        stepped ? PixelAddress{static_cast<uint16_t>(linear >> 16), static_cast<uint16_t>(linear & 0xFFFF)}
                : AddressOf(row.Left, row.Y);
    // In the held bank the first drawn pixel's bank is held too.
    if (CursorHolds(cursor, at, RowBytes)) {
      StoreEightColumns<Pixel, Opaque>(cursor.Bytes + at.Offset, bits, colours);
      continue;
    }
    row.Period = static_cast<uint16_t>(bits << 8);
    const uint32_t first = FirstDrawnColumn(row, 0, 8);
    if (uint8_t* to = CursorBytes(cursor, at, RowBytes)) {
      StoreEightColumns<Pixel, Opaque>(to, bits, colours);
    } else {
      StoreGlyphColumnsFrom(cursor, row, first, 8);
    }
  }
}

// Cells of eight columns side by side, each landing whole: the colours are
// made words once for the line, and a cell inside one bank goes as a block.
template <typename Pixel, bool Opaque>
void StoreEightColumnCells(BankCursor& cursor, const GlyphCells& cells) {
  const EightColumnColours colours = WordColours<Pixel>(cells.Foreground, cells.Background);
  // With one colour transparent, a row of all its bits draws nothing.
  const int blank = Opaque ? -1 : cells.Foreground.Drawn ? 0x00 : 0xFF;
  // One address, then a pitch from row to row, while the rows' 16-bit
  // numbers do not wrap inside the cell.
  const bool stepped = uint32_t{static_cast<uint16_t>(cells.Y + Screen.PageOffsetY)} + cells.Rows <= 0x10000u;
  GlyphRow row{cells.Left, cells.Y, 0, cells.Foreground, cells.Background};
  const uint8_t* glyph = cells.Glyphs;
  for (uint32_t i = 0; i < cells.Cells; ++i, glyph += cells.GlyphStride, row.Left = static_cast<int16_t>(row.Left + 8)) {
    const PixelAddress top = AddressOf(row.Left, row.Y);
    if (stepped && StoreEightColumnRowsInBank<Pixel, Opaque>(cursor, top, glyph, cells.Rows, blank, colours)) continue;
    StoreEightColumnRowsOneByOne<Pixel, Opaque>(cursor, row, glyph, cells.Rows, blank, colours, stepped);
  }
}

template <typename Pixel>
void StoreEightColumnCellsOfSize(BankCursor& cursor, const GlyphCells& cells) {
  if (cells.Foreground.Drawn && cells.Background.Drawn) {
    StoreEightColumnCells<Pixel, true>(cursor, cells);
  } else {
    StoreEightColumnCells<Pixel, false>(cursor, cells);
  }
}

// Whether StoreEightColumnCells stores them: pixels of a size with a word
// loop, whose byte columns follow each other along the whole line.
bool EightColumnCellsFit(int16_t left, uint32_t cells) {
  const uint32_t size = Screen.BytesPerPixel;
  return (size == 1 || size == 2 || size == 4) && PixelsSideBySide(left, 8 * cells);
}

void StoreEightColumnCellsOfPixel(BankCursor& cursor, const GlyphCells& cells) {
  switch (Screen.BytesPerPixel) {
    case 1: StoreEightColumnCellsOfSize<uint8_t>(cursor, cells); return;
    case 2: StoreEightColumnCellsOfSize<uint16_t>(cursor, cells); return;
    default: StoreEightColumnCellsOfSize<uint32_t>(cursor, cells); return;
  }
}

// How many rows of `rowBytes` from `at`, one pitch apart, lie wholly in its
// bank (none when the first one crosses into the next).
uint32_t RowsInBank(const PixelAddress& at, uint32_t rowBytes, uint32_t rows) {
  if (!InOneBank(at, rowBytes)) return 0;
  // No pitch (never set for a target): rows are taken one at a time.
  if (Screen.BytesPerLine == 0) return 1;
  // Most blocks (a sprite, a tile) lie in one bank whole: no division then.
  if (at.Offset + uint64_t{rows - 1} * Screen.BytesPerLine + rowBytes <= BankBytes) return rows;
  const uint32_t more = (BytesLeftInBank(at) - rowBytes) / Screen.BytesPerLine;
  return std::min(rows, more + 1);
}

// `rows` rows of `rowBytes` one pitch apart from `start`, in order. The
// rows that lie in one bank with a host view go to inBank(to, firstRow,
// rowCount) as one block after one selection of that bank, which is what
// their first row's run selects; a row that crosses into the next bank goes
// to oneRow(address, row) as a run.
template <typename InBank, typename OneRow>
void ForEachRowBlock(BankCursor& cursor, PixelAddress start, uint32_t rowBytes, uint32_t rows, InBank inBank,
                     OneRow oneRow) {
  const uint32_t pitch = Screen.BytesPerLine;
  for (uint32_t row = 0; row < rows;) {
    uint32_t done = RowsInBank(start, rowBytes, rows - row);
    const uint32_t span = done == 0 ? 0 : (done - 1) * pitch + rowBytes;
    if (uint8_t* to = done == 0 ? nullptr : CursorBytes(cursor, start, span)) {
      inBank(to, row, done);
    } else {
      done = 1;
      oneRow(start, row);
    }
    row += done;
    if (row < rows) AdvanceAddress(start, done * pitch);
  }
}

}  // namespace

// ---- Banks and views -----------------------------------------------------------------

namespace {

constexpr uint8_t WindowA = 0;
constexpr uint8_t WindowB = 1;
// Logical page FFFFh in a map request empties the physical page.
constexpr uint16_t UnmapEmsPage = 0xFFFF;

// Maps a logical page of the target; a refusal that bounds the allocation
// (no such handle, or a page past its end) is remembered so that later banks
// past it make no request.
bool MapTargetPage(uint8_t physical, uint32_t logical) {
  if (logical >= UnmapEmsPage) return false;
  const auto status =
      platform::EmsMapHandlePage(physical, static_cast<uint16_t>(logical), Screen.EmsTargetHandle);
  if (status == platform::EmsStatus::InvalidHandle) Screen.EmsTargetPages = 0;
  if (status == platform::EmsStatus::LogicalPageOutOfRange)
    Screen.EmsTargetPages = std::min(Screen.EmsTargetPages, logical);
  return status == platform::EmsStatus::Ok;
}

void UnmapEmsFrame() {
  for (uint8_t page = 0; page < 4; ++page) platform::EmsMapHandlePage(page, UnmapEmsPage, Screen.EmsTargetHandle);
}

}  // namespace

void SelectOtherBank(uint16_t bank) {
  if (Screen.DrawSegment == ScreenSegment) {
    SetVesaBank(bank);
  } else {
    MapEmsBank(bank);
  }
}

void SetVesaBank(uint16_t bank) {
  const auto position = static_cast<uint16_t>(bank << Screen.BankShift);
  if (position == Screen.CurrentWindow) return;
  Screen.CurrentWindow = position;
  // Both windows, for adapters that read through one and write through the other.
  platform::VbeSetWindow(WindowA, position);
  platform::VbeSetWindow(WindowB, position);
}

void MapEmsBank(uint16_t bank) {
  if (bank == Screen.EmsCachedBank) return;
  // Nothing else maps the frame without forgetting the cached bank, so a
  // cached bank without memory means the frame is still empty.
  const bool frameEmpty = EmsBankMapped() && !EmsBankHasMemory(Screen.EmsCachedBank);
  Screen.EmsCachedBank = bank;
  if (!EmsBankHasMemory(bank)) {
    if (!frameEmpty) UnmapEmsFrame();
    return;
  }
  for (uint8_t page = 0; page < 4; ++page) {
    // Counted wide: a bank past 16383 would wrap onto the surface's first pages.
    const uint32_t logical = 4u * bank + page;
    if (logical < Screen.EmsTargetPages && MapTargetPage(page, logical)) continue;
    // A refused page would keep showing what was mapped before, perhaps
    // another handle's memory: unmap it so drawing past the allocation is
    // dropped.
    platform::EmsMapHandlePage(page, UnmapEmsPage, Screen.EmsTargetHandle);
  }
}

void ForgetEmsBank() { Screen.EmsCachedBank = NoEmsBank; }

bool EmsBankMapped() { return Screen.EmsCachedBank != NoEmsBank; }

uint8_t* HoldRealView(HeldView& held, platform::FarAddress at, uint32_t length) {
  const uint64_t generation = platform::RealViewGeneration();
  if (held.Generation != generation || held.At.Packed() != at.Packed() || held.Length != length) {
    const auto view = platform::RealView(at, length);
    held = {generation, at, length, view.empty() ? nullptr : view.data()};
  }
  return held.Bytes;
}

uint8_t* SelectTargetByte(const PixelAddress& at) {
  SelectBank(at.Bank);
  return TargetBytes(at.Offset, 1);
}

uint8_t* TargetBytes(uint16_t offset, uint32_t length) {
  // The checks RealView makes: nothing empty, nothing past the segment.
  if (length == 0 || uint32_t{offset} + length > BankBytes) return nullptr;
  if (uint8_t* bank = HoldRealView(bankView, {Screen.DrawSegment, 0}, BankBytes)) return bank + offset;
  // An EMS frame whose pages are not one run: parts of it may still be.
  const auto view = platform::RealView({Screen.DrawSegment, offset}, length);
  return view.empty() ? nullptr : view.data();
}

uint8_t* MoveCursorBySelecting(BankCursor& cursor, const PixelAddress& at) {
  SelectBank(at.Bank);
  if (!TargetBankHasMemory(at.Bank)) return nullptr;
  // MoveCursor found no held view that stands, and a selection that made a
  // request leaves none: the view is taken afresh.
  uint8_t* bank = TakeBankView();
  if (bank == nullptr) return nullptr;
  cursor = {at.Bank, bank};
  return bank + at.Offset;
}

// ---- Run operations --------------------------------------------------------------------

void FillRun(BankCursor& cursor, PixelAddress start, uint32_t count, uint32_t fill) {
  const uint32_t bytes = count << Screen.PixelShift;
  if (!FillRepeatsPixel(fill)) {
    FillMismatchedRun(cursor, start, bytes, fill);
    return;
  }
  if (uint8_t* to = CursorBytes(cursor, start, bytes)) {
    FillPatternBytes(to, bytes, fill);
    return;
  }
  ForEachBankPiece(start, bytes, false, true, [fill](uint8_t* to, uint32_t position, uint32_t length) {
    FillBytes(to, position, length, fill);
  });
}

void StoreSpan(BankCursor& cursor, const PixelAddress& at, uint32_t count, uint32_t fill) {
  const uint32_t bytes = count << Screen.PixelShift;
  if (FillRepeatsPixel(fill)) {
    if (uint8_t* to = CursorBytes(cursor, at, bytes)) {
      FillPatternBytes(to, bytes, fill);
      return;
    }
  }
  // Crossing a bank, or a fill value that does not repeat its pixel.
  FillRun(cursor, at, count, fill);
}

namespace {

// Out of line, so that a span in the selected bank sets up no frame.
[[gnu::noinline]] void StoreSpanAlone(PixelAddress at, uint32_t count, uint32_t fill) {
  BankCursor cursor;
  StoreSpan(cursor, at, count, fill);
}

}  // namespace

void FillSpan(int16_t y, int16_t xa, int16_t xb, uint32_t fill) {
  const ClippedSpan span = ClipRow(y, xa < xb ? xa : xb, xa < xb ? xb : xa);
  if (span.Count == 0) return;
  const PixelAddress at = AddressOf(span.Left, y);
  const uint32_t bytes = span.Count << Screen.PixelShift;
  uint8_t* bank = SelectedBankView(at.Bank);
  if (bank != nullptr && InOneBank(at, bytes)) {
    if (IsBytePattern(fill)) {
      std::memset(bank + at.Offset, static_cast<int>(fill & 0xFF), bytes);
      return;
    }
    if (FillRepeatsPixel(fill)) {
      FillPatternBytes(bank + at.Offset, bytes, fill);
      return;
    }
  }
  StoreSpanAlone(at, span.Count, fill);
}

void CopyRun(BankCursor& cursor, PixelAddress start, const uint8_t* source, uint32_t count) {
  const uint32_t bytes = count << Screen.PixelShift;
  if (uint8_t* to = CursorBytes(cursor, start, bytes)) {
    CopyBytes(to, source, bytes);
    return;
  }
  ForEachBankPiece(start, bytes, false, true, [source](uint8_t* to, uint32_t position, uint32_t length) {
    std::memcpy(to, source + position, length);
  });
}

void CopyKeyedRun(BankCursor& cursor, PixelAddress start, const uint8_t* source, uint32_t count, int32_t key) {
  if (key < 0) {
    CopyRun(cursor, start, source, count);
    return;
  }
  const uint32_t bytes = count << Screen.PixelShift;
  const auto stored = static_cast<uint32_t>(key);
  if (uint8_t* to = CursorBytes(cursor, start, bytes)) {
    CopyKeyedRowBlock({to, 0, source, 0, bytes, 1}, stored);
    return;
  }
  ForEachBankPiece(start, bytes, true, true, [source, stored](uint8_t* to, uint32_t position, uint32_t length) {
    CopyKeyedPiece(to, source, position, length, stored);
  });
}

void ReadRun(BankCursor& cursor, PixelAddress start, uint8_t* destination, uint32_t count) {
  const uint32_t bytes = count << Screen.PixelShift;
  if (const uint8_t* from = CursorBytes(cursor, start, bytes)) {
    std::memcpy(destination, from, bytes);
    return;
  }
  ForEachBankPiece(start, bytes, true, false, [destination](uint8_t* from, uint32_t position, uint32_t length) {
    std::memcpy(destination + position, from, length);
  });
}

namespace {

// Host bytes of real-mode memory at `at`, looked up after the last
// selection; staged when they have no single host view.
const uint8_t* RealSourceBytes(platform::FarAddress at, uint32_t bytes, std::vector<uint8_t>& staging) {
  const auto view = platform::RealView(at, bytes);
  if (!view.empty()) return view.data();
  staging.resize(bytes);
  platform::ReadReal(at, staging);
  return staging.data();
}

void StoreRealBytes(platform::FarAddress at, const uint8_t* from, uint32_t bytes) {
  const auto view = platform::RealView(at, bytes);
  if (view.empty()) {
    platform::WriteReal(at, {from, bytes});
  } else {
    std::memcpy(view.data(), from, bytes);
  }
}

}  // namespace

void CopyKeyedRealRun(BankCursor& cursor, PixelAddress start, platform::FarAddress source, uint32_t count,
                      int32_t key) {
  const uint32_t bytes = count << Screen.PixelShift;
  const auto stored = static_cast<uint32_t>(key);
  std::vector<uint8_t> staging;
  const auto copy = [&](uint8_t* to, uint32_t position, uint32_t length) {
    const uint8_t* from = RealSourceBytes(source, bytes, staging);
    if (key < 0) {
      CopyBytes(to, from + position, length);
    } else {
      CopyKeyedPiece(to, from, position, length, stored);
    }
  };
  if (uint8_t* to = CursorBytes(cursor, start, bytes)) {
    copy(to, 0, bytes);
    return;
  }
  ForEachBankPiece(start, bytes, key >= 0, true, copy);
}

void ReadRealRun(BankCursor& cursor, PixelAddress start, platform::FarAddress destination, uint32_t count) {
  const uint32_t bytes = count << Screen.PixelShift;
  if (const uint8_t* from = CursorBytes(cursor, start, bytes)) {
    StoreRealBytes(destination, from, bytes);
    return;
  }
  ForEachBankPiece(start, bytes, true, false, [destination](uint8_t* from, uint32_t position, uint32_t length) {
    StoreRealBytes({destination.Segment, static_cast<uint16_t>(destination.Offset + position)}, from, length);
  });
}

void FillRun(PixelAddress start, uint32_t count, uint32_t fill) {
  BankCursor cursor;
  FillRun(cursor, start, count, fill);
}

void CopyKeyedRun(PixelAddress start, const uint8_t* source, uint32_t count, int32_t key) {
  BankCursor cursor;
  CopyKeyedRun(cursor, start, source, count, key);
}

void ReadRun(PixelAddress start, uint8_t* destination, uint32_t count) {
  BankCursor cursor;
  ReadRun(cursor, start, destination, count);
}

void StorePixelMovingCursor(BankCursor& cursor, const PixelAddress& at, uint32_t stored) {
  if (uint8_t* bytes = MoveCursor(cursor, at, Screen.BytesPerPixel)) {
    StorePixel(bytes, stored);
    return;
  }
  // The cursor has selected the bank: one without memory takes nothing.
  if (!TargetBankHasMemory(at.Bank)) return;
  uint8_t pixel[4];
  StorePixel(pixel, stored);
  CopyKeyedRun(at, pixel, 1, -1);
  cursor = {};
}

void StoreShadedRun(BankCursor& cursor, PixelAddress start, uint32_t count, int32_t c, int32_t slope) {
  uint32_t done = 0;
  // One byte a pixel makes whole pixels only in 8 bits; there every byte of
  // the run is a pixel of its own, so each bank's piece goes in place.
  if (Screen.PixelShift == 0) {
    while (done < count) {
      const uint32_t piece = std::min(count - done, BytesLeftInBank(start));
      uint8_t* to = CursorBytes(cursor, start, piece);
      // Nothing is stored in a bank without memory.
      if (to == nullptr && TargetBankHasMemory(start.Bank)) break;
      if (to != nullptr) StoreShades(to, piece, c, slope);
      c = WrapAdvance(c, slope, piece);
      done += piece;
      AdvanceAddress(start, piece);
    }
    if (done == count) return;
  }
  // Wider pixels: the bytes are gathered and stored as runs of whole pixels
  // with the tail that is left.
  RunGatherer gathered;
  for (; done < count; ++done, c = WrapAdvance(c, slope, 1), AdvanceAddress(start, 1))
    *gathered.Next(start, 1) = static_cast<uint8_t>(c >> 16);
  gathered.Flush();
  cursor = {};
}

void StoreTexturedRun(BankCursor& cursor, PixelAddress start, uint32_t count, const Texture& texture, TexelWalk walk) {
  if (count == 0) return;
  // Pixels outside the inside run are left unchanged, as they would be one
  // by one.
  const TexelRun run = InsideRun(texture, walk, count);
  if (run.Begin == run.End) return;
  Advance(walk, run.Begin);
  PixelAddress at = start;
  AdvanceAddress(at, run.Begin << Screen.PixelShift);
  const uint32_t pixels = run.End - run.Begin;
  // Without a key every pixel of an unchecked run is stored.
  const bool everyStored = run.Unchecked && Screen.ColorKey < 0;
  for (uint32_t i = 0; i < pixels;) {
    // Pixels left unchanged before the piece's first stored one select nothing.
    for (; !everyStored && i < pixels && !StoredTexel(texture, walk); ++i) {
      Advance(walk, 1);
      AdvanceAddress(at, Screen.BytesPerPixel);
    }
    if (i == pixels) return;
    const uint32_t piece = std::min(pixels - i, PixelsLeftInBank(at));
    uint8_t* to = piece == 0 ? nullptr : CursorBytes(cursor, at, piece << Screen.PixelShift);
    // A piece in a bank without memory is dropped.
    const bool dropped = piece > 0 && to == nullptr && !TargetBankHasMemory(at.Bank);
    if (!dropped && (to == nullptr || !StoreTexels(to, piece, texture, walk, run.Unchecked))) {
      GatherTexels(cursor, at, i, pixels, texture, walk);
      return;
    }
    i += piece;
    if (i == pixels) return;
    Advance(walk, piece);
    AdvanceAddress(at, piece << Screen.PixelShift);
  }
}

void StoreGlyphRow(BankCursor& cursor, const GlyphRow& row, uint32_t begin, uint32_t end) {
  const uint32_t first = FirstDrawnColumn(row, begin, end);
  if (first != end) StoreGlyphColumnsFrom(cursor, row, first, end);
}

void StoreGlyphRows(BankCursor& cursor, GlyphRow row, const uint8_t* glyphRows, uint32_t count, uint32_t begin,
                    uint32_t end) {
  // Both colours transparent: nothing is stored or selected.
  if (!row.Foreground.Drawn && !row.Background.Drawn) return;
  if (begin == 0 && end == 8 && EightColumnCellsFit(row.Left, 1)) {
    StoreEightColumnCellsOfPixel(cursor, {row.Left, row.Y, glyphRows, 0, count, 1, row.Foreground, row.Background});
    return;
  }
  for (uint32_t i = 0; i < count; ++i, row.Y = static_cast<int16_t>(row.Y + 1)) {
    row.Period = static_cast<uint16_t>(glyphRows[i] << 8);
    StoreGlyphRow(cursor, row, begin, end);
  }
}

void StoreGlyphCells(BankCursor& cursor, const GlyphCells& cells) {
  // Both colours transparent: nothing is stored or selected.
  if (!cells.Foreground.Drawn && !cells.Background.Drawn) return;
  if (EightColumnCellsFit(cells.Left, cells.Cells)) {
    StoreEightColumnCellsOfPixel(cursor, cells);
    return;
  }
  GlyphRow row{cells.Left, cells.Y, 0, cells.Foreground, cells.Background};
  for (uint32_t i = 0; i < cells.Cells; ++i, row.Left = static_cast<int16_t>(row.Left + 8))
    StoreGlyphRows(cursor, row, cells.Glyphs + i * cells.GlyphStride, cells.Rows, 0, 8);
}

void CopyKeyedRows(BankCursor& cursor, PixelAddress start, const uint8_t* source, size_t stride, uint32_t count,
                   uint32_t rows, int32_t key) {
  const uint32_t rowBytes = count << Screen.PixelShift;
  ForEachRowBlock(
      cursor, start, rowBytes, rows,
      [&](uint8_t* to, uint32_t first, uint32_t blockRows) {
        const RowBlock block{to, Screen.BytesPerLine, source + first * stride, stride, rowBytes, blockRows};
        if (key < 0) {
          CopyRowBlock(block);
        } else {
          CopyKeyedRowBlock(block, static_cast<uint32_t>(key));
        }
      },
      [&](const PixelAddress& at, uint32_t row) { CopyKeyedRun(cursor, at, source + row * stride, count, key); });
}

void CopyEncodedRows(BankCursor& cursor, PixelAddress start, const EncodedRows& rows, uint32_t count,
                     uint32_t rowCount, int32_t key) {
  ForEachRowBlock(
      cursor, start, count << Screen.PixelShift, rowCount,
      [&](uint8_t* to, uint32_t first, uint32_t blockRows) {
        // Locals, which the stores through byte pointers cannot alias.
        const size_t pitch = Screen.BytesPerLine;
        const size_t stride = rows.Stride;
        const uint8_t* from = rows.Pixels + first * stride;
        const DrawnRun* runs = rows.Runs;
        const uint32_t* rowEnd = rows.FirstRun + first + 1;
        const DrawnRun* run = runs + rows.FirstRun[first];
        for (uint32_t row = 0; row < blockRows; ++row, to += pitch, from += stride, ++rowEnd) {
          for (const DrawnRun* end = runs + *rowEnd; run < end; ++run)
            CopyBytes(to + run->Offset, from + run->Offset, run->Bytes);
        }
      },
      [&](const PixelAddress& at, uint32_t row) {
        CopyKeyedRun(cursor, at, rows.Pixels + row * rows.Stride, count, key);
      });
}

void FillRows(BankCursor& cursor, PixelAddress start, uint32_t count, uint32_t rows, uint32_t fill) {
  const uint32_t rowBytes = count << Screen.PixelShift;
  // A fill value that does not repeat its pixel follows each row's own run
  // rule (a row ending at its bank's end goes pixel by pixel).
  if (!FillRepeatsPixel(fill)) {
    for (uint32_t row = 0; row < rows; ++row, AdvanceAddress(start, Screen.BytesPerLine)) FillRun(cursor, start, count, fill);
    return;
  }
  ForEachRowBlock(
      cursor, start, rowBytes, rows,
      [&](uint8_t* to, uint32_t, uint32_t blockRows) {
        for (uint32_t row = 0; row < blockRows; ++row, to += Screen.BytesPerLine) FillPatternBytes(to, rowBytes, fill);
      },
      [&](const PixelAddress& at, uint32_t) { FillRun(cursor, at, count, fill); });
}

// ---- Gathering -----------------------------------------------------------------------

uint8_t* RunGatherer::StartNext(const PixelAddress& at, uint32_t bytes) {
  if (used_ != 0 && (!Continues(at) || used_ + bytes > BufferBytes)) Flush();
  if (used_ == 0) start_ = at;
  uint8_t* slot = buffer_ + used_;
  used_ += bytes;
  return slot;
}

void RunGatherer::Flush() {
  if (used_ == 0) return;
  BankCursor cursor;
  // Runs count target pixels; gathered bytes (a shaded run's in the wider
  // modes) can end in a tail shorter than one pixel, which rewrites the
  // pixel under it keeping the bytes after it.
  const uint32_t whole = used_ >> Screen.PixelShift;
  const uint32_t tail = used_ - (whole << Screen.PixelShift);
  CopyRun(cursor, start_, buffer_, whole);
  if (tail != 0) {
    PixelAddress at = start_;
    AdvanceAddress(at, whole << Screen.PixelShift);
    uint8_t pixel[4];
    ReadRun(at, pixel, 1);
    std::memcpy(pixel, buffer_ + (used_ - tail), tail);
    CopyKeyedRun(at, pixel, 1, -1);
  }
  used_ = 0;
}
