// The pixel engine's inner loops (video/internal/pixel_loops.h): every loop
// that runs over the host bytes of one bank, by pixel size, with the wide
// paths chosen once at start-up.
#include "video/internal/pixel_loops.h"
#include "video/testing/loop_paths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cwchar>

static_assert(std::endian::native == std::endian::little, "stored pixels are copied as little-endian words");

#if defined(__x86_64__) || defined(__i386__)
#define RV_X86_PATHS 1
#define RV_AVX2 __attribute__((target("avx2")))
#else
#define RV_X86_PATHS 0
#endif

namespace {

// ---- Path selection ----------------------------------------------------------------

LoopPath DetectBestPath() {
#if RV_X86_PATHS
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? LoopPath::Avx2 : LoopPath::Baseline;
#else
  return LoopPath::Portable;
#endif
}

bool PathRuns(LoopPath path) {
  switch (path) {
    case LoopPath::Portable: return true;
    case LoopPath::Baseline: return RV_X86_PATHS != 0;
    case LoopPath::Avx2: return BestLoopPath() == LoopPath::Avx2;
  }
  return false;
}

// ---- Keyed copies ------------------------------------------------------------------

// Every pixel is written, the old one where the source holds the key: the
// same bytes as skipping those pixels, without a branch per pixel.
template <typename Word>
[[gnu::always_inline]] inline void CopyKeyedScalar(uint8_t* to, const uint8_t* from, uint32_t words, Word key) {
  for (uint32_t i = 0; i < words; ++i) {
    Word value, old;
    std::memcpy(&value, from + i * sizeof(Word), sizeof(Word));
    std::memcpy(&old, to + i * sizeof(Word), sizeof(Word));
    const Word kept = value == key ? old : value;
    std::memcpy(to + i * sizeof(Word), &kept, sizeof(Word));
  }
}

// Vectors of pixels, named one by one: a vector size on a template's type
// parameter is not kept by every compiler.
template <typename Word, size_t Bytes>
struct VectorOf;
template <>
struct VectorOf<uint8_t, 16> {
  using Type = uint8_t __attribute__((vector_size(16)));
};
template <>
struct VectorOf<uint16_t, 16> {
  using Type = uint16_t __attribute__((vector_size(16)));
};
template <>
struct VectorOf<uint32_t, 16> {
  using Type = uint32_t __attribute__((vector_size(16)));
};
template <>
struct VectorOf<uint8_t, 32> {
  using Type = uint8_t __attribute__((vector_size(32)));
};
template <>
struct VectorOf<uint16_t, 32> {
  using Type = uint16_t __attribute__((vector_size(32)));
};
template <>
struct VectorOf<uint32_t, 32> {
  using Type = uint32_t __attribute__((vector_size(32)));
};

// A vector of pixels at a time: compare with the key, blend with the old
// pixels; the rest one by one.
template <typename Word, size_t VectorBytes>
[[gnu::always_inline]] inline void CopyKeyedVectors(uint8_t* to, const uint8_t* from, uint32_t words, Word key) {
  using Vector = typename VectorOf<Word, VectorBytes>::Type;
  static_assert(sizeof(Vector) == VectorBytes);
  constexpr uint32_t Lanes = VectorBytes / sizeof(Word);
  uint32_t i = 0;
  // Unrolled: at 32 bits a 64-pixel row is eight vectors, and the loop's
  // count and compare were a third of each.
#pragma GCC unroll 4
  for (; i + Lanes <= words; i += Lanes) {
    Vector value, old;
    std::memcpy(&value, from + i * sizeof(Word), VectorBytes);
    std::memcpy(&old, to + i * sizeof(Word), VectorBytes);
    // All ones in the lanes that hold the key.
    const auto keyed = reinterpret_cast<Vector>(value == key);
    const Vector kept = (old & keyed) | (value & ~keyed);
    std::memcpy(to + i * sizeof(Word), &kept, VectorBytes);
  }
  CopyKeyedScalar<Word>(to + i * sizeof(Word), from + i * sizeof(Word), words - i, key);
}

// The rows of a block, each through the same keyed loop.
template <typename Word, size_t VectorBytes>
[[gnu::always_inline]] inline void CopyKeyedRows(const RowBlock& block, Word key) {
  const uint32_t words = block.Bytes / sizeof(Word);
  uint8_t* to = block.To;
  const uint8_t* from = block.From;
  for (uint32_t row = 0; row < block.Rows; ++row, to += block.Pitch, from += block.Stride) {
    if constexpr (VectorBytes == 0) {
      CopyKeyedScalar<Word>(to, from, words, key);
    } else {
      CopyKeyedVectors<Word, VectorBytes>(to, from, words, key);
    }
  }
}

template <typename Word>
void CopyKeyedRowsPortable(const RowBlock& block, Word key) {
  CopyKeyedRows<Word, 0>(block, key);
}

#if RV_X86_PATHS
template <typename Word>
void CopyKeyedRowsBaseline(const RowBlock& block, Word key) {
  CopyKeyedRows<Word, 16>(block, key);
}

// Plain functions rather than one template: a target attribute on a
// template's instances is not kept by every compiler.
RV_AVX2 void CopyKeyedRows8Avx2(const RowBlock& block, uint8_t key) { CopyKeyedRows<uint8_t, 32>(block, key); }
RV_AVX2 void CopyKeyedRows16Avx2(const RowBlock& block, uint16_t key) { CopyKeyedRows<uint16_t, 32>(block, key); }
RV_AVX2 void CopyKeyedRows32Avx2(const RowBlock& block, uint32_t key) { CopyKeyedRows<uint32_t, 32>(block, key); }
#endif

// ---- Shades ------------------------------------------------------------------------

void StoreShadesScalar(uint8_t* to, uint32_t count, int32_t c, int32_t slope) {
  auto shade = static_cast<uint32_t>(c);
  for (uint32_t i = 0; i < count; ++i, shade += static_cast<uint32_t>(slope)) to[i] = static_cast<uint8_t>(shade >> 16);
}

#if RV_X86_PATHS
// Sixteen running shades as four vectors of four 32-bit lanes. Each lane
// only adds; the shade is byte 2 of a lane, which two shuffles gather (a
// narrowing conversion would be done lane by lane).
using ShadeLanes = uint32_t __attribute__((vector_size(16)));
using ShadeWords = uint16_t __attribute__((vector_size(16)));
using ShadeBytes = uint8_t __attribute__((vector_size(16)));

// Shades of pixels 0-3, 4-7, 8-11 and 12-15 of a run; four named vectors,
// which stay in registers where an array would not.
struct ShadeRun {
  ShadeLanes P0;
  ShadeLanes P4;
  ShadeLanes P8;
  ShadeLanes P12;
};

constexpr uint32_t RunPixels = 16;

[[gnu::always_inline]] inline ShadeRun StartShades(uint32_t first, uint32_t step) {
  const ShadeLanes p0 = {first, first + step, first + 2 * step, first + 3 * step};
  const uint32_t four = 4 * step;
  return {p0, p0 + four, p0 + 2 * four, p0 + 3 * four};
}

[[gnu::always_inline]] inline void StoreShadeRun(uint8_t* to, const ShadeRun& run) {
  const ShadeWords low = __builtin_shufflevector((ShadeWords)run.P0, (ShadeWords)run.P4, 1, 3, 5, 7, 9, 11, 13, 15);
  const ShadeWords high = __builtin_shufflevector((ShadeWords)run.P8, (ShadeWords)run.P12, 1, 3, 5, 7, 9, 11, 13, 15);
  const ShadeBytes shades = __builtin_shufflevector((ShadeBytes)low, (ShadeBytes)high, 0, 2, 4, 6, 8, 10, 12, 14, 16,
                                                    18, 20, 22, 24, 26, 28, 30);
  std::memcpy(to, &shades, sizeof(shades));
}

[[gnu::always_inline]] inline void StoreShadesVectors(uint8_t* to, uint32_t count, int32_t c, int32_t slope) {
  if (count < RunPixels) {
    StoreShadesScalar(to, count, c, slope);
    return;
  }
  const auto first = static_cast<uint32_t>(c);
  const auto step = static_cast<uint32_t>(slope);
  ShadeRun run = StartShades(first, step);
  const uint32_t stride = step * RunPixels;  // wraps like 16 additions
  uint32_t i = 0;
  for (; i + RunPixels <= count; i += RunPixels) {
    StoreShadeRun(to + i, run);
    run = {run.P0 + stride, run.P4 + stride, run.P8 + stride, run.P12 + stride};
  }
  // The rest as the run's last sixteen, storing again the same shades
  // where they overlap the run before.
  if (i < count) {
    const uint32_t last = count - RunPixels;
    StoreShadeRun(to + last, StartShades(first + step * last, step));
  }
}

void StoreShadesBaseline(uint8_t* to, uint32_t count, int32_t c, int32_t slope) {
  StoreShadesVectors(to, count, c, slope);
}

RV_AVX2 void StoreShadesAvx2(uint8_t* to, uint32_t count, int32_t c, int32_t slope) {
  StoreShadesVectors(to, count, c, slope);
}
#endif

// ---- The path table ----------------------------------------------------------------

struct Loops {
  void (*CopyKeyedRows8)(const RowBlock&, uint8_t);
  void (*CopyKeyedRows16)(const RowBlock&, uint16_t);
  void (*CopyKeyedRows32)(const RowBlock&, uint32_t);
  void (*Shades)(uint8_t*, uint32_t, int32_t, int32_t);
};

constexpr Loops PortableLoops{CopyKeyedRowsPortable<uint8_t>, CopyKeyedRowsPortable<uint16_t>,
                              CopyKeyedRowsPortable<uint32_t>, StoreShadesScalar};
#if RV_X86_PATHS
constexpr Loops BaselineLoops{CopyKeyedRowsBaseline<uint8_t>, CopyKeyedRowsBaseline<uint16_t>,
                              CopyKeyedRowsBaseline<uint32_t>, StoreShadesBaseline};
constexpr Loops Avx2Loops{CopyKeyedRows8Avx2, CopyKeyedRows16Avx2, CopyKeyedRows32Avx2, StoreShadesAvx2};
#endif

const Loops& LoopsOf(LoopPath path) {
#if RV_X86_PATHS
  if (path == LoopPath::Avx2) return Avx2Loops;
  if (path == LoopPath::Baseline) return BaselineLoops;
#endif
  (void)path;
  return PortableLoops;
}

// Portable until start-up has chosen (every path stores the same bytes), so
// a call before that is still right; no guard on the way to every loop.
const Loops* active = &PortableLoops;
[[maybe_unused]] const bool Chosen = (active = &LoopsOf(BestLoopPath()), true);

// ---- Fills -------------------------------------------------------------------------

// `fill` turned so that its first byte is byte `bytes` of the period.
uint32_t RotatePattern(uint32_t fill, uint32_t bytes) {
  const uint32_t phase = (bytes & 3u) * 8u;
  return phase == 0 ? fill : (fill >> phase) | (fill << (32u - phase));
}

// ---- Glyph rows --------------------------------------------------------------------

// At most one period through its bits, or column by column.
template <typename Pixel>
void StoreGlyphColumnsOfSize(uint8_t* to, const GlyphRow& row, uint32_t begin, uint32_t end) {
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
    const bool bit = PeriodBit(row.Period, begin + i);
    if (bit ? foregroundDrawn : backgroundDrawn) store(i, bit ? foreground : background);
  }
}

