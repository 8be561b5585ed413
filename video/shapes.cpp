#include "video/shapes.h"

#include <algorithm>
#include <cstdlib>

#include "video/framebuffer.h"
#include "video/pixel_engine.h"
#include "video/screen_state.h"

namespace {

// Coordinates are 16-bit: sums such as x + radius wrap rather than widen.
int16_t Wrap16(int32_t value) { return static_cast<int16_t>(value); }

// Whether the rows of the page follow each other without a gap, so that the
// whole page is one run: the same bytes, cut at the same bank boundaries, as
// row after row. Not when the row number would wrap at 16 bits or the run
// would pass the 32-bit address, where row-by-row addressing wraps instead.
bool PageRowsContiguous() {
  const uint64_t rowBytes = uint64_t{Screen.Width} << Screen.PixelShift;
  const uint64_t rowsEnd = uint64_t{Screen.PageOffsetY} + Screen.Height;
  return Screen.PageOffsetX == 0 && rowBytes == Screen.BytesPerLine && rowsEnd <= 0x10000 &&
         rowsEnd * rowBytes < 0x100000000u;
}

bool Fits16(int32_t value) { return value == Wrap16(value); }

// The midpoint decision sequence: pairs (i, j) of one octant, i rising from 0
// while i <= j. The decision value is 16-bit like the coordinates; i and j
// are kept wider so that i + 1 cannot wrap for the largest radius.
// `keepsJ` tells that the next pair has the same j.
template <typename Visit>
void ForEachCirclePair(int16_t radius, Visit visit) {
  if (radius < 0) return;
  int16_t decision = Wrap16(3 - 2 * int32_t{radius});
  int32_t i = 0;
  int32_t j = radius;
  while (i <= j) {
    const int32_t visitedI = i;
    const int32_t visitedJ = j;
    ++i;
    if (decision <= 0) {
      decision = Wrap16(decision + 4 * i);
    } else {
      decision = Wrap16(decision + 4 * (i - j) + 10);
      --j;
    }
    visit(visitedI, visitedJ, i <= j && j == visitedJ);
  }
}

// The four passes shared by outline and disc; each pass runs the whole
// sequence and hands over one row with its two end points, in drawing order,
// and whether the next row handed over is the same row with each end one
// further out (the top and bottom caps widen on one row while j holds).
template <typename Emit>
void RunCirclePasses(int16_t x, int16_t y, int16_t radius, Emit emit) {
  auto row = [&](int32_t rowY, int32_t first, int32_t second, bool widensNext) __attribute__((always_inline)) {
    emit(Wrap16(rowY), Wrap16(first), Wrap16(second), widensNext);
  };
  // Ends that wrap at 16 bits are not further out.
  auto widens = [&](int32_t i, bool keepsJ) { return keepsJ && Fits16(x - i - 1) && Fits16(x + i + 1); };
  ForEachCirclePair(radius, [&](int32_t i, int32_t j, bool keepsJ) { row(y - j, x - i, x + i, widens(i, keepsJ)); });
  ForEachCirclePair(radius, [&](int32_t i, int32_t j, bool) { row(y - i, x - j, x + j, false); });
  ForEachCirclePair(radius, [&](int32_t i, int32_t j, bool) { row(y + i, x + j, x - j, false); });
  ForEachCirclePair(radius, [&](int32_t i, int32_t j, bool keepsJ) { row(y + j, x + i, x - i, widens(i, keepsJ)); });
}

}  // namespace

uint32_t PackPointColour(int32_t colour) {
  const bool highColour = Screen.BitsPerPixel == 15 || Screen.BitsPerPixel == 16;
  return highColour ? PackColour(colour) : static_cast<uint32_t>(colour);
}

void PlotPoint(int16_t x, int16_t y, uint32_t packed) {
  BankCursor cursor;
  PlotPoint(cursor, x, y, packed);
}

void DrawHLine(int16_t y, int16_t xa, int16_t xb, int32_t colour) {
  FillSpan(y, xa, xb, FillValue(colour));
}

