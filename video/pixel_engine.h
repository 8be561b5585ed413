// The pixel engine: the one place that knows banks and runs. Every drawing
// primitive computes its addresses and calls in here a row at a time; the
// engine cuts a run at bank boundaries, selects each bank before the first
// byte it stores there, holds the host view of the selected bank between the
// runs of one call, and stores the pixels with the widest loops the
// processor offers.
//
// Bank selections follow the bytes: a run selects each bank it covers before
// its first byte there (a keyed pixel's bytes are the run's too), and the
// shaded, textured and glyph runs select only where they store a pixel; so a
// primitive calling these operations makes exactly the requests of storing
// its runs pixel by pixel.
#pragma once
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "platform/realmode.h"
#include "video/screen_state.h"

inline constexpr uint32_t BankBytes = 0x10000;

// ---- Addresses -----------------------------------------------------------------

struct PixelAddress {
  uint16_t Bank = 0;
  uint16_t Offset = 0;
};

// What addresses a pixel of the current target, as a value: a loop over
// points keeps it in registers, where the record would be read again after
// every store through a byte pointer.
struct TargetGeometry {
  uint16_t PageOffsetX;
  uint16_t PageOffsetY;
  uint16_t BytesPerLine;
  uint8_t PixelShift;

  // (x, y) with the page offsets, in 16-bit unsigned arithmetic; the 32-bit
  // product row x BytesPerLine carries into the bank.
  PixelAddress AddressOf(int16_t x, int16_t y) const {
    const auto row = static_cast<uint16_t>(y + PageOffsetY);
    const auto column = static_cast<uint16_t>(static_cast<uint16_t>(x + PageOffsetX) << PixelShift);
    const uint32_t linear = uint32_t{row} * BytesPerLine + column;
    return {static_cast<uint16_t>(linear >> 16), static_cast<uint16_t>(linear & 0xFFFF)};
  }
};

inline TargetGeometry CurrentGeometry() {
  return {Screen.PageOffsetX, Screen.PageOffsetY, Screen.BytesPerLine, Screen.PixelShift};
}

// Inline: every point of an outline computes one.
inline PixelAddress AddressOf(int16_t x, int16_t y) { return CurrentGeometry().AddressOf(x, y); }

// AddressOf for runs that count one byte per pixel whatever the mode (the
// shaded spans): the column is not shifted by PixelShift.
inline PixelAddress ByteAddressOf(int16_t x, int16_t y) {
  const auto row = static_cast<uint16_t>(y + Screen.PageOffsetY);
  const auto column = static_cast<uint16_t>(x + Screen.PageOffsetX);
  const uint32_t linear = uint32_t{row} * Screen.BytesPerLine + column;
  return {static_cast<uint16_t>(linear >> 16), static_cast<uint16_t>(linear & 0xFFFF)};
}

// Adds `bytes` to an address, stepping the bank when the offset wraps (the
// bank number wraps at 16 bits).
inline void AdvanceAddress(PixelAddress& address, uint32_t bytes) {
  const uint32_t sum = address.Offset + bytes;
  address.Bank = static_cast<uint16_t>(address.Bank + (sum >> 16));
  address.Offset = static_cast<uint16_t>(sum & 0xFFFF);
}

// ---- Banks -------------------------------------------------------------------

// Whether selecting `bank` would make no request: the window or the EMS
// pages show it already.
inline bool BankSelected(uint16_t bank) {
  if (Screen.DrawSegment == ScreenSegment) return static_cast<uint16_t>(bank << Screen.BankShift) == Screen.CurrentWindow;
  return bank == Screen.EmsCachedBank;
}

// Makes `bank` of the current target reachable: the screen's VESA window
// (SetVesaBank) or the EMS surface's four pages (MapEmsBank). Inline up to
// the test that most selections end at, the bank being shown already.
void SelectOtherBank(uint16_t bank);
inline void SelectBank(uint16_t bank) {
  if (!BankSelected(bank)) SelectOtherBank(bank);
}
void SetVesaBank(uint16_t bank);
void MapEmsBank(uint16_t bank);