void StoreGlyphColumnsAnySize(uint8_t* to, const GlyphRow& row, uint32_t begin, uint32_t end) {
  for (uint32_t column = begin; column < end; ++column, to += Screen.BytesPerPixel) {
    const GlyphColour& colour = ColourOf(row, column);
    if (colour.Drawn) StorePixel(to, colour.Packed);
  }
}

}  // namespace

LoopPath BestLoopPath() {
  static const LoopPath best = DetectBestPath();
  return best;
}

bool UseLoopPath(LoopPath path) {
  if (!PathRuns(path)) return false;
  active = &LoopsOf(path);
  return true;
}

void FillBytes(uint8_t* bytes, uint32_t position, uint32_t length, uint32_t fill) {
  uint32_t rotated = RotatePattern(fill, position);
  if (IsBytePattern(rotated)) {
    std::memset(bytes, static_cast<int>(rotated & 0xFF), length);
    return;
  }
  // The C library's wide fill uses the same wide stores (and string
  // instructions on long runs) as memset; it needs whole aligned words, so
  // the bytes before the first aligned word and after the last are stored
  // from the pattern.
  static_assert(sizeof(wchar_t) == 4, "32-bit patterns are stored as wide characters");
  const auto lead = std::min<uint32_t>(static_cast<uint32_t>(-reinterpret_cast<uintptr_t>(bytes) & 3u), length);
  std::memcpy(bytes, &rotated, lead);
  rotated = RotatePattern(rotated, lead);
  const uint32_t words = (length - lead) / 4;
  uint8_t* aligned = bytes + lead;
  std::wmemset(reinterpret_cast<wchar_t*>(aligned), static_cast<wchar_t>(rotated), words);
  std::memcpy(aligned + 4 * words, &rotated, (length - lead) & 3u);
}

