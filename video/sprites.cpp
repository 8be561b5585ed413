/*
 * Copies pixel rectangles and single rows between the drawing target and caller buffers. Each call
 * checks the buffer's size, clips in 32-bit coordinates, then hands the pixel engine a target
 * address, a buffer position advanced past the clipped-off pixels, and a count. Reads are clipped
 * to the whole target, while writes are clipped to the drawing area and pass on Screen.ColorKey.
 * Sizes depend on Screen.BytesPerPixel at the time of the call and a buffer does not record it, so
 * a sprite must be drawn in the pixel size it was captured in.
 */
#include "video/sprites.h"

#include <algorithm>
#include <cstring>

#include "video/framebuffer.h"
#include "video/pixel_engine.h"
#include "video/screen_state.h"

namespace {

size_t RowBytes(uint32_t pixels) { return size_t{pixels} * Screen.BytesPerPixel; }

uint32_t ReadWord(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8;
}

void WriteWord(std::span<uint8_t> bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Clipping shared by PutRow (to the drawing area) and GetRow (to the whole
// target); Count 0 when the row is off the area or the caller's row is
// shorter than xa..xb.
ClippedSpan ClipPixelRow(const TargetArea& area, int16_t y, int16_t xa, int16_t xb, size_t rowBytes) {
  const int32_t left = std::min(xa, xb);
  const int32_t right = std::max(xa, xb);
  // The full unclipped row must fit, however little of it is visible: xa = 5, xb = -2 needs 8
  // pixels.
  if (rowBytes < RowBytes(static_cast<uint32_t>(right - left + 1))) return {0, 0, 0};
  return ClipRowTo(area, y, left, right);
}

}  // namespace

size_t SpriteBufferBytes(uint32_t width, uint32_t height) {
  return SpriteHeaderBytes + RowBytes(width) * height;
}

void SetTransparentColor(int32_t colour) { Screen.ColorKey = colour; }

void GetSprite(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> buffer) {
  const int32_t left = std::min(x1, x2);
  const int32_t right = std::max(x1, x2);
  const int32_t top = std::min(y1, y2);
  const int32_t bottom = std::max(y1, y2);
  // Wholly left of or above the target, the buffer stays untouched, header included; past the
  // right or bottom edge the header is still written.
  if (right < 0 || bottom < 0) return;
  const auto width = static_cast<uint32_t>(right - left + 1);
  const auto height = static_cast<uint32_t>(bottom - top + 1);
  if (buffer.size() < SpriteBufferBytes(width, height)) return;

  // The header describes the whole request, clipped or not.
  WriteWord(buffer, 0, width - 1);
  WriteWord(buffer, 2, height - 1);
  const TargetArea target = WholeTarget();
  const ClippedSpan run = ClipColumnsTo(target, left, right);
  if (run.Count == 0 || top > target.Bottom) return;

  const size_t stride = RowBytes(width);
  const int32_t first = std::max<int32_t>(top, 0);
  const int32_t last = std::min<int32_t>(bottom, target.Bottom);
  BankCursor cursor;
  for (int32_t y = first; y <= last; ++y) {
    // Clipped pixels keep their place in the buffer but are not written: with top = -2, width 8,
    // Skip 3 and one byte per pixel, row 0 starts at 4 + 2 * 8 + 3 = 23.
    const size_t into = SpriteHeaderBytes + static_cast<size_t>(y - top) * stride + RowBytes(run.Skip);
    ReadRun(cursor, AddressOf(run.Left, static_cast<int16_t>(y)), buffer.data() + into, run.Count);
  }
}

void PutSprite(int16_t x, int16_t y, std::span<const uint8_t> buffer) {
  if (buffer.size() < SpriteHeaderBytes) return;
  // Sizes are stored minus one, so a 16-bit word covers 1 to 65536 and a zero word means one
  // pixel.
  const uint32_t width = ReadWord(buffer, 0) + 1;
  const uint32_t height = ReadWord(buffer, 2) + 1;
  if (buffer.size() < SpriteBufferBytes(width, height)) return;

  // Wide sums: a sprite near the coordinate limit is clipped, not wrapped.
  const int32_t right = x + static_cast<int32_t>(width) - 1;
  const int32_t bottom = y + static_cast<int32_t>(height) - 1;
  const TargetArea area = DrawingArea();
  const ClippedSpan run = ClipColumnsTo(area, x, right);
  const int32_t top = std::max<int32_t>(y, area.Top);
  const int32_t last = std::min<int32_t>(bottom, area.Bottom);
  if (run.Count == 0 || top > last) return;

  const size_t stride = RowBytes(width);
  // Starts past what clipping removed: y = 7 with area.Top = 10 begins three strides down.
  const uint8_t* source = buffer.data() + SpriteHeaderBytes + RowBytes(run.Skip) + static_cast<size_t>(top - y) * stride;

  // One address for the whole sprite, then a pitch from line to line.
  BankCursor cursor;
  CopyKeyedRows(cursor, AddressOf(run.Left, static_cast<int16_t>(top)), source, stride, run.Count,
                static_cast<uint32_t>(last - top + 1), Screen.ColorKey);
}

void PutRow(int16_t y, int16_t xa, int16_t xb, std::span<const uint8_t> row) {
  const ClippedSpan run = ClipPixelRow(DrawingArea(), y, xa, xb, row.size());
  if (run.Count == 0) return;
  CopyKeyedRun(AddressOf(run.Left, y), row.data() + RowBytes(run.Skip), run.Count, Screen.ColorKey);
}

void GetRow(int16_t y, int16_t xa, int16_t xb, std::span<uint8_t> row) {
  const ClippedSpan run = ClipPixelRow(WholeTarget(), y, xa, xb, row.size());
  if (run.Count == 0) return;
  ReadRun(AddressOf(run.Left, y), row.data() + RowBytes(run.Skip), run.Count);
}
