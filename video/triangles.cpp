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

// The part of a span left to right from xa to xb that lies in the target;
// Count 0 when none does. (A plain record rather than an optional: it comes
// back in registers, once per line.)
struct ClippedSpan {
  int16_t Left;
  uint32_t Count;
  uint32_t Skip;  // pixels cut off at the left, for the interpolation
};

inline ClippedSpan ClipSpan(int16_t y, int16_t xa, int16_t xb) {
  const int32_t width = Screen.Width;
  int32_t left = xa;
  int32_t right = std::min<int32_t>(xb, width - 1);
  uint32_t skip = 0;
  if (left < 0) {
    skip = static_cast<uint32_t>(-left);
    left = 0;
  }
  // Unsigned row test: lines above the target are negative and fail it.
  if (right < 0 || left >= width || static_cast<uint16_t>(y) >= Screen.Height) return {0, 0, 0};
  return {static_cast<int16_t>(left), static_cast<uint32_t>(right - left + 1), skip};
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
inline std::optional<uint32_t> TexelAt(const Texture& texture, int16_t column, int16_t row) {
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

// ---------------------------------------------------------------------------
// Spans stored in place
//
// Bank selections follow the bytes that are stored: a bank is selected at
// the first pixel stored in it, as the run operations would. So a span is
// stored piece by piece, each piece the rest of the span inside the bank of
// its first stored pixel; where a bank has no single host view (or a pixel
// is cut by the bank boundary) the rest of the span takes the pending path.

// Whole pixels from `at` to the end of its bank; 0 when the pixel at `at`
// is cut by the boundary.
uint32_t PixelsLeftInBank(const PixelAddress& at) { return (0x10000u - at.Offset) >> Screen.PixelShift; }

// The run operations select banks behind the cursor's back; dropping the
// cursor makes the next piece select (and look up) its bank again.
void FlushPendingSpan(BankCursor& cursor, PendingSpan& span) {
  FlushSpan(span);
  cursor = {};
}

// Sixteen running shades as four vectors of four 32-bit lanes. Each lane
// only adds; the shade is byte 2 of a lane, which two shuffles gather (a
// narrowing conversion would be done lane by lane).
using ShadeLanes = uint32_t __attribute__((vector_size(16)));
using ShadeWords = uint16_t __attribute__((vector_size(16)));
using ShadeBytes = uint8_t __attribute__((vector_size(16)));
static_assert(std::endian::native == std::endian::little, "shades are picked by byte position");

// Shades of pixels 0-3, 4-7, 8-11 and 12-15 of a run; four named vectors,
// which stay in registers where an array would not.
struct ShadeRun {
  ShadeLanes P0;
  ShadeLanes P4;
  ShadeLanes P8;
  ShadeLanes P12;
};

constexpr uint32_t RunPixels = 16;

ShadeRun StartShades(int32_t c, int32_t slope) {
  const auto step = static_cast<uint32_t>(slope);
  const auto first = static_cast<uint32_t>(c);
  const ShadeLanes p0 = {first, first + step, first + 2 * step, first + 3 * step};
  const uint32_t four = 4 * step;
  return {p0, p0 + four, p0 + 2 * four, p0 + 3 * four};
}

void StoreShadeRun(uint8_t* to, const ShadeRun& run) {
  const ShadeWords low = __builtin_shufflevector((ShadeWords)run.P0, (ShadeWords)run.P4, 1, 3, 5, 7, 9, 11, 13, 15);
  const ShadeWords high = __builtin_shufflevector((ShadeWords)run.P8, (ShadeWords)run.P12, 1, 3, 5, 7, 9, 11, 13, 15);
  const ShadeBytes shades = __builtin_shufflevector((ShadeBytes)low, (ShadeBytes)high, 0, 2, 4, 6, 8, 10, 12, 14, 16,
                                                    18, 20, 22, 24, 26, 28, 30);
  std::memcpy(to, &shades, sizeof(shades));
}

// `count` shades from c on, the low byte of c >> 16 each.
void StoreShades(uint8_t* to, uint32_t count, int32_t c, int32_t slope) {
  if (count < RunPixels) {
    for (uint32_t i = 0; i < count; ++i, c = WrapAdd(c, slope)) to[i] = static_cast<uint8_t>(c >> 16);
    return;
  }
  ShadeRun run = StartShades(c, slope);
  const uint32_t stride = static_cast<uint32_t>(slope) * RunPixels;  // wraps like 16 additions
  uint32_t i = 0;
  for (; i + RunPixels <= count; i += RunPixels) {
    StoreShadeRun(to + i, run);
    run = {run.P0 + stride, run.P4 + stride, run.P8 + stride, run.P12 + stride};
  }
  // The rest as the span's last sixteen, storing again the same shades
  // where they overlap the run before.
  if (i < count) {
    const uint32_t last = count - RunPixels;
    StoreShadeRun(to + last, StartShades(WrapAdvance(c, slope, last), slope));
  }
}

// s and t of the pixel a textured span has reached, and their steps.
struct TexelWalk {
  int32_t S;
  int32_t T;
  int32_t Ds;
  int32_t Dt;
};

void Advance(TexelWalk& walk, uint32_t pixels) {
  walk.S = WrapAdvance(walk.S, walk.Ds, pixels);
  walk.T = WrapAdvance(walk.T, walk.Dt, pixels);
}

void StepBack(TexelWalk& walk) {
  walk.S = static_cast<int32_t>(static_cast<uint32_t>(walk.S) - static_cast<uint32_t>(walk.Ds));
  walk.T = static_cast<int32_t>(static_cast<uint32_t>(walk.T) - static_cast<uint32_t>(walk.Dt));
}

// The texel the walk points at, unless it is outside or keyed out.
inline std::optional<uint32_t> StoredTexel(const Texture& texture, const TexelWalk& walk) {
  const auto texel = TexelAt(texture, FromFixed(walk.S), FromFixed(walk.T));
  if (!texel || IsKeyedOut(*texel)) return std::nullopt;
  return texel;
}

// Whether `steps` additions of `step` to `value` never wrap, so that the
// values on the way move in one direction.
bool StepsWithoutWrap(int32_t value, int32_t step, uint32_t steps) {
  const int64_t last = int64_t{value} + int64_t{step} * int64_t{steps};
  return last >= INT32_MIN && last <= INT32_MAX;
}

bool InsideTexture(const Texture& texture, const TexelWalk& walk) {
  return static_cast<uint16_t>(FromFixed(walk.S)) < texture.Width &&
         static_cast<uint16_t>(FromFixed(walk.T)) < texture.Height;
}

// What the per-pixel loops read. The loops take it by value: a copy of
// their own, which the stores into the target cannot alias.
template <typename Pixel>
struct TexelSource {
  const uint8_t* Pixels;
  std::size_t Size;
  uint16_t Width;
  uint16_t Height;
  bool Keyed;  // false too when the key is wider than a pixel: it never matches
  Pixel Key;
};

template <typename Pixel>
TexelSource<Pixel> SourceOf(const Texture& texture) {
  constexpr auto widest = static_cast<uint32_t>(Pixel(~Pixel{0}));
  const bool keyed = Screen.ColorKey >= 0 && static_cast<uint32_t>(Screen.ColorKey) <= widest;
  return {texture.Pixels.data(), texture.Pixels.size(), texture.Width, texture.Height, keyed,
          static_cast<Pixel>(keyed ? Screen.ColorKey : 0)};
}

template <typename Pixel, bool Keyed>
void StorePixelUnlessKey(uint8_t* to, const TexelSource<Pixel>& source, std::size_t index) {
  Pixel texel;
  std::memcpy(&texel, source.Pixels + index * sizeof(Pixel), sizeof(Pixel));
  if (!Keyed || texel != source.Key) std::memcpy(to, &texel, sizeof(Pixel));
}

// Every texel checked against the texture and the buffer's end.
template <typename Pixel, bool Keyed>
void StoreCheckedTexels(uint8_t* to, uint32_t count, const TexelSource<Pixel> source, TexelWalk walk) {
  for (uint32_t i = 0; i < count; ++i, to += sizeof(Pixel)) {
    const auto column = static_cast<uint16_t>(FromFixed(walk.S));
    const auto row = static_cast<uint16_t>(FromFixed(walk.T));
    walk.S = WrapAdd(walk.S, walk.Ds);
    walk.T = WrapAdd(walk.T, walk.Dt);
    if (column >= source.Width || row >= source.Height) continue;
    const std::size_t index = std::size_t{row} * source.Width + column;
    if ((index + 1) * sizeof(Pixel) > source.Size) continue;
    StorePixelUnlessKey<Pixel, Keyed>(to, source, index);
  }
}

// Every texel known to lie inside the texture and the buffer: s and t are
// not negative, so the shift alone gives column and row.
template <typename Pixel, bool Keyed>
[[gnu::noinline]] void StoreInsideTexels(uint8_t* to, uint32_t count, const TexelSource<Pixel> source, TexelWalk walk) {
  const std::size_t width = source.Width;
#pragma GCC unroll 4
  for (uint32_t i = 0; i < count; ++i, to += sizeof(Pixel)) {
    const std::size_t index = std::size_t{static_cast<uint32_t>(walk.T) >> 16} * width + (static_cast<uint32_t>(walk.S) >> 16);
    walk.S = WrapAdd(walk.S, walk.Ds);
    walk.T = WrapAdd(walk.T, walk.Dt);
    StorePixelUnlessKey<Pixel, Keyed>(to, source, index);
  }
}

// Whether every texel of a walk from `first` to `last`, s and t moving one
// way inside the texture, lies inside the buffer: the largest row and
// column bound them all.
bool WithinBuffer(const Texture& texture, const TexelWalk& first, const TexelWalk& last) {
  const std::size_t row = static_cast<uint32_t>(std::max(first.T, last.T)) >> 16;
  const std::size_t column = static_cast<uint32_t>(std::max(first.S, last.S)) >> 16;
  return (row * texture.Width + column + 1) * Screen.BytesPerPixel <= texture.Pixels.size();
}

// The pixels of a span whose texels may lie inside the texture, and
// whether every one of them does (so that none needs a check).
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

template <typename Pixel, bool Keyed>
void StoreTexels(uint8_t* to, uint32_t count, const TexelSource<Pixel>& source, const TexelWalk& walk,
                 bool unchecked) {
  if (unchecked) {
    StoreInsideTexels<Pixel, Keyed>(to, count, source, walk);
  } else {
    StoreCheckedTexels<Pixel, Keyed>(to, count, source, walk);
  }
}

template <typename Pixel>
void StoreTexelsOfSize(uint8_t* to, uint32_t count, const Texture& texture, const TexelWalk& walk, bool unchecked) {
  const auto source = SourceOf<Pixel>(texture);
  if (source.Keyed) {
    StoreTexels<Pixel, true>(to, count, source, walk, unchecked);
  } else {
    StoreTexels<Pixel, false>(to, count, source, walk, unchecked);
  }
}

// Stores `count` pixels of a textured span into `to`; false for a pixel size
// without a loop of its own.
bool StoreTexelsInPlace(uint8_t* to, uint32_t count, const Texture& texture, const TexelWalk& walk, bool unchecked) {
  switch (Screen.BytesPerPixel) {
    case 1: StoreTexelsOfSize<uint8_t>(to, count, texture, walk, unchecked); return true;
    case 2: StoreTexelsOfSize<uint16_t>(to, count, texture, walk, unchecked); return true;
    case 4: StoreTexelsOfSize<uint32_t>(to, count, texture, walk, unchecked); return true;
    default: return false;
  }
}

void DrawGradientSpan(BankCursor& cursor, int16_t y, int16_t xa, int16_t xb, int16_t ca, int16_t cb) {
  if (xa >= xb) {
    std::swap(xa, xb);
    std::swap(ca, cb);
  }
  const ClippedSpan span = ClipSpan(y, xa, xb);
  if (span.Count == 0) return;
  // The slope spans the unclipped ends; the skipped pixels are stepped over.
  const int32_t slope = Slope(ca, cb, static_cast<int16_t>(xb - xa));
  int32_t c = WrapAdvance(ToFixed(ca), slope, span.Skip);
  PixelAddress at = ByteAddressOf(span.Left, y);
  uint32_t done = 0;
  // One byte a pixel makes whole pixels only in 8 bits; there every pixel is
  // stored, so each bank's piece goes in place.
  if (Screen.PixelShift == 0) {
    while (done < span.Count) {
      const uint32_t piece = std::min(span.Count - done, PixelsLeftInBank(at));
      uint8_t* to = CursorBytes(cursor, at, piece);
      if (to == nullptr && !TargetBankHasMemory(at.Bank)) {
        // Nothing to store in a bank without memory.
      } else if (to == nullptr) {
        break;
      } else {
        StoreShades(to, piece, c, slope);
      }
      c = WrapAdvance(c, slope, piece);
      done += piece;
      AdvanceAddress(at, piece);
    }
    if (done == span.Count) return;
  }
  PendingSpan pending{at, 1};
  for (; done < span.Count; ++done, c = WrapAdd(c, slope)) *NextPixel(pending) = static_cast<uint8_t>(c >> 16);
  FlushPendingSpan(cursor, pending);
}

// Pixels [i, count) of a textured span through the run operations.
void DrawPendingTexels(BankCursor& cursor, PixelAddress at, uint32_t i, uint32_t count, const Texture& texture,
                       TexelWalk walk) {
  PendingSpan pending{at, Screen.BytesPerPixel};
  for (; i < count; ++i, Advance(walk, 1)) {
    if (const auto texel = StoredTexel(texture, walk)) {
      StorePixel(NextPixel(pending), *texel);
    } else {
      SkipPixel(pending);
    }
  }
  FlushPendingSpan(cursor, pending);
}

void DrawTexturedSpan(BankCursor& cursor, int16_t y, int16_t xa, int16_t xb, int16_t sa, int16_t sb, int16_t ta,
                      int16_t tb, const Texture& texture) {
  if (xa >= xb) {
    std::swap(xa, xb);
    std::swap(sa, sb);
    std::swap(ta, tb);
  }
  const ClippedSpan span = ClipSpan(y, xa, xb);
  if (span.Count == 0) return;
  const auto steps = static_cast<int16_t>(xb - xa);
  TexelWalk walk{ToFixed(sa), ToFixed(ta), Slope(sa, sb, steps), Slope(ta, tb, steps)};
  Advance(walk, span.Skip);
  // Pixels outside the run are left unchanged, as they would be one by one.
  const TexelRun run = InsideRun(texture, walk, span.Count);
  if (run.Begin == run.End) return;
  Advance(walk, run.Begin);
  PixelAddress at = AddressOf(span.Left, y);
  AdvanceAddress(at, run.Begin << Screen.PixelShift);
  const uint32_t count = run.End - run.Begin;
  // Without a key every pixel of an unchecked run is stored.
  const bool everyStored = run.Unchecked && Screen.ColorKey < 0;
  for (uint32_t i = 0; i < count;) {
    // Pixels left unchanged before the piece's first stored one select nothing.
    for (; !everyStored && i < count && !StoredTexel(texture, walk); ++i) {
      Advance(walk, 1);
      AdvanceAddress(at, Screen.BytesPerPixel);
    }
    if (i == count) return;
    const uint32_t piece = std::min(count - i, PixelsLeftInBank(at));
    uint8_t* to = piece == 0 ? nullptr : CursorBytes(cursor, at, piece << Screen.PixelShift);
    const bool dropped = piece > 0 && to == nullptr && !TargetBankHasMemory(at.Bank);
    if (!dropped && (to == nullptr || !StoreTexelsInPlace(to, piece, texture, walk, run.Unchecked))) {
      DrawPendingTexels(cursor, at, i, count, texture, walk);
      return;
    }
    i += piece;
    if (i == count) return;
    Advance(walk, piece);
    AdvanceAddress(at, piece << Screen.PixelShift);
  }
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
