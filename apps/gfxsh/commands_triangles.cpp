// gfxsh commands of triangles, their spans, and rotated and scaled sprites.
#include "apps/gfxsh/commands.h"
#include "gfx/rotated_sprites.h"
#include "video/triangles.h"

namespace gfxsh {

namespace {

// The byte-span form of the library's procedure (the other takes any array).
constexpr void (*TexturedTriangleBytes)(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t,
                                        int16_t, int16_t, int16_t, int16_t, int16_t, int16_t,
                                        std::span<const uint8_t>) = TexturedTriangle;

// The shell's reals are doubles; the procedures work in single precision,
// so the scale is rounded to float exactly once, here.
void PutRotatedSpriteReal(int16_t xc, int16_t yc, int16_t angle, double scale,
                          std::span<const uint8_t> sprite) {
  // The wrapper takes a double because ArgTraits has no float entry. Call::Real also accepts an
  // integer, so a scale written as 2 arrives here as 2.0.
  PutRotatedSprite(xc, yc, angle, static_cast<float>(scale), sprite);
}

// Same bridge as PutRotatedSpriteReal. The sprite span is passed by value, so it counts as an
// input and is not reported back as in-out.
void RotateSpriteInBoxReal(int16_t x, int16_t y, int16_t angle, double scale,
                           std::span<const uint8_t> sprite) {
  RotateSpriteInBox(x, y, angle, static_cast<float>(scale), sprite);
}

}  // namespace

// The last two entries register the local double wrappers under the library's own names, so a user
// types PutRotatedSprite and not the wrapper's name.
const std::vector<Command>& TriangleCommands() {
  // Texture coordinates come in two layouts. The triangles take them in pairs, s1, t1, s2, t2,
  // while DrawTexturedHLine takes both s values and then both t values: sa, sb, ta, tb. Names are
  // matched by position alone, so each list must follow its own procedure. The texture and sprite
  // buffers have no size function and therefore use the whole-segment default.
  static const std::vector<Command> commands = {
      Procedure<FillTriangle>("FillTriangle", {"x1", "y1", "x2", "y2", "x3", "y3", "colour"}, "A triangle in one colour."),
      Procedure<FillGouraudTriangle>("FillGouraudTriangle",
                                     {"x1", "y1", "x2", "y2", "x3", "y3", "c1", "c2", "c3"}, "A triangle whose palette index goes between its corners' (8 bits)."),
      Procedure<FillTexturedTriangle>("FillTexturedTriangle",
                                      {"x1", "y1", "x2", "y2", "x3", "y3", "s1", "t1", "s2", "t2",
                                       "s3", "t3", "texture"}, "A triangle textured from a sprite, texel (s, t) at each corner."),
      Procedure<DrawGradientHLine>("DrawGradientHLine", {"y", "xa", "xb", "ca", "cb"}, "Span of row y with the palette index going from ca to cb."),
      Procedure<DrawTexturedHLine>("DrawTexturedHLine",
                                   {"y", "xa", "xb", "sa", "sb", "ta", "tb", "texture"}, "Span of row y sampling texels from (sa, ta) to (sb, tb)."),
      Procedure<TexturedTriangleBytes>("TexturedTriangle",
                                       {"x1", "y1", "x2", "y2", "x3", "y3", "U1", "V1", "U2",
                                        "V2", "U3", "V3", "sprite"}, "A triangle with a sprite as its texture, texture point (Ui, Vi) at corner i."),
      Procedure<PutRotatedSpriteReal>("PutRotatedSprite",
                                      {"xc", "yc", "angle", "scale", "sprite"}, "The sprite turned by angle and scaled about (xc, yc)."),
      Procedure<RotateSpriteInBoxReal>("RotateSpriteInBox", {"x", "y", "angle", "scale", "sprite"}, "The sprite turned and scaled inside its own box at (x, y)."),
  };
  // Hands out a reference to the one table, which is const and stays in place, so a caller may
  // keep pointers to its entries.
  return commands;
}

}  // namespace gfxsh