// Bytes from `at` to the end of its bank: 1..65536.
inline uint32_t BytesLeftInBank(const PixelAddress& at) { return BankBytes - at.Offset; }

// Whole pixels from `at` to the end of its bank; 0 when the pixel at `at`
// is cut by the boundary.
inline uint32_t PixelsLeftInBank(const PixelAddress& at) { return BytesLeftInBank(at) >> Screen.PixelShift; }

inline bool InOneBank(const PixelAddress& at, uint32_t bytes) { return uint32_t{at.Offset} + bytes <= BankBytes; }

// Whether `count` pixels from column x have byte columns one after the
// other: the 16-bit byte column of a pixel wraps on a page far to the right.
inline bool PixelsSideBySide(int16_t x, uint32_t count) {
  const uint32_t first = static_cast<uint16_t>(x + Screen.PageOffsetX);
  return ((first + count - 1) << Screen.PixelShift) <= 0xFFFFu;
}

// How many pixels from column x have byte columns one after the other
// (at least the one at x).
inline uint32_t PixelsSideBySideFrom(int16_t x) {
  const uint32_t first = static_cast<uint16_t>(x + Screen.PageOffsetX);
  const uint32_t widest = 0xFFFFu >> Screen.PixelShift;
  return first > widest ? 1 : widest - first + 1;
}

// The EMS surface's bank is no longer mapped: code that maps other pages
// into the frame calls this, so the next selection maps the bank again.
void ForgetEmsBank();
// Whether an EMS surface's bank is mapped over the frame now.
bool EmsBankMapped();

// Whether an EMS surface's bank may have memory: false once the driver has
// refused the pages up to it, and then selecting it makes no request and
// its bytes are dropped.
inline bool EmsBankHasMemory(uint16_t bank) { return 4u * bank < Screen.EmsTargetPages; }
inline bool TargetBankHasMemory(uint16_t bank) {
  return Screen.DrawSegment == ScreenSegment || EmsBankHasMemory(bank);
}

// ---- Stored pixels ---------------------------------------------------------------

// `size` bytes (at most four); inline, being the step of every per-pixel
// loop.
inline void StorePixelOfSize(uint8_t* at, uint32_t stored, uint32_t size) {
  switch (size) {
    case 1: *at = static_cast<uint8_t>(stored); return;
    case 2: std::memcpy(at, &stored, 2); return;
    case 4: std::memcpy(at, &stored, 4); return;
    default: std::memcpy(at, &stored, size < 4 ? size : 4u);
  }
}
// BytesPerPixel bytes.
inline void StorePixel(uint8_t* at, uint32_t stored) { StorePixelOfSize(at, stored, Screen.BytesPerPixel); }
// Unsigned, BytesPerPixel bytes (at most four).
inline uint32_t LoadPixel(const uint8_t* at) {
  uint32_t stored = 0;
  switch (Screen.BytesPerPixel) {
    case 1: return *at;
    case 2: std::memcpy(&stored, at, 2); return stored;
    case 4: std::memcpy(&stored, at, 4); return stored;
    default: std::memcpy(&stored, at, Screen.BytesPerPixel < 4 ? Screen.BytesPerPixel : 4u); return stored;
  }
}

// ---- Held views ----------------------------------------------------------------

// A real-mode view kept across calls. It is taken again only when the
// machine has had a request since (every request may move a window or remap
// the page frame) or another range is asked for, so holding it is exactly as
// valid as asking for it each time.
struct HeldView {
  uint64_t Generation = UINT64_MAX;  // never a real generation: nothing held
  platform::FarAddress At{};
  uint32_t Length = 0;
  uint8_t* Bytes = nullptr;  // nullptr: those bytes have no single view
};
uint8_t* HoldRealView(HeldView& held, platform::FarAddress at, uint32_t length);

