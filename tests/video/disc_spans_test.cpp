// A disc must come out as its four passes of spans drawn one by one: the
// same video memory and the same requests, in the same order, although the
// library leaves out the spans that the next one covers within a held bank.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "gfx/mode_select.h"
#include "machine/devices.h"
#include "machine/machine.h"
#include "tests/support/machine_test.h"
#include "tests/support/request_log.h"
#include "video/shapes.h"

namespace {

struct Drawn {
  std::vector<uint8_t> Memory;
  std::vector<std::tuple<int, uint32_t, uint32_t>> Requests;
};

// Boots, sets 640x480 in `depth`, runs `draw` with the log on.
template <typename Draw>
Drawn DrawnBy(int16_t depth, Draw draw) {
  rvtest::BootFresh();
  SetMode640x480(depth);
  rvtest::StartRequestLog();
  draw();
  Drawn result;
  const auto memory = machine::VideoMemory();
  result.Memory.assign(memory.begin(), memory.end());
  for (const auto& entry : machine::RequestLog())
    result.Requests.emplace_back(static_cast<int>(entry.What), entry.A, entry.B);
  return result;
}

// Every span of the midpoint passes, top cap, upper half, lower half,
// bottom cap, each through DrawHLine, with 16-bit coordinates.
void DiscSpanBySpan(int16_t x, int16_t y, int16_t radius, int32_t colour) {
  std::vector<std::pair<int, int>> pairs;
  int decision = 3 - 2 * radius;
  for (int i = 0, j = radius; i <= j;) {
    pairs.emplace_back(i, j);
    ++i;
    if (decision <= 0) {
      decision += 4 * i;
    } else {
      decision += 4 * (i - j) + 10;
      --j;
    }
  }
  auto span = [colour](int row, int a, int b) {
    DrawHLine(static_cast<int16_t>(row), static_cast<int16_t>(a), static_cast<int16_t>(b), colour);
  };
  for (auto [i, j] : pairs) span(y - j, x - i, x + i);
  for (auto [i, j] : pairs) span(y - i, x - j, x + j);
  for (auto [i, j] : pairs) span(y + i, x + j, x - j);
  for (auto [i, j] : pairs) span(y + j, x + i, x - i);
}

TEST(DiscSpans, DiscEqualsItsSpansDrawnOneByOne) {
  struct Case {
    int16_t Depth, X, Y, Radius;
  };
  const Case cases[] = {
      {8, 320, 204, 50},    // caps on both sides of a bank boundary
      {8, 100, 100, 90},    // clipped at the left and top
      {8, 508, 254, 50},    // the top cap widens across a bank boundary
      {8, 32760, 240, 40},  // right ends wrap to the far left: whole rows
      {8, -32760, 240, 40},
      {32, 320, 240, 50},  // a bank boundary every 25.6 rows
      {32, 600, 25, 60},
      {32, 384, 75, 50},
  };
  for (const Case& c : cases) {
    const Drawn disc = DrawnBy(c.Depth, [&] { FillCircle(c.X, c.Y, c.Radius, 0x5A3C21); });
    const Drawn spans = DrawnBy(c.Depth, [&] { DiscSpanBySpan(c.X, c.Y, c.Radius, 0x5A3C21); });
    SCOPED_TRACE(testing::Message() << c.Depth << "-bit disc at " << c.X << "," << c.Y << " r " << c.Radius);
    EXPECT_TRUE(disc.Memory == spans.Memory);
    EXPECT_EQ(disc.Requests, spans.Requests);
  }
}

}  // namespace
