// Flat, Gouraud-shaded and textured triangles of about 100 x 100 pixels.
#include <memory>

#include "bench/cases.h"
#include "bench/pictures.h"
#include "video/triangles.h"

namespace bench {

namespace {

// A right triangle with 100-pixel legs: about 5000 pixels, whose count
// differs a little between fill rules.
constexpr int X1 = 270, Y1 = 190, X2 = 369, Y2 = 190, X3 = 270, Y3 = 289;
// Each leg covers 100 pixels, ends included. A rule that draws the diagonal fills 100 + 99 + ... +
// 1 = 5050 pixels, and one that leaves it out 4950; both pass. New corners need new limits.
constexpr uint64_t MinPixels = 4900;
constexpr uint64_t MaxPixels = 5200;

constexpr uint32_t TextureSize = 64;

// Replaces the wide default range of a CaseSetup, under which a single changed pixel would pass.
CaseSetup WithTriangleRange(CaseSetup setup) {
  setup.MinChanged = MinPixels;
  setup.MaxChanged = MaxPixels;
  return setup;
}

// The colour is read once and captured by value, so both sides fill with the same one.
Case FlatCase(const Target& target) {
  return {target.Label("FillTriangle"), [target] {
            const uint32_t colour = target.Colour();
            CaseSetup setup;
            setup.Project = BootedProjectSide(target, [colour] {
              FillTriangle(X1, Y1, X2, Y2, X3, Y3, static_cast<int32_t>(colour));
            });
            setup.Peers.push_back(AllegroDrawing(target, [colour](allegro::Bitmap& b) {
              allegro::Triangle(b, X1, Y1, X2, Y2, X3, Y3, colour);
            }));
            return WithTriangleRange(setup);
          }};
}

Case GouraudCase() {
  const Target target = Screen640x480x8;
  return {target.Label("FillGouraudTriangle"), [target] {
            // Corner values for the shading. The values between them run from 16 to 100, and a
            // pixel that lands on the background value is not counted as changed.
            constexpr int16_t C1 = 16, C2 = 31, C3 = 100;
            CaseSetup setup;
            setup.Project = BootedProjectSide(target, [] { FillGouraudTriangle(X1, Y1, X2, Y2, X3, Y3, C1, C2, C3); });
            setup.Peers.push_back(AllegroDrawing(target, [](allegro::Bitmap& b) {
              // The two zeros are texture coordinates, which this shading does not use; the colour
              // comes last.
              allegro::GouraudTriangle(b, {X1, Y1, 0, 0, C1}, {X2, Y2, 0, 0, C2}, {X3, Y3, 0, 0, C3});
            }));
            return WithTriangleRange(setup);
          }};
}

// The whole 64x64 texture stretched over the triangle's legs.
Case TexturedCase(const Target& target) {
  return {target.Label("FillTexturedTriangle"), [target] {
            const Picture texture = PatternPicture(TextureSize, TextureSize, target.BytesPerPixel);
            // The last texel, 63, not the size: coordinates start at 0, so 64 would lie outside
            // the texture. Along a leg, 63 texels spread over 99 pixel steps, about 0.64 texel per
            // pixel.
            constexpr int16_t Far = TextureSize - 1;
            CaseSetup setup;
            auto sprite = std::make_shared<const std::vector<uint8_t>>(SpriteBufferOf(texture));
            setup.Project = BootedProjectSide(target, [sprite] {
              FillTexturedTriangle(X1, Y1, X2, Y2, X3, Y3, 0, 0, Far, 0, 0, Far, *sprite);
            });
            // The corners pair up as in the project's call: the second has u = 63 and the third v
            // = 63. Swapping them would mirror the texture on one side only, which the pixel count
            // cannot show.
            setup.Peers.push_back(AllegroDrawing(target, [bitmap = allegro::FromPicture(texture)](allegro::Bitmap& b) {
              allegro::TexturedTriangle(b, *bitmap, {X1, Y1, 0, 0, 0}, {X2, Y2, Far, 0, 0}, {X3, Y3, 0, Far, 0});
            }));
            return WithTriangleRange(setup);
          }};
}

}  // namespace

void AddTriangleCases(std::vector<Case>& cases) {
  for (const Target& target : {Screen640x480x8, Screen640x480x32}) cases.push_back(FlatCase(target));
  cases.push_back(GouraudCase());
  // Like the flat case this runs in both depths, while the Gouraud case is fixed to 8 bits.
  for (const Target& target : {Screen640x480x8, Screen640x480x32}) cases.push_back(TexturedCase(target));
}

}  // namespace bench