// The view of the whole bank at DrawSegment:0, held from call to call (its
// At is always that address, its Length a bank): a call's first run in the
// bank the last call left selected needs no call to reach it.
namespace engine_seam {
extern HeldView bankView;
}

// Whether `bank` of the target is selected now (the window or the EMS
// pages show it, and it has memory), with the held view of it still valid.
inline uint8_t* SelectedBankView(uint16_t bank) {
  const HeldView& held = engine_seam::bankView;
  if (held.Generation != platform::RealViewGeneration() || held.At.Segment != Screen.DrawSegment) return nullptr;
  if (!BankSelected(bank)) return nullptr;
  return Screen.DrawSegment == ScreenSegment || EmsBankHasMemory(bank) ? held.Bytes : nullptr;
}

// The bank a drawing call reached last, with the host view of the whole
// bank. Held for one call only: between two runs of a call the only
// requests made of the machine are the engine's own bank selections, and a
// run that selects banks behind the cursor drops what it holds.
//
// The view is one bank for reading and writing because SetVesaBank moves
// both windows together; a target whose read and write windows could show
// different banks would need two cursors.
struct BankCursor {
  uint16_t Bank = 0;
  uint8_t* Bytes = nullptr;  // nullptr: nothing held
};

// Whether [at, at + bytes) lies in the bank the cursor holds: storing it
// makes no request of the machine.
inline bool CursorHolds(const BankCursor& cursor, const PixelAddress& at, uint32_t bytes) {
  return cursor.Bytes != nullptr && at.Bank == cursor.Bank && uint32_t{at.Offset} + bytes <= BankBytes;
}

// MoveCursor's way when the bank must be selected or its view taken again.
uint8_t* MoveCursorBySelecting(BankCursor& cursor, const PixelAddress& at);

// Selects the bank of [at, at + bytes) and returns the host bytes of that
// run; nullptr when the run is empty or crosses a bank boundary (nothing is
// selected then) or the bank has no single host view. On nullptr the cursor
// holds nothing. Inline up to the selection: most first runs of a call land
// in the bank the last call left selected.
inline uint8_t* MoveCursor(BankCursor& cursor, const PixelAddress& at, uint32_t bytes) {
  cursor.Bytes = nullptr;
  if (bytes == 0 || uint32_t{at.Offset} + bytes > BankBytes) return nullptr;
  if (uint8_t* bank = SelectedBankView(at.Bank)) {
    cursor = {at.Bank, bank};
    return bank + at.Offset;
  }
  return MoveCursorBySelecting(cursor, at);
}

// MoveCursor, without any call while the run is in the bank already held.
inline uint8_t* CursorBytes(BankCursor& cursor, const PixelAddress& at, uint32_t bytes) {
  if (CursorHolds(cursor, at, bytes)) return cursor.Bytes + at.Offset;
  return MoveCursor(cursor, at, bytes);
}

// Host view of `length` bytes at DrawSegment:offset of the selected bank, or
// nullptr where the target has no memory there (an unmapped EMS page) or
// the bytes pass the bank's end.
uint8_t* TargetBytes(uint16_t offset, uint32_t length);
// The byte at `at` after selecting its bank; nullptr where the target has
// no memory there. For stores of single bytes that step the address
// themselves.
uint8_t* SelectTargetByte(const PixelAddress& at);

// ---- Clipping ------------------------------------------------------------------

// Columns Left..Right and rows Top..Bottom of the target, corners included.
struct TargetArea {
  int32_t Left, Top, Right, Bottom;
};

// Where reads see the target: all of it.
inline TargetArea WholeTarget() { return {0, 0, int32_t{Screen.Width} - 1, int32_t{Screen.Height} - 1}; }

