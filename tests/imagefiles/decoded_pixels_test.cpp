// Gathered pixels against the same pixels stored one by one: the same
// video memory and the same requests, in order, across bank boundaries,
// clipping, a column that wraps in 16 bits and a colour key.
#include <algorithm>

#include "gfx/mode_select.h"
#include "imagefiles/decoded_pixels.h"
#include "machine/devices.h"
#include "tests/support/machine_test.h"
#include "tests/support/request_log.h"
#include "video/framebuffer.h"
#include "video/shapes.h"

namespace rvtest {
namespace {

enum class Kind { Pixel, Point, Pixels };

// PutPixel, PlotPoint of the packed colour, or Count pixels from X of the
// colours Colour, Colour + 5, ... (AddPixels against PutPixel each).
struct Put {
  Kind What;
  int16_t X, Y;
  int32_t Colour;
  int16_t Count = 1;
};

uint16_t BatchColour(const Put& p, int i) { return uint16_t(p.Colour + 5 * i); }

struct Case {
  const char* What;
  int16_t Depth;
  uint16_t PageOffsetX;
  int32_t ColorKey;
  std::vector<Put> Puts;
};

// A row of pixels from x0 to x1, each of its own colour.
std::vector<Put> Row(int16_t y, int16_t x0, int16_t x1, Kind what = Kind::Pixel, int32_t step = 0x10203) {
  std::vector<Put> puts;
  for (int32_t x = x0; x <= x1; ++x) puts.push_back({what, int16_t(x), y, step * x + 7});
  return puts;
}

std::vector<Put> Batch(int16_t y, int16_t x0, int16_t count, int32_t colour = 3) {
  return {{Kind::Pixels, x0, y, colour, count}};
}

std::vector<Put> Joined(std::initializer_list<std::vector<Put>> parts) {
  std::vector<Put> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Outcome {
  std::vector<uint8_t> Memory;
  std::vector<machine::LoggedRequest> Requests;
};

template <typename Store>
Outcome Draw(const Case& c, Store store) {
  BootFresh();
  int16_t depth = c.Depth;
  SetGraphicsMode(640, 480, depth);
  EXPECT_EQ(depth, c.Depth);
  ClearScreen(0);
  SelectBank(0);
  Screen.PageOffsetX = c.PageOffsetX;
  Screen.ColorKey = c.ColorKey;
  StartRequestLog();
  store();
  const auto memory = machine::VideoMemory();
  return {{memory.begin(), memory.end()}, machine::RequestLog()};
}

bool SameRequests(const std::vector<machine::LoggedRequest>& a, const std::vector<machine::LoggedRequest>& b) {
  return std::ranges::equal(a, b, [](const auto& x, const auto& y) { return x.What == y.What && x.A == y.A && x.B == y.B; });
}

TEST(DecodedPixelsTest, StoresWhatSinglePixelsStore) {
  const Case cases[] = {
      // Row 102 of 640 bytes crosses the first bank boundary at x = 256.
      {"8-bit row across a bank, clipped both sides", 8, 0, -1, Row(102, -5, 645)},
      // Row 25 of 2560 bytes crosses at x = 384.
      {"32-bit row across a bank", 32, 0, -1, Row(25, 0, 639)},
      {"columns wrapping in 16 bits", 32, 16380, -1, Row(0, 0, 9)},
      {"a colour key does not apply", 8, 0, 7, Row(3, 0, 20)},
      {"15-bit pixels and points", 15, 0, -1, Joined({Row(200, 10, 20), Row(200, 21, 30, Kind::Point)})},
      {"16-bit palette indices and beyond", 16, 0, -1, Row(7, -7, 300, Kind::Pixel, 1)},
      {"batches clipped both sides, across a bank", 8, 0, -1, Joined({Batch(102, -5, 651, 200), Batch(479, 600, 50)})},
      {"batches on wrapping columns, after single pixels", 32, 16378, -1,
       Joined({Row(1, 0, 1), Batch(1, 2, 8, 4000), Batch(1, 10, 3), Batch(-1, 0, 4), Batch(480, 0, 4)})},
      {"gaps, row changes, going back", 8, 0, -1,
       Joined({Row(5, 0, 3), Row(5, 6, 8), Row(6, 9, 12, Kind::Point), Row(5, 13, 14), Row(5, 2, 4), Row(479, 630, 650),
               Row(480, 0, 3), Row(-1, 0, 3)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const Outcome single = Draw(c, [&] {
      for (const Put& p : c.Puts) {
        if (p.What == Kind::Point) PlotPoint(p.X, p.Y, PackPointColour(p.Colour));
        else if (p.What == Kind::Pixel) PutPixel(p.X, p.Y, p.Colour);
        else
          for (int i = 0; i < p.Count; ++i) PutPixel(int16_t(p.X + i), p.Y, BatchColour(p, i));
      }
    });
    const Outcome gathered = Draw(c, [&] {
      DecodedPixels run;
      for (const Put& p : c.Puts) {
        if (p.What == Kind::Point) {
          AddPoint(run, p.X, p.Y, PackPointColour(p.Colour));
        } else if (p.What == Kind::Pixel) {
          AddPixel(run, p.X, p.Y, p.Colour);
        } else {
          std::vector<uint16_t> colours;
          for (int i = 0; i < p.Count; ++i) colours.push_back(BatchColour(p, i));
          AddPixels(run, p.X, p.Y, colours);
        }
      }
      FlushPixels(run);
    });
    EXPECT_TRUE(gathered.Memory == single.Memory);
    EXPECT_TRUE(SameRequests(gathered.Requests, single.Requests));
    EXPECT_NE(single.Memory, std::vector<uint8_t>(single.Memory.size(), 0));
  }
}

}  // namespace
}  // namespace rvtest
