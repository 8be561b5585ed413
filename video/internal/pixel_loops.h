// The pixel engine's inner loops over host bytes inside one bank: fills,
// plain and keyed copies, shades, texels and glyph rows, per pixel size.
// Only video/pixel_engine.cpp (and the engine's tests) include this.
//
// The loops that gain from wide stores come in the paths of LoopPath;
// every path stores the same bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "video/pixel_engine.h"

// Byte i of [bytes, bytes + length) is byte (position + i) mod 4 of `fill`,
// a pattern of period 1, 2 or 4.
void FillBytes(uint8_t* bytes, uint32_t position, uint32_t length, uint32_t fill);

// Whether all four bytes of a fill pattern are the same.
inline bool IsBytePattern(uint32_t fill) { return (fill & 0xFF) * 0x01010101u == fill; }

// Fills up to this long are stored inline: below it the call to memset and
// its size dispatch cost more than the stores.
inline constexpr uint32_t InlineFillBytes = 64;

template <size_t Size>
inline void StoreOverlapping(uint8_t* to, uint32_t length, const uint8_t* block) {
  std::memcpy(to, block, Size);
  std::memcpy(to + length - Size, block, Size);
}

// 4..InlineFillBytes bytes of the pattern with fixed-size stores; the last
// store overlaps the one before it, so the pattern must come out the same
// when started `length` bytes on (true of every run of whole pixels).
inline void FillShortBytes(uint8_t* to, uint32_t length, uint32_t fill) {
  uint8_t block[16];
  for (uint32_t i = 0; i < sizeof block; i += 4) std::memcpy(block + i, &fill, 4);
  if (length >= 16) {
    for (uint32_t i = 0; i + 16 < length; i += 16) std::memcpy(to + i, block, 16);
    std::memcpy(to + length - 16, block, 16);
  } else if (length >= 8) {
    StoreOverlapping<8>(to, length, block);
  } else {
    StoreOverlapping<4>(to, length, block);
  }
}

// FillBytes from the pattern's first byte, without a call for short runs
// or for a one-byte pattern (every 8-bit fill).
inline void FillPatternBytes(uint8_t* bytes, uint32_t length, uint32_t fill) {
  // The pattern started `length` bytes on: a period of 1, 2 or 4 bytes
  // gives the same pattern whenever length is a whole number of periods.
  const uint32_t phase = (length & 3u) * 8u;
  const bool samePhase = phase == 0 || ((fill >> phase) | (fill << (32u - phase))) == fill;
  if (length >= 4 && length <= InlineFillBytes && samePhase) {
    FillShortBytes(bytes, length, fill);
  } else if (IsBytePattern(fill)) {
    std::memset(bytes, static_cast<int>(fill & 0xFF), length);
  } else {
    FillBytes(bytes, 0, length, fill);
  }
}

// A run inside one bank as a block: 4-byte units of `fill`, then its low
// word when two or three bytes remain, then its low byte when one remains.
void FillBlockBytes(uint8_t* bytes, uint32_t length, uint32_t fill);

// Two overlapping fixed-size copies cover any length between one size and
// twice it. The source never overlaps the target (a sprite, a buffer or
// another segment's memory), so each end is copied straight: read into
// arrays first, the ends were spilled to the stack.
template <size_t Size>
inline void CopyOverlapping(uint8_t* to, const uint8_t* from, uint32_t bytes) {
  std::memcpy(to, from, Size);
  std::memcpy(to + bytes - Size, from + bytes - Size, Size);
}