void FillBlockBytes(uint8_t* bytes, uint32_t length, uint32_t fill) {
  const uint32_t whole = length & ~3u;
  FillBytes(bytes, 0, whole, fill);
  uint32_t rest = length - whole;
  uint8_t* tail = bytes + whole;
  if (rest >= 2) {
    std::memcpy(tail, &fill, 2);  // the low word, low byte first
    tail += 2;
    rest -= 2;
  }
  if (rest == 1) *tail = static_cast<uint8_t>(fill);
}

// Rows copied with one fixed-size pair of copies each.
// The block by value: a copy of its own, which the stores through byte
// pointers cannot alias, so its fields stay in registers.
template <size_t Size>
void CopyOverlappingRows(const RowBlock block) {
  uint8_t* to = block.To;
  const uint8_t* from = block.From;
  for (uint32_t row = 0; row < block.Rows; ++row, to += block.Pitch, from += block.Stride)
    CopyOverlapping<Size>(to, from, block.Bytes);
}

void CopyRowBlock(const RowBlock& shared) {
  const RowBlock block = shared;
  if (block.Bytes > 64) {
    uint8_t* to = block.To;
    const uint8_t* from = block.From;
    for (uint32_t row = 0; row < block.Rows; ++row, to += block.Pitch, from += block.Stride)
      std::memcpy(to, from, block.Bytes);
  } else if (block.Bytes >= 32) {
    CopyOverlappingRows<32>(block);
  } else if (block.Bytes >= 16) {
    CopyOverlappingRows<16>(block);
  } else if (block.Bytes >= 8) {
    CopyOverlappingRows<8>(block);
  } else if (block.Bytes >= 4) {
    CopyOverlappingRows<4>(block);
  } else if (block.Bytes >= 2) {
    CopyOverlappingRows<2>(block);
  } else if (block.Bytes == 1) {
    for (uint32_t row = 0; row < block.Rows; ++row) block.To[row * block.Pitch] = block.From[row * block.Stride];
  }
}