// Where drawing stores: the target inside the clip rectangle.
inline TargetArea DrawingArea() {
  const ClipRectangle& clip = Screen.Clip;
  const int32_t right = clip.Right < int32_t{Screen.Width} - 1 ? clip.Right : int32_t{Screen.Width} - 1;
  const int32_t bottom = clip.Bottom < int32_t{Screen.Height} - 1 ? clip.Bottom : int32_t{Screen.Height} - 1;
  return {clip.Left, clip.Top, right, bottom};
}

// The part of the columns left..right that lies in the area; Count 0
// when none does. Skip counts the pixels cut off at the left, for a caller
// that steps a source or an interpolation past them.
struct ClippedSpan {
  int16_t Left;
  uint32_t Count;
  uint32_t Skip;
};

inline ClippedSpan ClipColumnsTo(const TargetArea& area, int32_t left, int32_t right) {
  right = right < area.Right ? right : area.Right;
  const uint32_t skip = left < area.Left ? static_cast<uint32_t>(area.Left - left) : 0;
  if (left < area.Left) left = area.Left;
  if (right < left) return {0, 0, 0};
  return {static_cast<int16_t>(left), static_cast<uint32_t>(right - left + 1), skip};
}

// ClipColumnsTo on row y; Count 0 too when the row is outside the area.
inline ClippedSpan ClipRowTo(const TargetArea& area, int16_t y, int32_t left, int32_t right) {
  if (y < area.Top || y > area.Bottom) return {0, 0, 0};
  return ClipColumnsTo(area, left, right);
}

// For drawing: the drawing area.
inline ClippedSpan ClipColumns(int32_t left, int32_t right) { return ClipColumnsTo(DrawingArea(), left, right); }
inline ClippedSpan ClipRow(int16_t y, int32_t left, int32_t right) { return ClipRowTo(DrawingArea(), y, left, right); }

// Whether drawing stores the point (x, y).
inline bool InsideDrawingArea(int16_t x, int16_t y) {
  // Unsigned: negative coordinates are outside the target too.
  if (static_cast<uint16_t>(x) >= Screen.Width || static_cast<uint16_t>(y) >= Screen.Height) return false;
  const ClipRectangle& clip = Screen.Clip;
  return x >= clip.Left && x <= clip.Right && y >= clip.Top && y <= clip.Bottom;
}

// ---- Run operations ------------------------------------------------------------
//
// Each stores or reads `count` pixels on one line from `start`, left to
// right, crossing bank boundaries itself; none advances `start`. A run that
// lies in the cursor's bank makes no request.

