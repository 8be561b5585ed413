#include "video/triangles.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "video/framebuffer.h"
#include "video/internal/direct_access.h"
#include "video/screen_state.h"
#include "video/shapes.h"

namespace {

// ---------------------------------------------------------------------------
// 16.16 fixed point

int32_t ToFixed(int16_t value) { return int32_t{value} * 65536; }

// Arithmetic shift: rounds toward minus infinity.
int16_t FromFixed(int32_t value) { return static_cast<int16_t>(value >> 16); }

// Accumulators wrap at 32 bits like the registers they model; signed
// overflow would otherwise be undefined for corners far outside the screen.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// `value` advanced by `slope` `times` times; the wrapped product is exactly
// the sum of the repeated additions.
int32_t WrapAdvance(int32_t value, int32_t slope, uint32_t times) {
  return WrapAdd(value, static_cast<int32_t>(static_cast<uint32_t>(slope) * times));
}

// ((to - from) << 16) / steps. Both differences are taken in 16 bits, so a
// corner 40000 pixels away wraps like the original did; the division
// truncates toward zero.
int32_t Slope(int16_t from, int16_t to, int16_t steps) {
  if (steps == 0) return 0;
  const int32_t rise = ToFixed(static_cast<int16_t>(to - from));
  // The only quotient that does not fit in 32 bits; a hardware divide
  // would fault, so let it wrap instead.
  if (rise == INT32_MIN && steps == -1) return INT32_MIN;
  return rise / steps;
}

// ---------------------------------------------------------------------------
// Scan conversion shared by the three triangles

// A corner and its interpolated quantities; Values[0] is always x.
template <std::size_t N>
struct Corner {
  int16_t Y;
  std::array<int16_t, N> Values;
};

template <std::size_t N>
using Fixed = std::array<int32_t, N>;

template <std::size_t N>
Fixed<N> ToFixed(const std::array<int16_t, N>& values) {
  Fixed<N> result{};
  for (std::size_t i = 0; i < N; ++i) result[i] = ToFixed(values[i]);
  return result;
}

template <std::size_t N>
std::array<int16_t, N> FromFixed(const Fixed<N>& values) {
  std::array<int16_t, N> result{};
  for (std::size_t i = 0; i < N; ++i) result[i] = FromFixed(values[i]);
  return result;
}

template <std::size_t N>
Fixed<N> EdgeSlopes(const Corner<N>& from, const Corner<N>& to) {
  const auto steps = static_cast<int16_t>(to.Y - from.Y);
  Fixed<N> result{};
  for (std::size_t i = 0; i < N; ++i) result[i] = Slope(from.Values[i], to.Values[i], steps);
  return result;
}

template <std::size_t N>
void Step(Fixed<N>& values, const Fixed<N>& slopes) {
  for (std::size_t i = 0; i < N; ++i) values[i] = WrapAdd(values[i], slopes[i]);
}

// Sorts the corners by y, then walks the upper part (corner 1 down to the
// line before corner 2) and the lower part (corner 2 down to corner 3),
// calling drawSpan(y, short-edge values, long-edge values) for every line.
template <std::size_t N, typename DrawSpan>
void ScanTriangle(std::array<Corner<N>, 3> c, DrawSpan drawSpan) {
  if (c[0].Y > c[1].Y) std::swap(c[0], c[1]);
  if (c[0].Y > c[2].Y) std::swap(c[0], c[2]);
  if (c[1].Y > c[2].Y) std::swap(c[1], c[2]);

  const Fixed<N> firstEdge = EdgeSlopes(c[0], c[1]);
  const Fixed<N> secondEdge = EdgeSlopes(c[1], c[2]);
  const Fixed<N> longEdge = EdgeSlopes(c[2], c[0]);

  Fixed<N> shortValues = ToFixed(c[0].Values);
  Fixed<N> longValues = shortValues;
  // A 32-bit line counter, so a bottom corner at y = 32767 still ends.
  int32_t y = c[0].Y;
  for (; y < c[1].Y; ++y) {
    drawSpan(static_cast<int16_t>(y), FromFixed(shortValues), FromFixed(longValues));
    Step(shortValues, firstEdge);
    Step(longValues, longEdge);
  }
  shortValues = ToFixed(c[1].Values);
  for (; y <= c[2].Y; ++y) {
    drawSpan(static_cast<int16_t>(y), FromFixed(shortValues), FromFixed(longValues));
    Step(shortValues, secondEdge);
    Step(longValues, longEdge);
  }
}

// ---------------------------------------------------------------------------
// Span helpers

// The part of a span left to right from xa to xb that lies in the target.
struct ClippedSpan {
  int16_t Left;
  uint32_t Count;
  uint32_t Skip;  // pixels cut off at the left, for the interpolation
};

std::optional<ClippedSpan> ClipSpan(int16_t y, int16_t xa, int16_t xb) {
  const int32_t width = Screen.Width;
  int32_t left = xa;
  int32_t right = std::min<int32_t>(xb, width - 1);
  uint32_t skip = 0;
  if (left < 0) {
    skip = static_cast<uint32_t>(-left);
    left = 0;
  }
  // Unsigned row test: lines above the target are negative and fail it.
  if (right < 0 || left >= width || static_cast<uint16_t>(y) >= Screen.Height) return std::nullopt;
  return ClippedSpan{static_cast<int16_t>(left), static_cast<uint32_t>(right - left + 1), skip};
}

// The shaded span counts one byte per pixel whatever the mode, so its
// column is not shifted by PixelShift as AddressOf's is.
PixelAddress ByteAddressOf(int16_t x, int16_t y) {
  const auto row = static_cast<uint16_t>(y + Screen.PageOffsetY);
  const auto column = static_cast<uint16_t>(x + Screen.PageOffsetX);
  const uint32_t linear = uint32_t{row} * Screen.BytesPerLine + column;
  return {static_cast<uint16_t>(linear >> 16), static_cast<uint16_t>(linear & 0xFFFF)};
}

// A span written pixel by pixel through the run operations, so the bank
// rules stay in one place: consecutive stored pixels go out as one run, and
// a pixel left unchanged ends the run and is stepped over.
struct PendingSpan {
  PixelAddress At;
  uint16_t PixelBytes;
  uint32_t Used = 0;
  // A multiple of every pixel size, so only the last flush can leave a tail.
  uint8_t Bytes[1024]{};
};

// Rewrites the pixel under a tail shorter than one pixel, keeping the bytes
// after it as they were.
void WriteTail(PixelAddress& at, const uint8_t* bytes, uint32_t tail) {
  uint8_t pixel[4];
  PixelAddress probe = at;
  ReadRun(probe, pixel, 1);
  std::memcpy(pixel, bytes, tail);
  probe = at;
  WriteRun(probe, pixel, 1, -1);
  AdvanceAddress(at, tail);
}

void FlushSpan(PendingSpan& span) {
  // Runs count target pixels; the shaded span's bytes can end in a tail
  // shorter than one pixel in the wider modes.
  const uint32_t whole = span.Used >> Screen.PixelShift;
  WriteRun(span.At, span.Bytes, whole, -1);
  const uint32_t tail = span.Used - (whole << Screen.PixelShift);
  if (tail != 0) WriteTail(span.At, span.Bytes + (span.Used - tail), tail);
  span.Used = 0;
}

// Where the next pixel's bytes go.
uint8_t* NextPixel(PendingSpan& span) {
  if (span.Used + span.PixelBytes > sizeof(span.Bytes)) FlushSpan(span);
  uint8_t* slot = span.Bytes + span.Used;
  span.Used += span.PixelBytes;
  return slot;
}

void SkipPixel(PendingSpan& span) {
  FlushSpan(span);
  AdvanceAddress(span.At, span.PixelBytes);
}

struct Texture {
  uint16_t Width;
  uint16_t Height;
  std::span<const uint8_t> Pixels;
};

std::optional<Texture> ReadTexture(std::span<const uint8_t> buffer) {
  if (buffer.size() < 4) return std::nullopt;
  const auto word = [&](std::size_t at) {
    return static_cast<uint16_t>(buffer[at] | (buffer[at + 1] << 8));
  };
  return Texture{static_cast<uint16_t>(word(0) + 1), static_cast<uint16_t>(word(2) + 1),
                 buffer.subspan(4)};
}

// The stored texel, or nothing when (column, row) is outside the texture or
// past the end of a buffer shorter than its header claims. The unsigned
// compare makes negative coordinates outside.
std::optional<uint32_t> TexelAt(const Texture& texture, int16_t column, int16_t row) {
  const auto s = static_cast<uint16_t>(column);
  const auto t = static_cast<uint16_t>(row);
  if (s >= texture.Width || t >= texture.Height) return std::nullopt;
  const std::size_t bytes = Screen.BytesPerPixel;
  const std::size_t at = (std::size_t{t} * texture.Width + s) * bytes;
  if (at + bytes > texture.Pixels.size()) return std::nullopt;
  return LoadPixel(texture.Pixels.data() + at);
}

bool IsKeyedOut(uint32_t texel) {
  return Screen.ColorKey >= 0 && static_cast<uint32_t>(Screen.ColorKey) == texel;
}

}  // namespace

