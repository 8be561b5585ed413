// Rotated and scaled sprites: a SpriteBuffer drawn as two texture-mapped
// triangles. Angles are degrees, positive turning the picture
// counter-clockwise on the screen; the scale is single precision, 1 = as is.
// Clipping and the colour key are those of FillTexturedTriangle.
#pragma once
#include <cstdint>
#include <span>

#include "gfx/library_procs.h"

// FillTexturedTriangle with the sprite as the texture: screen vertex i takes
// texture point (Ui, Vi).
void TexturedTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                      int16_t u1, int16_t v1, int16_t u2, int16_t v2, int16_t u3, int16_t v3,
                      std::span<const uint8_t> sprite);
template <SpriteStorage Buffer>
void TexturedTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                      int16_t u1, int16_t v1, int16_t u2, int16_t v2, int16_t u3, int16_t v3,
                      const Buffer& sprite) {
  TexturedTriangle(x1, y1, x2, y2, x3, y3, u1, v1, u2, v2, u3, v3, StorageBytes(sprite));
}

// The sprite's outline turned by `angle` and scaled about (xc, yc), with the
// whole picture mapped onto it. Scale 0 collapses it to the centre; a
// negative scale adds a half turn.
void PutRotatedSprite(int16_t xc, int16_t yc, int16_t angle, float scale,
                      std::span<const uint8_t> sprite);
template <SpriteStorage Buffer>
void PutRotatedSprite(int16_t xc, int16_t yc, int16_t angle, float scale, const Buffer& sprite) {
  PutRotatedSprite(xc, yc, angle, scale, StorageBytes(sprite));
}

// The picture turned and scaled inside the sprite's own box at (x, y); what
// falls outside the box is cut off. Scales up to 0.008 draw nothing.
void RotateSpriteInBox(int16_t x, int16_t y, int16_t angle, float scale,
                       std::span<const uint8_t> sprite);
template <SpriteStorage Buffer>
void RotateSpriteInBox(int16_t x, int16_t y, int16_t angle, float scale, const Buffer& sprite) {
  RotateSpriteInBox(x, y, angle, scale, StorageBytes(sprite));
}
