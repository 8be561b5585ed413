// DrawText against the same glyphs plotted point by point: the same pixels
// and the same window moves, for cells inside one bank, across a bank
// boundary and at the edges, with either colour transparent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/mode_select.h"
#include "machine/devices.h"
#include "platform/realmode.h"
#include "tests/support/machine_test.h"
#include "tests/support/request_log.h"
#include "video/font.h"
#include "video/framebuffer.h"
#include "video/shapes.h"
#include "video/text.h"

namespace {

constexpr uint8_t FullBlock = 1;
constexpr uint8_t Pattern = 2;
constexpr uint8_t Blank = 3;

// A user font of 8x5 cells: a full block, a pattern with both colours on
// every row, and a blank glyph.
class CellFont {
 public:
  CellFont() : buffer_(4 + 256 * 5) {
    const std::span<uint8_t> bytes = buffer_.Bytes();
    std::fill(bytes.begin(), bytes.end(), uint8_t{0});
    bytes[0] = 8;
    bytes[2] = 5;
    std::fill_n(bytes.begin() + 4 + FullBlock * 5, 5, uint8_t{0xFF});
    const uint8_t pattern[5] = {0x81, 0x7E, 0xF0, 0x0F, 0xAA};
    std::copy(pattern, pattern + 5, bytes.begin() + 4 + Pattern * 5);
    SetUserFont(buffer_.Address().Offset, buffer_.Address().Segment);
  }

 private:
  platform::ConventionalBuffer buffer_;
};

void PointByPoint(int16_t x, int16_t y, const std::string& text, int32_t foreground, int32_t background) {
  const CurrentFont& font = Screen.CurrentFont;
  for (size_t cell = 0; cell < text.size(); ++cell) {
    const auto code = static_cast<uint8_t>(text[cell]);
    for (uint16_t row = 0; row < font.FontHeight; ++row) {
      uint8_t glyph = 0;
      const auto offset = static_cast<uint16_t>(font.Table.Offset + code * font.FontHeight + row);
      platform::ReadReal({font.Table.Segment, offset}, std::span(&glyph, 1));
      for (uint16_t column = 0; column < font.FontWidth; ++column) {
        const bool set = column % 16 < 8 && ((glyph >> (7 - column % 16)) & 1) != 0;
        const int32_t colour = set ? foreground : background;
        if (colour < 0) continue;
        PlotPoint(static_cast<int16_t>(x + cell * font.FontWidth + column), static_cast<int16_t>(y + row),
                  PackPointColour(colour));
      }
    }
  }
}

struct Drawn {
  std::vector<uint8_t> Memory;
  std::vector<uint32_t> WindowMoves;
};

// Draws from a screen of `paper` with the window at bank 0.
template <typename Draw>
Drawn DrawOnPaper(uint8_t paper, Draw draw) {
  const std::span<uint8_t> memory = machine::VideoMemory();
  std::fill(memory.begin(), memory.begin() + 0x200000, paper);
  SetVesaBank(0);
  rvtest::StartRequestLog();
  draw();
  Drawn drawn{{memory.begin(), memory.begin() + 0x200000}, {}};
  for (const auto& move : rvtest::LoggedOf(machine::Request::VbeSetWindow)) drawn.WindowMoves.push_back(move.B);
  return drawn;
}

class TextCells : public rvtest::MachineTest {};

TEST_F(TextCells, MatchPointByPointInPixelsAndWindowMoves) {
  struct Place {
    int16_t Depth;
    int16_t X;
    int16_t Y;
  };
  // 640x480x8: the bank boundary cuts row 102 at column 256. 640x480x32:
  // row 25 at column 384. The screen's right and bottom edges clip cells.
  const Place places[] = {{8, 248, 98}, {8, 250, 100}, {8, 0, 0}, {8, 630, 476}, {8, -4, -2}, {8, 636, 200},
                          {32, 376, 21}, {32, 380, 24}, {32, 634, 477}};
  const std::string text = {char(FullBlock), char(Pattern), char(Blank), char(Pattern), char(FullBlock)};
  struct Colours {
    int32_t Foreground;
    int32_t Background;
  };
  const Colours colours[] = {{0x3C, 0x15}, {0x3C, -1}, {-1, 0x15}};
  for (const Place& place : places) {
    int16_t depth = place.Depth;
    SetGraphicsMode(640, 480, depth);
    ASSERT_EQ(depth, place.Depth);
    const CellFont font;
    for (const Colours& colour : colours) {
      SCOPED_TRACE(testing::Message() << place.Depth << "-bit at " << place.X << "," << place.Y << " colours "
                                      << colour.Foreground << "/" << colour.Background);
      const Drawn cells = DrawOnPaper(0x5A, [&] { DrawText(place.X, place.Y, text, colour.Foreground, colour.Background); });
      const Drawn points =
          DrawOnPaper(0x5A, [&] { PointByPoint(place.X, place.Y, text, colour.Foreground, colour.Background); });
      EXPECT_TRUE(cells.Memory == points.Memory);
      EXPECT_EQ(cells.WindowMoves, points.WindowMoves);
    }
  }
}

}  // namespace
