// The spans' in-place loops (shades sixteen at a time, texels read without
// checks where s and t provably stay inside) against a pixel-by-pixel model
// of the span, over random spans that cross bank boundaries, run partly or
// wholly outside the texture, wrap, meet a colour key or a short buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gfx/mode_select.h"
#include "machine/devices.h"
#include "tests/support/machine_test.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"
#include "video/sprites.h"
#include "video/triangles.h"

namespace {

int32_t Slope(int16_t from, int16_t to, int16_t steps) {
  if (steps == 0) return 0;
  const int64_t rise = int64_t{static_cast<int16_t>(to - from)} * 65536;
  return static_cast<int32_t>(static_cast<uint32_t>(rise / steps));
}

uint32_t Add(uint32_t a, int32_t b) { return a + static_cast<uint32_t>(b); }

// Page 0 of a 640-wide mode on the default adapter is linear in video memory.
uint8_t* PixelBytes(int x, int y) {
  return machine::VideoMemory().data() + uint32_t(y) * Screen.BytesPerLine + (uint32_t(x) << Screen.PixelShift);
}

void ModelTexturedSpan(int16_t y, int16_t xa, int16_t xb, int16_t sa, int16_t sb, int16_t ta, int16_t tb,
                       const std::vector<uint8_t>& texture) {
  if (texture.size() < 4) return;
  const uint32_t tw = uint16_t(texture[0] | texture[1] << 8) + 1u, th = uint16_t(texture[2] | texture[3] << 8) + 1u;
  if (xa >= xb) std::swap(xa, xb), std::swap(sa, sb), std::swap(ta, tb);
  const auto steps = static_cast<int16_t>(xb - xa);
  uint32_t s = uint32_t(sa) << 16, t = uint32_t(ta) << 16;
  for (int x = xa; x <= xb; ++x, s = Add(s, Slope(sa, sb, steps)), t = Add(t, Slope(ta, tb, steps))) {
    if (x < 0 || x >= Screen.Width || y < 0 || y >= Screen.Height) continue;
    const uint16_t column = uint16_t(s >> 16), row = uint16_t(t >> 16);
    const std::size_t at = 4 + (std::size_t{row} * tw + column) * Screen.BytesPerPixel;
    if (column >= uint16_t(tw) || row >= uint16_t(th) || at + Screen.BytesPerPixel > texture.size()) continue;
    const uint32_t texel = LoadPixel(texture.data() + at);
    if (Screen.ColorKey >= 0 && uint32_t(Screen.ColorKey) == texel) continue;
    StorePixel(PixelBytes(x, y), texel);
  }
}

void ModelGradientSpan(int16_t y, int16_t xa, int16_t xb, int16_t ca, int16_t cb) {
  if (xa >= xb) std::swap(xa, xb), std::swap(ca, cb);
  const int32_t slope = Slope(ca, cb, static_cast<int16_t>(xb - xa));
  uint32_t c = uint32_t(ca) << 16;
  for (int x = xa; x <= xb; ++x, c = Add(c, slope))
    if (x >= 0 && x < Screen.Width && y >= 0 && y < Screen.Height) *PixelBytes(x, y) = uint8_t(c >> 16);
}

struct Random {
  std::mt19937 Engine{20240611};
  int16_t operator()(int lo, int hi) { return int16_t(std::uniform_int_distribution<int>(lo, hi)(Engine)); }
};

// A texture of random texels, a third of them the key, sometimes cut short.
std::vector<uint8_t> RandomTexture(Random& random, int32_t key) {
  const uint16_t w = uint16_t(random(1, 70)), h = uint16_t(random(1, 70));
  std::vector<uint8_t> texture(SpriteBufferBytes(w, h));
  texture[0] = uint8_t(w - 1), texture[1] = uint8_t((w - 1) >> 8);
  texture[2] = uint8_t(h - 1), texture[3] = uint8_t((h - 1) >> 8);
  for (std::size_t i = 4; i + Screen.BytesPerPixel <= texture.size(); i += Screen.BytesPerPixel)
    StorePixel(texture.data() + i, key >= 0 && random(0, 2) == 0 ? uint32_t(key) : uint32_t(random(0, 32767)) * 40503u);
  if (random(0, 9) == 0) texture.resize(std::size_t(random(0, int(texture.size()))));
  return texture;
}

// Rows near a bank boundary in each depth, so that spans cross it.
int16_t RowNearABank(Random& random) {
  const uint32_t bank = uint32_t(random(1, 3)) << 16;
  return int16_t(bank / Screen.BytesPerLine + uint32_t(random(-1, 1)));
}

int16_t Coordinate(Random& random, int size) {
  switch (random(0, 3)) {
    case 0: return random(0, size);
    case 1: return random(-size / 2 - 3, size + size / 2 + 3);
    case 2: return random(-20000, 20000);
    default: return random(0, size - 1);
  }
}

// Draws a span and models it from the same row bytes; true when both leave
// the row alike. The row keeps the drawn bytes for the next span.
template <typename Draw, typename Model>
bool SameAsModel(int16_t y, Draw draw, Model model) {
  const auto memory = machine::VideoMemory();
  uint8_t* row = memory.data() + uint32_t(y) * Screen.BytesPerLine;
  const std::vector<uint8_t> before(row, row + Screen.BytesPerLine);
  draw();
  const std::vector<uint8_t> drawn(row, row + Screen.BytesPerLine);
  std::copy(before.begin(), before.end(), row);
  model();
  return std::equal(drawn.begin(), drawn.end(), row);
}

TEST(TriangleSpanPaths, TexturedSpansMatchThePixelByPixelModel) {
  for (int16_t depth : {int16_t{8}, int16_t{16}, int16_t{32}}) {
    rvtest::BootFresh();
    SetMode640x480(depth);
    ASSERT_EQ(Screen.Width, 640);
    Random random;
    for (int i = 0; i < 3000; ++i) {
      Screen.ColorKey = random(0, 1) ? -1 : random(0, 255);
      const auto texture = RandomTexture(random, Screen.ColorKey);
      const int16_t y = RowNearABank(random), xa = random(-100, 740), xb = random(xa - 300, xa + 300);
      const int16_t sa = Coordinate(random, 70), sb = Coordinate(random, 70);
      const int16_t ta = Coordinate(random, 70), tb = Coordinate(random, 70);
      ASSERT_TRUE(SameAsModel(
          y, [&] { DrawTexturedHLine(y, xa, xb, sa, sb, ta, tb, texture); },
          [&] { ModelTexturedSpan(y, xa, xb, sa, sb, ta, tb, texture); }))
          << depth << "-bit span " << i << ": y " << y << " x " << xa << ".." << xb << " s " << sa << ".." << sb
          << " t " << ta << ".." << tb << " key " << Screen.ColorKey;
    }
  }
}

TEST(TriangleSpanPaths, ShadedSpansMatchThePixelByPixelModel) {
  rvtest::BootFresh();
  int16_t depth = 8;
  SetMode640x480(depth);
  Random random;
  for (int i = 0; i < 3000; ++i) {
    // Lengths around the sixteen-pixel runs, and long ones that cross banks.
    const int16_t y = RowNearABank(random), xa = random(-40, 680);
    const int16_t xb = random(0, 1) ? random(xa - 40, xa + 40) : random(-700, 1400);
    const int16_t ca = random(-400, 700), cb = random(-400, 700);
    ASSERT_TRUE(SameAsModel(
        y, [&] { DrawGradientHLine(y, xa, xb, ca, cb); }, [&] { ModelGradientSpan(y, xa, xb, ca, cb); }))
        << "span " << i << ": y " << y << " x " << xa << ".." << xb << " c " << ca << ".." << cb;
  }
}

}  // namespace