// Fill value `fill` (FillValue of a colour). Inside one bank the run is
// stored in 4-byte units of the fill value, then its low word when two or
// three bytes remain, then its low byte when one remains; a run that
// crosses a bank boundary goes pixel by pixel, each pixel taking the first
// BytesPerPixel bytes of the fill value. The two give the same bytes
// whenever the fill value repeats the pixel, as it does when the pixel
// format matches the mode.
void FillRun(BankCursor& cursor, PixelAddress start, uint32_t count, uint32_t fill);
// Columns min(xa, xb)..max(xa, xb) of row y clipped to `area` (the
// DrawingArea, read once per call by the caller), as FillRun stores them:
// clip, address, the held-bank test and the store in one call. With
// `coveredByNext` (the caller's next span stores over every pixel of this
// one) the span is left out when storing it would select no bank: nothing
// but time changes.
// Inline up to the held bank's memset of a one-byte pattern (every 8-bit
// span of a shape after its first): a call per span cost more than its
// stores.
void StoreSpan(BankCursor& cursor, const PixelAddress& at, uint32_t count, uint32_t fill);
inline void FillSpan(BankCursor& cursor, const TargetArea& area, int16_t y, int16_t xa, int16_t xb, uint32_t fill,
                     bool coveredByNext = false) {
  const ClippedSpan span = ClipRowTo(area, y, xa < xb ? xa : xb, xa < xb ? xb : xa);
  if (span.Count == 0) return;
  const PixelAddress at = AddressOf(span.Left, y);
  const uint32_t bytes = span.Count << Screen.PixelShift;
  if (CursorHolds(cursor, at, bytes)) {
    if (coveredByNext) return;
    if ((fill & 0xFF) * 0x01010101u == fill) {
      std::memset(cursor.Bytes + at.Offset, static_cast<int>(fill & 0xFF), bytes);
      return;
    }
  }
  StoreSpan(cursor, at, span.Count, fill);
}
// FillSpan for a call's only span (DrawHLine), clipped to the drawing
// area: no cursor to hold, and a span inside the selected bank goes
// straight to its store.
void FillSpan(int16_t y, int16_t xa, int16_t xb, uint32_t fill);
// The first BytesPerPixel bytes of a fill value, repeated to 32 bits.
inline uint32_t PixelPattern(uint32_t fill) {
  switch (Screen.BytesPerPixel) {
    case 1: return (fill & 0xFF) * 0x01010101u;
    case 2: return (fill & 0xFFFF) * 0x00010001u;
    default: return fill;
  }
}
// Whether the fill value repeats its first pixel: then a run of whole rows
// may be filled as one run. Inline: every span asks.
inline bool FillRepeatsPixel(uint32_t fill) { return PixelPattern(fill) == fill; }
// The pixels of `source`, as they are.
void CopyRun(BankCursor& cursor, PixelAddress start, const uint8_t* source, uint32_t count);
// The pixels of `source` except those equal to `key`, which leave the
// target's pixel as it was; a negative key copies every pixel.
void CopyKeyedRun(BankCursor& cursor, PixelAddress start, const uint8_t* source, uint32_t count, int32_t key);
// `rows` runs of `count` pixels one pitch apart from `start`, row i from
// source + i x stride: CopyKeyedRun for each row, in order.
void CopyKeyedRows(BankCursor& cursor, PixelAddress start, const uint8_t* source, size_t stride, uint32_t count,
                   uint32_t rows, int32_t key);
// A sprite's rows encoded once as the runs of their drawn (not keyed)
// pixels: row r's runs are Runs[FirstRun[r]] up to Runs[FirstRun[r + 1]],
// each `Bytes` bytes from `Offset` of the row.
struct DrawnRun {
  uint32_t Offset;
  uint32_t Bytes;
};
struct EncodedRows {
  const uint8_t* Pixels;  // the source's first row; rows `Stride` bytes apart
  size_t Stride;
  const DrawnRun* Runs;
  const uint32_t* FirstRun;
};
// CopyKeyedRows of the encoded source rows with the key they were encoded
// for: rows inside a bank store their drawn runs without looking at the
// keyed pixels; a row crossing a bank goes as a keyed run. The same bytes
// and the same selections.
void CopyEncodedRows(BankCursor& cursor, PixelAddress start, const EncodedRows& rows, uint32_t count,
                     uint32_t rowCount, int32_t key);
// `rows` runs of `count` pixels one pitch apart from `start`: FillRun for
// each row, in order.
void FillRows(BankCursor& cursor, PixelAddress start, uint32_t count, uint32_t rows, uint32_t fill);
// Into `destination`.
void ReadRun(BankCursor& cursor, PixelAddress start, uint8_t* destination, uint32_t count);

// Runs between the target and real-mode memory that is not the target's
// (an image's page in the EMS frame), the real-mode bytes within their
// segment: the other side's view is taken after each selection, so that no
// view outlives a request. Bytes without a single host view go byte-wise.
// The source's pixels except those equal to `key` (a negative key copies
// every pixel), as CopyKeyedRun stores them.
void CopyKeyedRealRun(BankCursor& cursor, PixelAddress start, platform::FarAddress source, uint32_t count,
                      int32_t key);
// Into `destination`, as ReadRun reads.
void ReadRealRun(BankCursor& cursor, PixelAddress start, platform::FarAddress destination, uint32_t count);

