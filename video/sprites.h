// Sprites and pixel rows: rectangles and single lines of pixels moved between
// the drawing target and caller memory, with the colour key.
//
// SpriteBuffer layout (little-endian words):
//   0  width - 1
//   2  height - 1
//   4  width x height stored pixels, row after row, no padding
// Buffers and rows come with their size. One that is too small for what the
// call needs is left alone (GetSprite, GetRow) or draws nothing (PutSprite,
// PutRow): no byte outside it is ever read or written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t SpriteHeaderBytes = 4;

// Bytes a SpriteBuffer of width x height pixels needs in the current format.
size_t SpriteBufferBytes(uint32_t width, uint32_t height);

// ColorKey = colour; negative: no key. Compared with the stored pixel form.
void SetTransparentColor(int32_t colour);

// Captures the rectangle with corners (x1, y1), (x2, y2), in any order.
void GetSprite(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> buffer);
// Draws a SpriteBuffer with its top-left pixel at (x, y).
void PutSprite(int16_t x, int16_t y, std::span<const uint8_t> buffer);

// Row element k belongs to x = min(xa, xb) + k.
void PutRow(int16_t y, int16_t xa, int16_t xb, std::span<const uint8_t> row);
void GetRow(int16_t y, int16_t xa, int16_t xb, std::span<uint8_t> row);
