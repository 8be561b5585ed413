// Filled triangles by scan conversion: flat, Gouraud-shaded (8-bit modes)
// and texture-mapped, and the two spans they add to DrawHLine.
//
// All interpolation is 16.16 fixed point: slopes are the 16-bit difference
// shifted up 16 and divided (truncating) by the step count, once per edge or
// span; per pixel and per line there are only additions. Corners may lie
// anywhere in the 16-bit range; whatever falls outside the target or the clip
// rectangle is skipped.
#pragma once
#include <cstdint>
#include <span>

// One colour, stored with the mode's fill value like DrawHLine.
void FillTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                  int32_t colour);
// Palette index interpolated between the corners; one byte per pixel.
void FillGouraudTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                         int16_t c1, int16_t c2, int16_t c3);
// Texel (s, t) of a SpriteBuffer in the current pixel format at each corner.
// Texels outside the texture (or beyond the end of `texture`) leave the
// pixel unchanged; texels equal to a non-negative ColorKey are skipped.
void FillTexturedTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                          int16_t s1, int16_t t1, int16_t s2, int16_t t2, int16_t s3, int16_t t3,
                          std::span<const uint8_t> texture);

// Span of row y from xa to xb with the palette index going from ca to cb;
// for xa = xb the pixel gets cb. Addresses one byte per pixel.
void DrawGradientHLine(int16_t y, int16_t xa, int16_t xb, int16_t ca, int16_t cb);
// Span of row y from xa to xb sampling texels from (sa, ta) to (sb, tb).
void DrawTexturedHLine(int16_t y, int16_t xa, int16_t xb, int16_t sa, int16_t sb, int16_t ta,
                       int16_t tb, std::span<const uint8_t> texture);