// Selects the bank of `at` and gives the real-mode address of [at, at +
// bytes) when those bytes lie in that bank, for a driver that moves them
// itself (an XMS move); nothing when they cross into the next bank.
// Inline: image transfers ask it for every row.
inline std::optional<platform::FarAddress> SelectRunAddress(const PixelAddress& at, uint32_t bytes) {
  SelectBank(at.Bank);
  if (!InOneBank(at, bytes)) return std::nullopt;
  return platform::FarAddress{Screen.DrawSegment, at.Offset};
}

// The same for a single run of a call: a cursor of its own.
void FillRun(PixelAddress start, uint32_t count, uint32_t fill);
void CopyKeyedRun(PixelAddress start, const uint8_t* source, uint32_t count, int32_t key);
void ReadRun(PixelAddress start, uint8_t* destination, uint32_t count);

// `count` bytes of shades from `start` (one byte per pixel whatever the
// mode): the low byte of c >> 16, c stepping by `slope` with 32-bit
// wrap-around.
void StoreShadedRun(BankCursor& cursor, PixelAddress start, uint32_t count, int32_t c, int32_t slope);

// Shade and texel accumulators wrap at 32 bits like the registers they
// model; signed overflow would otherwise be undefined.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// `value` advanced by `step` `times` times; the wrapped product is exactly
// the sum of the repeated additions.
inline int32_t WrapAdvance(int32_t value, int32_t step, uint32_t times) {
  return WrapAdd(value, static_cast<int32_t>(static_cast<uint32_t>(step) * times));
}

// A texture: Width x Height stored pixels after a four-byte header; the
// buffer may be shorter than the header claims.
struct Texture {
  uint16_t Width;
  uint16_t Height;
  std::span<const uint8_t> Pixels;
};

// s and t in 16.16 fixed point at the first pixel of a run, and their steps
// per pixel (32-bit wrap-around).
struct TexelWalk {
  int32_t S;
  int32_t T;
  int32_t Ds;
  int32_t Dt;
};

// `count` pixels from `start`, each the texel at (s >> 16, t >> 16); a pixel
// whose texel lies outside the texture or the buffer, or equals the colour
// key, is left as it was.
void StoreTexturedRun(BankCursor& cursor, PixelAddress start, uint32_t count, const Texture& texture, TexelWalk walk);

// One colour of a glyph row: whether it is drawn, and the stored pixel.
struct GlyphColour {
  bool Drawn = false;
  uint32_t Packed = 0;
};

// A row of a text cell: the glyph's row byte as the high half of a 16-bit
// period (bit 15 - k is column k; columns 8 to 15 of every 16 are clear).
struct GlyphRow {
  int16_t Left;  // the cell's left edge
  int16_t Y;
  uint16_t Period;
  GlyphColour Foreground;
  GlyphColour Background;
};

// Columns [begin, end) of a glyph row, which land on the target: each
// pixel takes the colour of its glyph bit, and a transparent colour leaves
// the pixel as it was. As point by point: the bank of the first drawn pixel
// is selected, then of each later one.
void StoreGlyphRow(BankCursor& cursor, const GlyphRow& row, uint32_t begin, uint32_t end);
// StoreGlyphRow for `count` rows from row.Y down, row i with glyph row byte
// glyphRows[i] (row.Period is not read).
void StoreGlyphRows(BankCursor& cursor, GlyphRow row, const uint8_t* glyphRows, uint32_t count, uint32_t begin,
                    uint32_t end);

// Cells of eight columns side by side on one line, every column of each
// landing on the target: cell i has its left edge at Left + 8 i (16-bit
// wrap-around) and its glyph row bytes at Glyphs + i x GlyphStride. The
// same pixels and selections as StoreGlyphRows of each cell's columns 0 to
// 8, left to right.
struct GlyphCells {
  int16_t Left;
  int16_t Y;
  const uint8_t* Glyphs;
  size_t GlyphStride;
  uint32_t Rows;
  uint32_t Cells;
  GlyphColour Foreground;
  GlyphColour Background;
};
void StoreGlyphCells(BankCursor& cursor, const GlyphCells& cells);

