#include "gfx/rotated_sprites.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <optional>

#include "video/triangles.h"

// The corners must come out the same on every host, so every step is one
// single-precision operation: no wider intermediate values, and no fused
// multiply-add, which would skip the rounding of the product. GCC contracts
// a * b + c on FMA-capable targets unless told not to.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in float");
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

// The two procedures were built with two different single-precision values
// of pi, one unit in the last place apart; the difference shows in the
// rounding of some corners, so both are kept.
constexpr float OutlinePi = std::bit_cast<float>(0x40490FDBu);   // 3.1415927
constexpr float TexturePi = std::bit_cast<float>(0x40490FDCu);   // 3.1415930
constexpr float SmallestScale = std::bit_cast<float>(0x3C03126Fu);  // 0.008
constexpr float HalfTurnDegrees = 180.0f;
constexpr float HalfSizeDivisor = 2.0f;

struct Point {
  float X;
  float Y;
};

// Top-left, top-right, bottom-right, bottom-left.
using Quad = std::array<Point, 4>;

struct SpriteExtent {
  int16_t MaxX;  // width - 1
  int16_t MaxY;  // height - 1
};

std::optional<SpriteExtent> ReadExtent(std::span<const uint8_t> sprite) {
  if (sprite.size() < 4) return std::nullopt;
  const auto word = [&](std::size_t at) {
    return static_cast<int16_t>(sprite[at] | (sprite[at + 1] << 8));
  };
  return SpriteExtent{word(0), word(2)};
}

// The sprite's corners relative to its centre.
Quad CentredCorners(SpriteExtent extent) {
  const float hx = static_cast<float>(extent.MaxX) / HalfSizeDivisor;
  const float hy = static_cast<float>(extent.MaxY) / HalfSizeDivisor;
  return {{{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}};
}

Quad Rotated(const Quad& corners, float degrees, float pi) {
  const float radians = degrees * pi / HalfTurnDegrees;
  const float cs = std::cos(radians);
  const float sn = std::sin(radians);
  Quad result{};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Point c = corners[i];
    result[i] = {c.X * cs - c.Y * sn, c.X * sn + c.Y * cs};
  }
  return result;
}

// Nearest integer with halves to the even neighbour (the default rounding
// mode). Far outside the 16-bit range it saturates, so a huge scale keeps
// the corner far away instead of wrapping it back onto the screen.
int16_t RoundToInt16(float value) {
  const float rounded = std::nearbyint(value);
  if (std::isnan(rounded)) return 0;
  return static_cast<int16_t>(std::clamp(rounded, -32768.0f, 32767.0f));
}

struct IntPoint {
  int16_t X;
  int16_t Y;
};

// Each corner scaled and moved to `origin`, then rounded.
std::array<IntPoint, 4> Placed(const Quad& corners, float factor, Point origin) {
  std::array<IntPoint, 4> result{};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    result[i] = {RoundToInt16(corners[i].X * factor + origin.X),
                 RoundToInt16(corners[i].Y * factor + origin.Y)};
  }
  return result;
}

// The quadrilateral screen[0..3] textured with texture[0..3], as the
// triangles 0-3-2 and 0-1-2.
void DrawQuad(const std::array<IntPoint, 4>& screen, const std::array<IntPoint, 4>& texture,
              std::span<const uint8_t> sprite) {
  for (const std::size_t middle : {std::size_t{3}, std::size_t{1}}) {
    TexturedTriangle(screen[0].X, screen[0].Y, screen[middle].X, screen[middle].Y, screen[2].X,
                     screen[2].Y, texture[0].X, texture[0].Y, texture[middle].X,
                     texture[middle].Y, texture[2].X, texture[2].Y, sprite);
  }
}

}  // namespace

void TexturedTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                      int16_t u1, int16_t v1, int16_t u2, int16_t v2, int16_t u3, int16_t v3,
                      std::span<const uint8_t> sprite) {
  FillTexturedTriangle(x1, y1, x2, y2, x3, y3, u1, v1, u2, v2, u3, v3, sprite);
}

void PutRotatedSprite(int16_t xc, int16_t yc, int16_t angle, float scale,
                      std::span<const uint8_t> sprite) {
  const auto extent = ReadExtent(sprite);
  if (!extent) return;
  // Negated: the outline turns against the rotation's mathematical sense,
  // which with y growing downwards is counter-clockwise on the screen.
  const Quad corners = Rotated(CentredCorners(*extent), -static_cast<float>(angle), OutlinePi);
  const auto screen = Placed(corners, scale, {static_cast<float>(xc), static_cast<float>(yc)});
  // The whole picture: texture points run to one past the last pixel.
  const auto w = static_cast<int16_t>(extent->MaxX + 1);
  const auto h = static_cast<int16_t>(extent->MaxY + 1);
  DrawQuad(screen, {{{0, 0}, {w, 0}, {w, h}, {0, h}}}, sprite);
}

void RotateSpriteInBox(int16_t x, int16_t y, int16_t angle, float scale,
                       std::span<const uint8_t> sprite) {
  // Written as "not greater" so that NaN draws nothing too.
  if (!(scale > SmallestScale)) return;
  const auto extent = ReadExtent(sprite);
  if (!extent) return;
  const float k = 1.0f / scale;
  const Point centre = {static_cast<float>(extent->MaxX) / HalfSizeDivisor,
                        static_cast<float>(extent->MaxY) / HalfSizeDivisor};
  // Not negated: turning the texture points one way turns the picture the
  // other way.
  const Quad corners = Rotated(CentredCorners(*extent), static_cast<float>(angle), TexturePi);
  const auto texture = Placed(corners, k, centre);
  const auto right = static_cast<int16_t>(x + extent->MaxX);
  const auto bottom = static_cast<int16_t>(y + extent->MaxY);
  DrawQuad({{{x, y}, {right, y}, {right, bottom}, {x, bottom}}}, texture, sprite);
}