namespace {

// The rest of a textured span, from pixel `first` on, straight into the
// target's bytes: the caller found pixel `first` stored, so the pending
// path would select this bank now, and all that follows lies in it.
template <typename Pixel>
void StoreTexturedPixels(uint8_t* to, uint32_t first, uint32_t count, const Texture& texture, int32_t s, int32_t t,
                         int32_t ds, int32_t dt) {
  // TexelAt and IsKeyedOut with what they read held in locals, which the
  // stores into the target could otherwise alias.
  const uint8_t* pixels = texture.Pixels.data();
  const std::size_t size = texture.Pixels.size();
  const uint16_t width = texture.Width;
  const uint16_t height = texture.Height;
  const bool keyed = Screen.ColorKey >= 0;
  const auto key = static_cast<uint32_t>(Screen.ColorKey);
  for (uint32_t i = first; i < count; ++i, to += sizeof(Pixel)) {
    const auto column = static_cast<uint16_t>(FromFixed(s));
    const auto row = static_cast<uint16_t>(FromFixed(t));
    s = WrapAdd(s, ds);
    t = WrapAdd(t, dt);
    if (column >= width || row >= height) continue;
    const std::size_t at = (std::size_t{row} * width + column) * sizeof(Pixel);
    if (at + sizeof(Pixel) > size) continue;
    Pixel texel;
    std::memcpy(&texel, pixels + at, sizeof(Pixel));
    if (keyed && texel == key) continue;
    std::memcpy(to, &texel, sizeof(Pixel));
  }
}

// Whether the remaining pixels [first, count) of a span could be stored
// directly, doing so when they could.
bool StoreTexturedDirectly(BankCursor& cursor, PixelAddress at, uint32_t first, uint32_t count, const Texture& texture,
                           int32_t s, int32_t t, int32_t ds, int32_t dt) {
  uint8_t* to = CursorBytes(cursor, at, (count - first) << Screen.PixelShift);
  if (to == nullptr) return false;
  switch (Screen.BytesPerPixel) {
    case 1: StoreTexturedPixels<uint8_t>(to, first, count, texture, s, t, ds, dt); return true;
    case 2: StoreTexturedPixels<uint16_t>(to, first, count, texture, s, t, ds, dt); return true;
    case 4: StoreTexturedPixels<uint32_t>(to, first, count, texture, s, t, ds, dt); return true;
    default: return false;
  }
}

void DrawGradientSpan(BankCursor& cursor, int16_t y, int16_t xa, int16_t xb, int16_t ca, int16_t cb) {
  if (xa >= xb) {
    std::swap(xa, xb);
    std::swap(ca, cb);
  }
  const auto span = ClipSpan(y, xa, xb);
  if (!span) return;
  // The slope spans the unclipped ends; the skipped pixels are stepped over.
  const int32_t slope = Slope(ca, cb, static_cast<int16_t>(xb - xa));
  int32_t c = WrapAdvance(ToFixed(ca), slope, span->Skip);
  const PixelAddress at = ByteAddressOf(span->Left, y);
  // One byte a pixel makes whole pixels only in 8 bits; there, a span inside
  // one bank is one run, stored in place.
  if (Screen.PixelShift == 0) {
    if (uint8_t* to = CursorBytes(cursor, at, span->Count)) {
      for (uint32_t i = 0; i < span->Count; ++i, c = WrapAdd(c, slope)) to[i] = static_cast<uint8_t>(c >> 16);
      return;
    }
  }
  PendingSpan pending{at, 1};
  for (uint32_t i = 0; i < span->Count; ++i) {
    *NextPixel(pending) = static_cast<uint8_t>(c >> 16);
    c = WrapAdd(c, slope);
  }
  FlushSpan(pending);
}

void DrawTexturedSpan(BankCursor& cursor, int16_t y, int16_t xa, int16_t xb, int16_t sa, int16_t sb, int16_t ta,
                      int16_t tb, const Texture& texture) {
  if (xa >= xb) {
    std::swap(xa, xb);
    std::swap(sa, sb);
    std::swap(ta, tb);
  }
  const auto span = ClipSpan(y, xa, xb);
  if (!span) return;
  const auto steps = static_cast<int16_t>(xb - xa);
  const int32_t ds = Slope(sa, sb, steps);
  const int32_t dt = Slope(ta, tb, steps);
  int32_t s = WrapAdvance(ToFixed(sa), ds, span->Skip);
  int32_t t = WrapAdvance(ToFixed(ta), dt, span->Skip);
  PendingSpan pending{AddressOf(span->Left, y), Screen.BytesPerPixel};
  bool anyStored = false;
  for (uint32_t i = 0; i < span->Count; ++i) {
    const auto texel = TexelAt(texture, FromFixed(s), FromFixed(t));
    if (texel && !IsKeyedOut(*texel)) {
      // The first stored pixel is where the pending path reaches the bank.
      if (!anyStored && StoreTexturedDirectly(cursor, pending.At, i, span->Count, texture, s, t, ds, dt)) return;
      anyStored = true;
      StorePixel(NextPixel(pending), *texel);
    } else {
      SkipPixel(pending);
    }
    s = WrapAdd(s, ds);
    t = WrapAdd(t, dt);
  }
  FlushSpan(pending);
}

}  // namespace