void ClearScreen(int32_t colour) {
  // Rows 0..Height-1, each 0..Width-1: what spans from 0 to Width over rows
  // 0..Height draw once clipped, without narrowing Width to a coordinate.
  const TargetArea area = DrawingArea();
  if (area.Right < area.Left || area.Bottom < area.Top) return;
  const uint32_t fill = FillValue(colour);
  const bool wholeTarget = area.Left == 0 && area.Top == 0 && area.Right == int32_t{Screen.Width} - 1 &&
                           area.Bottom == int32_t{Screen.Height} - 1;
  // A fill value that does not repeat its pixel is stored by the rule of
  // each row's own run.
  if (wholeTarget && PageRowsContiguous() && FillRepeatsPixel(fill)) {
    FillRun(AddressOf(0, 0), uint32_t{Screen.Width} * Screen.Height, fill);
    return;
  }
  const auto count = static_cast<uint32_t>(area.Right - area.Left + 1);
  BankCursor cursor;
  for (int32_t y = area.Top; y <= area.Bottom; ++y)
    FillRun(cursor, AddressOf(static_cast<int16_t>(area.Left), static_cast<int16_t>(y)), count, fill);
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour) {
  // Rows outside the drawing area draw nothing, so only the visible ones are
  // visited; the loop is 32-bit so a bottom of 32767 still ends.
  const TargetArea area = DrawingArea();
  const int32_t top = std::max<int32_t>(std::min(y1, y2), area.Top);
  const int32_t bottom = std::min<int32_t>(std::max(y1, y2), area.Bottom);
  // The same columns on every row: clipped once.
  const ClippedSpan span = ClipColumnsTo(area, std::min(x1, x2), std::max(x1, x2));
  if (span.Count == 0) return;
  const uint32_t fill = FillValue(colour);
  BankCursor cursor;
  // Rows lie one pitch apart unless the row number wraps at 16 bits.
  if (top <= bottom && uint32_t{Screen.PageOffsetY} + static_cast<uint32_t>(bottom) <= 0xFFFF) {
    FillRows(cursor, AddressOf(span.Left, static_cast<int16_t>(top)), span.Count,
             static_cast<uint32_t>(bottom - top + 1), fill);
    return;
  }
  for (int32_t y = top; y <= bottom; ++y) FillRun(cursor, AddressOf(span.Left, static_cast<int16_t>(y)), span.Count, fill);
}

void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour) {
  const int32_t left = std::min(x1, x2);
  const int32_t right = std::max(x1, x2);
  const int32_t top = std::min(y1, y2);
  const int32_t bottom = std::max(y1, y2);
  PointPlotter points(PackPointColour(colour));
  // Walked in 32 bits so that an edge at 32767 ends the walk instead of
  // wrapping round to -32768.
  int32_t x = left;
  int32_t y = top;
  while (y <= bottom) {
    points.Plot(Wrap16(x), Wrap16(y));
    if (y == top || y == bottom) {
      if (++x > right) {
        x = left;
        ++y;
      }
    } else if (x != right) {
      x = right;
    } else {
      x = left;
      ++y;
    }
  }
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour, uint16_t style) {
  const int32_t dx = std::abs(int32_t{x2} - x1);
  const int32_t dy = std::abs(int32_t{y2} - y1);
  const bool xMajor = dy < dx;
  const int32_t major = xMajor ? dx : dy;
  const int32_t minor = xMajor ? dy : dx;
  int32_t straightX = xMajor ? 1 : 0;
  int32_t straightY = xMajor ? 0 : 1;
  int32_t diagonalX = 1;
  int32_t diagonalY = 1;
  if (x1 > x2) {
    straightX = -straightX;
    diagonalX = -diagonalX;
  }
  if (y1 > y2) {
    straightY = -straightY;
    diagonalY = -diagonalY;
  }
  const int32_t straightIncrement = 2 * minor;
  const int32_t diagonalIncrement = 2 * (minor - major);
  int32_t error = 2 * minor - major;
  PointPlotter points(PackPointColour(colour));
  uint16_t pattern = style;
  int32_t x = x1;
  int32_t y = y1;
  for (int32_t count = major + 1; count > 0; --count) {
    const bool draw = (pattern & 0x8000u) != 0;
    pattern = static_cast<uint16_t>((pattern << 1) | (pattern >> 15));
    if (draw) points.Plot(Wrap16(x), Wrap16(y));
    if (error < 0) {
      error += straightIncrement;
      x += straightX;
      y += straightY;
    } else {
      error += diagonalIncrement;
      x += diagonalX;
      y += diagonalY;
    }
  }
}

void DrawCircle(int16_t x, int16_t y, int16_t radius, int32_t colour) {
  PointPlotter points(PackPointColour(colour));
  // Inline in every pass: a call per row cost more than its two points.
  RunCirclePasses(x, y, radius, [&](int16_t row, int16_t first, int16_t second, bool) __attribute__((always_inline)) {
    points.Plot(first, row);
    points.Plot(second, row);
  });
}

void FillCircle(int16_t x, int16_t y, int16_t radius, int32_t colour) {
  const uint32_t fill = FillValue(colour);
  const TargetArea area = DrawingArea();
  BankCursor cursor;
  RunCirclePasses(x, y, radius, [&](int16_t row, int16_t first, int16_t second, bool widensNext) {
    FillSpan(cursor, area, row, first, second, fill, widensNext);
  });
}