// One stored pixel (BytesPerPixel bytes) at `at`, as a one-pixel run
// stores it; StorePixelAt's way outside the cursor's bank.
void StorePixelMovingCursor(BankCursor& cursor, const PixelAddress& at, uint32_t stored);
inline void StorePixelAt(BankCursor& cursor, const PixelAddress& at, uint32_t stored) {
  if (CursorHolds(cursor, at, Screen.BytesPerPixel)) {
    StorePixel(cursor.Bytes + at.Offset, stored);
    return;
  }
  StorePixelMovingCursor(cursor, at, stored);
}

// The point (x, y) when it lies in the drawing area.
inline void PlotPoint(BankCursor& cursor, int16_t x, int16_t y, uint32_t packed) {
  if (!InsideDrawingArea(x, y)) return;
  StorePixelAt(cursor, AddressOf(x, y), packed);
}

// The points of one drawing call in one stored colour: the drawing area
// and the target's geometry read once (the area's columns Left..Right lie
// in the target, so four compares are InsideDrawingArea), the bank held
// from point to point, the point's store inline in the held bank.
class PointPlotter {
 public:
  explicit PointPlotter(uint32_t packed)
      : area_(DrawingArea()), geometry_(CurrentGeometry()), pixelBytes_(Screen.BytesPerPixel), packed_(packed) {}
  [[gnu::always_inline]] void Plot(int16_t x, int16_t y) {
    if (x < area_.Left || x > area_.Right || y < area_.Top || y > area_.Bottom) return;
    const PixelAddress at = geometry_.AddressOf(x, y);
    if (CursorHolds(cursor_, at, pixelBytes_)) {
      StorePixelOfSize(cursor_.Bytes + at.Offset, packed_, pixelBytes_);
      return;
    }
    StorePixelMovingCursor(cursor_, at, packed_);
  }

 private:
  TargetArea area_;
  TargetGeometry geometry_;
  uint32_t pixelBytes_;
  uint32_t packed_;
  BankCursor cursor_;
};

// ---- Gathering -----------------------------------------------------------------

// Target bytes that follow each other, gathered and stored as one run when
// the next bytes do not continue them. Storing the gathered run stores the
// same bytes, and selects the same banks in the same order, as storing each
// part on its own.
class RunGatherer {
 public:
  RunGatherer() = default;
  RunGatherer(const RunGatherer&) = delete;
  RunGatherer& operator=(const RunGatherer&) = delete;

  // Room in the gatherer's buffer for `bytes` (at most 4 bytes may be
  // written past them) to be stored at `at`; what was gathered is stored
  // first when `at` does not continue it or the buffer is full.
  // Inline: the readers gather every pixel through it.
  uint8_t* Next(const PixelAddress& at, uint32_t bytes) {
    if (used_ != 0 && Continues(at) && used_ + bytes <= BufferBytes) {
      uint8_t* slot = buffer_ + used_;
      used_ += bytes;
      return slot;
    }
    return StartNext(at, bytes);
  }

  // Stores what was gathered: due before anything else draws or reads the
  // target. It selects banks behind any cursor of the caller's, which must
  // drop what it holds afterwards.
  void Flush();

 private:
  static constexpr uint32_t BufferBytes = 4096;  // a multiple of every pixel size

  PixelAddress start_{};
  uint32_t used_ = 0;
  uint8_t buffer_[BufferBytes + 4];

  bool Continues(const PixelAddress& at) const {
    // Linear target addresses, wrapping at 32 bits as the bank number does at 16.
    const uint32_t end = (uint32_t{start_.Bank} << 16 | start_.Offset) + used_;
    return end == (uint32_t{at.Bank} << 16 | at.Offset);
  }
  // Next where the bytes do not continue the gathered ones or do not fit.
  uint8_t* StartNext(const PixelAddress& at, uint32_t bytes);
};
