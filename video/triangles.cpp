#include "video/triangles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "video/framebuffer.h"
#include "video/pixel_engine.h"
#include "video/screen_state.h"
#include "video/shapes.h"

namespace {

// ---------------------------------------------------------------------------
// 16.16 fixed point

int32_t ToFixed(int16_t value) { return int32_t{value} * 65536; }

// Arithmetic shift: rounds toward minus infinity.
int16_t FromFixed(int32_t value) { return static_cast<int16_t>(value >> 16); }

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
// Spans

std::optional<Texture> ReadTexture(std::span<const uint8_t> buffer) {
  if (buffer.size() < 4) return std::nullopt;
  const auto word = [&](std::size_t at) { return static_cast<uint16_t>(buffer[at] | (buffer[at + 1] << 8)); };
  return Texture{static_cast<uint16_t>(word(0) + 1), static_cast<uint16_t>(word(2) + 1), buffer.subspan(4)};
}

void DrawGradientSpan(BankCursor& cursor, int16_t y, int16_t xa, int16_t xb, int16_t ca, int16_t cb) {
  if (xa >= xb) {
    std::swap(xa, xb);
    std::swap(ca, cb);
  }
  const ClippedSpan span = ClipRow(y, xa, xb);
  if (span.Count == 0) return;
  // The slope spans the unclipped ends; the skipped pixels are stepped over.
  const int32_t slope = Slope(ca, cb, static_cast<int16_t>(xb - xa));
  const int32_t c = WrapAdvance(ToFixed(ca), slope, span.Skip);
  // One byte per pixel whatever the mode.
  StoreShadedRun(cursor, ByteAddressOf(span.Left, y), span.Count, c, slope);
}

void DrawTexturedSpan(BankCursor& cursor, int16_t y, int16_t xa, int16_t xb, int16_t sa, int16_t sb, int16_t ta,
                      int16_t tb, const Texture& texture) {
  if (xa >= xb) {
    std::swap(xa, xb);
    std::swap(sa, sb);
    std::swap(ta, tb);
  }
  const ClippedSpan span = ClipRow(y, xa, xb);
  if (span.Count == 0) return;
  const auto steps = static_cast<int16_t>(xb - xa);
  const int32_t ds = Slope(sa, sb, steps);
  const int32_t dt = Slope(ta, tb, steps);
  const TexelWalk walk{WrapAdvance(ToFixed(sa), ds, span.Skip), WrapAdvance(ToFixed(ta), dt, span.Skip), ds, dt};
  StoreTexturedRun(cursor, AddressOf(span.Left, y), span.Count, texture, walk);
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
