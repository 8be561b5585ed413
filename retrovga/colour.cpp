/*
 * Turns 8-bit red, green and blue into the value drawn at the current pixel depth. Rgb takes 15-
 * and 16-bit components from tables built at compile time, packs 32-bit ones directly, and
 * otherwise searches the DAC's colours through a PaletteLookup. The lookup works cell by cell:
 * Nearest finds the cell of a colour, has MakeCell list the candidates on the first visit, and
 * compares only those.
 */
#include "retrovga/colour.h"

#include <algorithm>

#include "imagefiles/dac.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"

namespace rv {

namespace {

// Components widened as the display shows them.
constexpr int Expand5(int c) { return (c << 3) | (c >> 2); }
// The top bits are repeated below, so the ends of the range meet exactly: 63 becomes 252 | 3 =
// 255, and 0 stays 0.
constexpr int Expand6(int c) { return (c << 2) | (c >> 4); }

constexpr int Gap(int a, int b) { return a > b ? a - b : b - a; }

// The stored component whose widened value is nearest to each 8-bit one;
// the lower on a tie.
template <int Bits>
constexpr std::array<uint8_t, 256> NearestComponents() {
  std::array<uint8_t, 256> nearest{};
  for (int c = 0; c < 256; ++c) {
    int best = 0;
    for (int v = 1; v < (1 << Bits); ++v) {
      const int widened = Bits == 5 ? Expand5(v) : Expand6(v);
      const int bestWidened = Bits == 5 ? Expand5(best) : Expand6(best);
      // With 5 bits, c = 4 lies 4 from both 0 and 8, so 0 stays; c = 5 moves on to 1.
      if (Gap(widened, c) < Gap(bestWidened, c)) best = v;
    }
    nearest[size_t(c)] = static_cast<uint8_t>(best);
  }
  return nearest;
}

constexpr std::array<uint8_t, 256> Nearest5 = NearestComponents<5>();
constexpr std::array<uint8_t, 256> Nearest6 = NearestComponents<6>();

int32_t Components(int red, int green, int blue) { return red << 16 | green << 8 | blue; }

int SquaredDistance(const uint8_t* entry, int red, int green, int blue) {
  const int dr = entry[0] - red, dg = entry[1] - green, db = entry[2] - blue;
  return dr * dr + dg * dg + db * db;
}

// The nearest and farthest squared distance from `c` to [low, low + 7].
int NearestAlong(int c, int low) { return c < low ? low - c : c > low + 7 ? c - low - 7 : 0; }
int FarthestAlong(int c, int low) { return std::max(c - low, low + 7 - c); }

}  // namespace

PaletteLookup::PaletteLookup(const std::array<uint8_t, 768>& entries) : entries_(entries) {}

uint32_t PaletteLookup::MakeCell(uint32_t cell) {
  const int low[3] = {int(cell >> 10) * 8, int((cell >> 5) & 31) * 8, int(cell & 31) * 8};
  std::array<int, 256> nearest{};
  int bound = 0x7FFFFFFF;  // the least of the farthest distances: no colour of the cell is farther from its nearest
  for (size_t i = 0; i < 256; ++i) {
    int near = 0, far = 0;
    for (size_t k = 0; k < 3; ++k) {
      const int n = NearestAlong(entries_[3 * i + k], low[k]), f = FarthestAlong(entries_[3 * i + k], low[k]);
      near += n * n, far += f * f;
    }
    nearest[i] = near;
    bound = std::min(bound, far);
  }
  const auto start = static_cast<uint32_t>(lists_.size());
  // Room for the count, raised through its index below because push_back may move the storage.
  lists_.push_back(0);
  // The entry that set the bound passes this test itself, as its nearest distance cannot exceed
  // its farthest, so no list is empty and Nearest may read list[1] unasked. Equality is let
  // through so that ties still go to the lowest index.
  for (size_t i = 0; i < 256; ++i)
    if (nearest[i] <= bound) lists_.push_back(static_cast<uint16_t>(i)), ++lists_[start];
  cellStart_[cell] = start + 1;
  return start;
}

uint8_t PaletteLookup::Nearest(uint8_t red, uint8_t green, uint8_t blue) {
  // Five bits each: red 255, green 0, blue 8 gives 31 << 10 | 0 | 1 = 31745.
  const uint32_t cell = uint32_t{red} >> 3 << 10 | uint32_t{green} >> 3 << 5 | uint32_t{blue} >> 3;
  // MakeCell can move the storage of lists_, so the pointer into it is taken only afterwards.
  const uint32_t start = cellStart_[cell] != 0 ? cellStart_[cell] - 1 : MakeCell(cell);
  // Candidates in index order and a strict comparison: the lowest index among equals.
  const uint16_t* list = lists_.data() + start;
  auto best = static_cast<uint8_t>(list[1]);
  int bestDistance = SquaredDistance(&entries_[3 * size_t{best}], red, green, blue);
  for (uint32_t k = 2; k <= list[0]; ++k) {
    const int distance = SquaredDistance(&entries_[3 * size_t{list[k]}], red, green, blue);
    if (distance < bestDistance) best = static_cast<uint8_t>(list[k]), bestDistance = distance;
  }
  return best;
}

std::array<uint8_t, 768> DacColours() {
  std::array<uint8_t, 768> colours{};
  for (size_t i = 0; i < 256; ++i) {
    const DacColour entry = GetDacEntry(static_cast<uint8_t>(i));
    colours[3 * i] = static_cast<uint8_t>(Expand6(entry.Red));
    colours[3 * i + 1] = static_cast<uint8_t>(Expand6(entry.Green));
    colours[3 * i + 2] = static_cast<uint8_t>(Expand6(entry.Blue));
  }
  return colours;
}

int32_t Rgb(uint8_t red, uint8_t green, uint8_t blue) {
  switch (Screen.BitsPerPixel) {
    case 15: return Components(Nearest5[red], Nearest5[green], Nearest5[blue]);
    case 16: return Components(Nearest5[red], Nearest6[green], Nearest5[blue]);
    case 32: return Components(red, green, blue);
    // The DAC is read afresh, so the answer follows palette changes.
    default: return PaletteLookup(DacColours()).Nearest(red, green, blue);
  }
}

int32_t KeyFor(int32_t colour) { return static_cast<int32_t>(PackColour(colour)); }

}  // namespace rv