// `bytes` from `from`; short rows (a tile is 13 bytes) without a call.
inline void CopyBytes(uint8_t* to, const uint8_t* from, uint32_t bytes) {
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

// Rows of whole pixels inside one bank's host bytes: row i of `Bytes`
// bytes goes to To + i x Pitch from From + i x Stride.
struct RowBlock {
  uint8_t* To;
  uint32_t Pitch;
  const uint8_t* From;
  size_t Stride;
  uint32_t Bytes;
  uint32_t Rows;
};

// Every row as it is, the copy's size class chosen once for the block.
void CopyRowBlock(const RowBlock& block);
// Every row but its pixels equal to `key`, which leave the target's pixel
// as it was; the pixel size and the loop path are chosen once per block.
void CopyKeyedRowBlock(const RowBlock& block, uint32_t key);

// Bytes [position, position + length) of a run of pixels from `source`,
// leaving the target's pixels whose source pixel equals `key`; a pixel cut
// by the piece's ends is decided on the whole source pixel. The way of a
// piece cut at a bank boundary.
void CopyKeyedPiece(uint8_t* to, const uint8_t* source, uint32_t position, uint32_t length, uint32_t key);

// `count` shades from c on, the low byte of c >> 16 each.
void StoreShades(uint8_t* to, uint32_t count, int32_t c, int32_t slope);

// Textured runs, inline so that the engine's span set-up leads straight
// to the loop of its pixel size and key state.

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
inline TexelSource<Pixel> SourceOf(const Texture& texture) {
  constexpr auto Widest = static_cast<uint32_t>(Pixel(~Pixel{0}));
  const bool keyed = Screen.ColorKey >= 0 && static_cast<uint32_t>(Screen.ColorKey) <= Widest;
  return {texture.Pixels.data(), texture.Pixels.size(), texture.Width, texture.Height, keyed,
          static_cast<Pixel>(keyed ? Screen.ColorKey : 0)};
}

template <typename Pixel, bool Keyed>
inline void StorePixelUnlessKey(uint8_t* to, const TexelSource<Pixel>& source, std::size_t index) {
  Pixel texel;
  std::memcpy(&texel, source.Pixels + index * sizeof(Pixel), sizeof(Pixel));
  if (!Keyed || texel != source.Key) std::memcpy(to, &texel, sizeof(Pixel));
}

// Every texel checked against the texture and the buffer's end.
template <typename Pixel, bool Keyed>
[[gnu::noinline]] inline void StoreCheckedTexels(uint8_t* to, uint32_t count, const TexelSource<Pixel> source, TexelWalk walk) {
  for (uint32_t i = 0; i < count; ++i, to += sizeof(Pixel)) {
    const auto column = static_cast<uint16_t>(walk.S >> 16);
    const auto row = static_cast<uint16_t>(walk.T >> 16);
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
[[gnu::noinline]] inline void StoreInsideTexels(uint8_t* to, uint32_t count, const TexelSource<Pixel> source, TexelWalk walk) {
  const std::size_t width = source.Width;
#pragma GCC unroll 4
  for (uint32_t i = 0; i < count; ++i, to += sizeof(Pixel)) {
    const std::size_t index =
        std::size_t{static_cast<uint32_t>(walk.T) >> 16} * width + (static_cast<uint32_t>(walk.S) >> 16);
    walk.S = WrapAdd(walk.S, walk.Ds);
    walk.T = WrapAdd(walk.T, walk.Dt);
    StorePixelUnlessKey<Pixel, Keyed>(to, source, index);
  }
}

template <typename Pixel, bool Keyed>
inline void StoreTexelsKeyed(uint8_t* to, uint32_t count, const TexelSource<Pixel>& source, const TexelWalk& walk,
                      bool unchecked) {
  if (unchecked) {
    StoreInsideTexels<Pixel, Keyed>(to, count, source, walk);
  } else {
    StoreCheckedTexels<Pixel, Keyed>(to, count, source, walk);
  }
}

template <typename Pixel>
inline void StoreTexelsOfSize(uint8_t* to, uint32_t count, const Texture& texture, const TexelWalk& walk, bool unchecked) {
  const auto source = SourceOf<Pixel>(texture);
  if (source.Keyed) {
    StoreTexelsKeyed<Pixel, true>(to, count, source, walk, unchecked);
  } else {
    StoreTexelsKeyed<Pixel, false>(to, count, source, walk, unchecked);
  }
}

// `count` pixels of a textured run into `to`; `unchecked` when every texel
// of the walk lies inside the texture and the buffer. False for a pixel size
// without a loop of its own (nothing stored then).
inline bool StoreTexels(uint8_t* to, uint32_t count, const Texture& texture, const TexelWalk& walk, bool unchecked) {
  switch (Screen.BytesPerPixel) {
    case 1: StoreTexelsOfSize<uint8_t>(to, count, texture, walk, unchecked); return true;
    case 2: StoreTexelsOfSize<uint16_t>(to, count, texture, walk, unchecked); return true;
    case 4: StoreTexelsOfSize<uint32_t>(to, count, texture, walk, unchecked); return true;
    default: return false;
  }
}



// A glyph row's pattern repeats every this many columns.
inline constexpr uint32_t PeriodColumns = 16;

// Whether column `column` of a glyph row's period is set.
inline bool PeriodBit(uint16_t period, uint32_t column) { return ((period >> (15u - column % 16u)) & 1u) != 0; }

// The colour column `column` of a row takes, drawn or not.
inline const GlyphColour& ColourOf(const GlyphRow& row, uint32_t column) {
  return PeriodBit(row.Period, column) ? row.Foreground : row.Background;
}

// Columns [begin, begin + count) of a row, count at most 16, as the high
// bits of a word: column begin in bit 15.
inline uint16_t PeriodWindow(uint16_t period, uint32_t begin, uint32_t count) {
  const uint32_t twoPeriods = uint32_t{period} << 16 | period;
  const uint32_t columns = (twoPeriods << (begin % 16u)) >> 16;
  return static_cast<uint16_t>(columns & (0xFFFFu << (16u - count)));
}

// Columns [begin, end) of a glyph row stored from `to`, which holds column
// `begin`; every column lies in the view.
void StoreGlyphColumns(uint8_t* to, const GlyphRow& row, uint32_t begin, uint32_t end);
// Eight-column glyph rows as 64-bit words: each word holds 8 / sizeof(Pixel)
// pixels, and masks[bits] has all ones in the pixels whose glyph bit is
// set, the word's first pixel taking the highest of its bits.
template <typename Pixel>
constexpr uint32_t PixelsPerWord = 8 / sizeof(Pixel);

template <typename Pixel>
constexpr std::array<uint64_t, 1u << PixelsPerWord<Pixel>> WordMasks() {
  constexpr uint32_t Pixels = PixelsPerWord<Pixel>;
  std::array<uint64_t, 1u << Pixels> masks{};
  for (uint32_t bits = 0; bits < masks.size(); ++bits)
    for (uint32_t pixel = 0; pixel < Pixels; ++pixel)
      if (((bits >> (Pixels - 1 - pixel)) & 1u) != 0)
        masks[bits] |= uint64_t{Pixel(~Pixel{0})} << (pixel * 8 * sizeof(Pixel));
  return masks;
}

// The pixel in every pixel of a word: one multiply by 0101..01h in units of
// the pixel.
template <typename Pixel>
inline uint64_t RepeatInWord(Pixel value) {
  return uint64_t{value} * (~uint64_t{0} / Pixel(~Pixel{0}));
}

// The colours of a cell's eight-column rows as words, made once per cell;
// a transparent colour keeps what is there.
struct EightColumnColours {
  uint64_t Foreground = 0;
  uint64_t Background = 0;
  uint64_t ForegroundKept = 0;  // all ones: the foreground is drawn
  uint64_t BackgroundKept = 0;
};

template <typename Pixel>
inline EightColumnColours WordColours(const GlyphColour& foreground, const GlyphColour& background) {
  return {RepeatInWord(static_cast<Pixel>(foreground.Packed)), RepeatInWord(static_cast<Pixel>(background.Packed)),
          foreground.Drawn ? ~uint64_t{0} : 0, background.Drawn ? ~uint64_t{0} : 0};
}

// Four 32-bit pixels a vector: each lane tests its own glyph bit, where
// words of two pixels would need four table masks.
using GlyphLanes = uint32_t __attribute__((vector_size(16)));

template <bool Opaque>
inline void StoreEightWidePixels(uint8_t* to, uint8_t glyphRow, const EightColumnColours& colours) {
  constexpr GlyphLanes ColumnBits[2] = {{0x80, 0x40, 0x20, 0x10}, {0x08, 0x04, 0x02, 0x01}};
  const GlyphLanes bits = GlyphLanes{} + uint32_t{glyphRow};
  const GlyphLanes foreground = GlyphLanes{} + static_cast<uint32_t>(colours.Foreground);
  const GlyphLanes background = GlyphLanes{} + static_cast<uint32_t>(colours.Background);
  for (uint32_t half = 0; half < 2; ++half, to += sizeof(GlyphLanes)) {
    const auto set = reinterpret_cast<GlyphLanes>((bits & ColumnBits[half]) != 0);
    GlyphLanes value = (foreground & set) | (background & ~set);
    if constexpr (!Opaque) {
      const GlyphLanes drawn = (set & static_cast<uint32_t>(colours.ForegroundKept)) |
                               (~set & static_cast<uint32_t>(colours.BackgroundKept));
      GlyphLanes old;
      std::memcpy(&old, to, sizeof old);
      value = (value & drawn) | (old & ~drawn);
    }
    std::memcpy(to, &value, sizeof value);
  }
}

// The eight columns of a glyph row whose row byte is `glyphRow`, from `to`.
// With both colours drawn (Opaque) every pixel is stored and the target is
// not read.
template <typename Pixel, bool Opaque>
inline void StoreEightColumns(uint8_t* to, uint8_t glyphRow, const EightColumnColours& colours) {
  if constexpr (sizeof(Pixel) == 4) {
    StoreEightWidePixels<Opaque>(to, glyphRow, colours);
    return;
  }
  static constexpr auto Masks = WordMasks<Pixel>();
  constexpr uint32_t Pixels = PixelsPerWord<Pixel>;
  for (uint32_t word = 0; word < sizeof(Pixel); ++word, to += 8) {
    const uint64_t set = Masks[(glyphRow >> (8 - Pixels * (word + 1))) & ((1u << Pixels) - 1)];
    uint64_t value = (colours.Foreground & set) | (colours.Background & ~set);
    if constexpr (!Opaque) {
      const uint64_t drawn = (set & colours.ForegroundKept) | (~set & colours.BackgroundKept);
      uint64_t old;
      std::memcpy(&old, to, 8);
      value = (value & drawn) | (old & ~drawn);
    }
    std::memcpy(to, &value, 8);
  }
}