void CopyKeyedRowBlock(const RowBlock& block, uint32_t key) {
  const uint32_t size = Screen.BytesPerPixel;
  // A key wider than the pixel never matches.
  if (size < 4 && key >> (8 * size) != 0) {
    CopyRowBlock(block);
    return;
  }
  const Loops& loops = *active;
  switch (size) {
    case 1: loops.CopyKeyedRows8(block, static_cast<uint8_t>(key)); return;
    case 2: loops.CopyKeyedRows16(block, static_cast<uint16_t>(key)); return;
    case 4: loops.CopyKeyedRows32(block, key); return;
  }
  // Another pixel size: pixel by pixel.
  for (uint32_t row = 0; row < block.Rows; ++row)
    CopyKeyedPiece(block.To + row * block.Pitch, block.From + row * block.Stride, 0, block.Bytes, key);
}

void CopyKeyedPiece(uint8_t* to, const uint8_t* source, uint32_t position, uint32_t length, uint32_t key) {
  const uint32_t size = Screen.BytesPerPixel;
  const bool wholePixels = size == 1 || size == 2 || size == 4;
  if (wholePixels && position % size == 0 && length % size == 0) {
    CopyKeyedRowBlock({to, 0, source + position, 0, length, 1}, key);
    return;
  }
  // A pixel cut by the bank boundary: decide on the whole source pixel,
  // copy the part of it that lies in this piece.
  for (uint32_t at = position; at < position + length;) {
    const uint32_t pixelStart = at - at % size;
    const uint32_t pixelEnd = std::min(pixelStart + size, position + length);
    if (LoadPixel(source + pixelStart) != key) std::memcpy(to + (at - position), source + at, pixelEnd - at);
    at = pixelEnd;
  }
}

void StoreShades(uint8_t* to, uint32_t count, int32_t c, int32_t slope) { active->Shades(to, count, c, slope); }

void StoreGlyphColumns(uint8_t* to, const GlyphRow& row, uint32_t begin, uint32_t end) {
  switch (Screen.BytesPerPixel) {
    case 1: StoreGlyphColumnsOfSize<uint8_t>(to, row, begin, end); return;
    case 2: StoreGlyphColumnsOfSize<uint16_t>(to, row, begin, end); return;
    case 4: StoreGlyphColumnsOfSize<uint32_t>(to, row, begin, end); return;
    default: StoreGlyphColumnsAnySize(to, row, begin, end);
  }
}
