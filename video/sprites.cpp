#include "video/sprites.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "video/framebuffer.h"
#include "video/internal/direct_access.h"
#include "video/screen_state.h"

namespace {

// The part of a line [left, right] that lies inside the target, and how many
// pixels of the caller's row lie left of the target's edge.
struct ClippedRun {
  int16_t Left = 0;
  uint32_t Count = 0;
  uint32_t Skipped = 0;
};

std::optional<ClippedRun> ClipToWidth(int32_t left, int32_t right) {
  right = std::min<int32_t>(right, int32_t{Screen.Width} - 1);
  const uint32_t skipped = left < 0 ? static_cast<uint32_t>(-left) : 0;
  left = std::max<int32_t>(left, 0);
  if (right < left) return std::nullopt;  // wholly left of, or right of, the target
  return ClippedRun{static_cast<int16_t>(left), static_cast<uint32_t>(right - left + 1), skipped};
}

size_t RowBytes(uint32_t pixels) { return size_t{pixels} * Screen.BytesPerPixel; }

uint32_t ReadWord(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8;
}

void WriteWord(std::span<uint8_t> bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Clipping shared by PutRow and GetRow; nullopt when the row is off the
// target or the caller's row is shorter than xa..xb.
std::optional<ClippedRun> ClipRow(int16_t y, int16_t xa, int16_t xb, size_t rowBytes) {
  const int32_t left = std::min(xa, xb);
  const int32_t right = std::max(xa, xb);
  if (rowBytes < RowBytes(static_cast<uint32_t>(right - left + 1))) return std::nullopt;
  // Unsigned: lines above the target are negative and fail too.
  if (static_cast<uint16_t>(y) >= Screen.Height) return std::nullopt;
  return ClipToWidth(left, right);
}

// Copies of short rows (a tile is 13 bytes) without a call: two overlapping
// fixed-size copies cover any length between one size and twice it.
template <size_t Size>
void CopyOverlapping(uint8_t* to, const uint8_t* from, uint32_t bytes) {
  uint8_t head[Size], tail[Size];
  std::memcpy(head, from, Size);
  std::memcpy(tail, from + bytes - Size, Size);
  std::memcpy(to, head, Size);
  std::memcpy(to + bytes - Size, tail, Size);
}

void CopyRowBytes(uint8_t* to, const uint8_t* from, uint32_t bytes) {
  if (bytes > 64) {
    std::memcpy(to, from, bytes);
  } else if (bytes >= 32) {
    CopyOverlapping<32>(to, from, bytes);
  } else if (bytes >= 16) {
    CopyOverlapping<16>(to, from, bytes);
  } else if (bytes >= 8) {
    CopyOverlapping<8>(to, from, bytes);
  } else if (bytes >= 4) {
    CopyOverlapping<4>(to, from, bytes);
  } else if (bytes >= 2) {
    CopyOverlapping<2>(to, from, bytes);
  } else if (bytes == 1) {
    *to = *from;
  }
}

// The rows of one bank: `rows` rows of `rowBytes` from `to`, one pitch apart.
void StoreSpriteRows(uint8_t* to, const uint8_t* source, size_t stride, uint32_t rowBytes, uint32_t rows) {
  for (uint32_t row = 0; row < rows; ++row, to += Screen.BytesPerLine, source += stride) {
    if (Screen.ColorKey < 0) {
      CopyRowBytes(to, source, rowBytes);
    } else {
      CopyPixels(to, source, rowBytes, Screen.ColorKey);
    }
  }
}

// How many rows from `at` on lie wholly in its bank (none when the first
// one crosses into the next).
uint32_t RowsInBank(const PixelAddress& at, uint32_t rowBytes, uint32_t rows) {
  if (uint32_t{at.Offset} + rowBytes > 0x10000u) return 0;
  // No pitch (never set for a target): rows are taken one at a time.
  if (Screen.BytesPerLine == 0) return 1;
  const uint32_t more = (0x10000u - at.Offset - rowBytes) / Screen.BytesPerLine;
  return std::min(rows, more + 1);
}

// The rows of a clipped sprite, from `at` one pitch apart. The rows that lie
// in one bank with a host view are stored straight into it after one
// selection of that bank, which is what their first row's run selects; a
// row that crosses into the next bank is one run, as before.
void PutSpriteRows(PixelAddress at, const uint8_t* source, size_t stride, uint32_t count, uint32_t rows) {
  const uint32_t rowBytes = count << Screen.PixelShift;
  BankCursor cursor;
  while (rows > 0) {
    uint32_t done = RowsInBank(at, rowBytes, rows);
    const uint32_t span = done == 0 ? 0 : (done - 1) * uint32_t{Screen.BytesPerLine} + rowBytes;
    if (uint8_t* to = done == 0 ? nullptr : MoveCursor(cursor, at, span)) {
      StoreSpriteRows(to, source, stride, rowBytes, done);
    } else {
      done = 1;
      WriteRun(cursor, at, source, count, Screen.ColorKey);
    }
    rows -= done;
    source += stride * done;
    if (rows > 0) AdvanceAddress(at, done * uint32_t{Screen.BytesPerLine});
  }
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
  if (right < 0 || bottom < 0) return;
  const auto width = static_cast<uint32_t>(right - left + 1);
  const auto height = static_cast<uint32_t>(bottom - top + 1);
  if (buffer.size() < SpriteBufferBytes(width, height)) return;

  // The header describes the whole request, clipped or not.
  WriteWord(buffer, 0, width - 1);
  WriteWord(buffer, 2, height - 1);
  const auto run = ClipToWidth(left, right);
  if (!run || top >= Screen.Height) return;

  const size_t stride = RowBytes(width);
  const int32_t first = std::max<int32_t>(top, 0);
  const int32_t last = std::min<int32_t>(bottom, int32_t{Screen.Height} - 1);
  BankCursor cursor;
  for (int32_t y = first; y <= last; ++y) {
    const size_t into = SpriteHeaderBytes + static_cast<size_t>(y - top) * stride + RowBytes(run->Skipped);
    ReadRun(cursor, AddressOf(run->Left, static_cast<int16_t>(y)), buffer.data() + into, run->Count);
  }
}

void PutSprite(int16_t x, int16_t y, std::span<const uint8_t> buffer) {
  if (buffer.size() < SpriteHeaderBytes) return;
  const uint32_t width = ReadWord(buffer, 0) + 1;
  const uint32_t height = ReadWord(buffer, 2) + 1;
  if (buffer.size() < SpriteBufferBytes(width, height)) return;

  // Wide sums: a sprite near the coordinate limit is clipped, not wrapped.
  const int32_t right = x + static_cast<int32_t>(width) - 1;
  const int32_t bottom = y + static_cast<int32_t>(height) - 1;
  if (bottom < 0) return;
  const auto run = ClipToWidth(x, right);
  if (!run || y >= Screen.Height) return;

  const size_t stride = RowBytes(width);
  size_t source = SpriteHeaderBytes + RowBytes(run->Skipped);
  const int32_t top = std::max<int32_t>(y, 0);
  source += static_cast<size_t>(top - y) * stride;
  const int32_t last = std::min<int32_t>(bottom, int32_t{Screen.Height} - 1);

  // One address for the whole sprite, then a pitch from line to line.
  PutSpriteRows(AddressOf(run->Left, static_cast<int16_t>(top)), buffer.data() + source, stride, run->Count,
                static_cast<uint32_t>(last - top + 1));
}

void PutRow(int16_t y, int16_t xa, int16_t xb, std::span<const uint8_t> row) {
  const auto run = ClipRow(y, xa, xb, row.size());
  if (!run) return;
  PixelAddress at = AddressOf(run->Left, y);
  WriteRun(at, row.data() + RowBytes(run->Skipped), run->Count, Screen.ColorKey);
}

void GetRow(int16_t y, int16_t xa, int16_t xb, std::span<uint8_t> row) {
  const auto run = ClipRow(y, xa, xb, row.size());
  if (!run) return;
  PixelAddress at = AddressOf(run->Left, y);
  ReadRun(at, row.data() + RowBytes(run->Skipped), run->Count);
}