void DrawGradientHLine(int16_t y, int16_t xa, int16_t xb, int16_t ca, int16_t cb) {
  BankCursor cursor;
  DrawGradientSpan(cursor, y, xa, xb, ca, cb);
}

void DrawTexturedHLine(int16_t y, int16_t xa, int16_t xb, int16_t sa, int16_t sb, int16_t ta,
                       int16_t tb, std::span<const uint8_t> buffer) {
  const auto texture = ReadTexture(buffer);
  if (!texture) return;
  BankCursor cursor;
  DrawTexturedSpan(cursor, y, xa, xb, sa, sb, ta, tb, *texture);
}

void FillTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                  int32_t colour) {
  ScanTriangle<1>({{{y1, {x1}}, {y2, {x2}}, {y3, {x3}}}},
                  [&](int16_t y, const auto& shortEdge, const auto& longEdge) {
                    DrawHLine(y, shortEdge[0], longEdge[0], colour);
                  });
}

void FillGouraudTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                         int16_t c1, int16_t c2, int16_t c3) {
  BankCursor cursor;
  ScanTriangle<2>({{{y1, {x1, c1}}, {y2, {x2, c2}}, {y3, {x3, c3}}}},
                  [&](int16_t y, const auto& shortEdge, const auto& longEdge) {
                    DrawGradientSpan(cursor, y, shortEdge[0], longEdge[0], shortEdge[1], longEdge[1]);
                  });
}

void FillTexturedTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                          int16_t s1, int16_t t1, int16_t s2, int16_t t2, int16_t s3, int16_t t3,
                          std::span<const uint8_t> texture) {
  // The texture is read once for the whole triangle; without a header no
  // span draws anything.
  const auto picture = ReadTexture(texture);
  if (!picture) return;
  BankCursor cursor;
  ScanTriangle<3>({{{y1, {x1, s1, t1}}, {y2, {x2, s2, t2}}, {y3, {x3, s3, t3}}}},
                  [&](int16_t y, const auto& shortEdge, const auto& longEdge) {
                    DrawTexturedSpan(cursor, y, shortEdge[0], longEdge[0], shortEdge[1], longEdge[1],
                                     shortEdge[2], longEdge[2], *picture);
                  });
}
