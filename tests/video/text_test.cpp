#include "video/text.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>
#include <map>
#include <string>
#include <string_view>

#include "gfx/mode_select.h"
#include "machine/devices.h"
#include "video/pixel_engine.h"
#include "platform/realmode.h"
#include "tests/support/machine_test.h"
#include "tests/video/drawing_support.h"
#include "video/font.h"
#include "video/shapes.h"

namespace {

using rvtest::StoredPixel;
using namespace std::string_view_literals;

constexpr int32_t Paper = 5;  // what the screen holds before the text
constexpr int32_t Ink = 15;
constexpr int32_t Back = 2;

// Three-row glyphs for the codes the tests draw; every other glyph is blank.
const std::map<uint8_t, std::array<uint8_t, 3>> Glyphs = {
    {'A', {0x81, 0xF0, 0x3C}},
    {'B', {0xFF, 0x01, 0xAA}},
};

// Glyph bit of cell column `column`: the row byte is rotated through a
// 16-bit pattern, so columns 8 to 15 are clear and the glyph returns at 16.
bool CellBit(uint8_t code, int row, int column) {
  const auto glyph = Glyphs.find(code);
  if (glyph == Glyphs.end()) return false;
  const int k = column % 16;
  // Testing k first keeps the shift from going negative. For 'A' row 0 (0x81) columns 0, 7 and 16
  // are set, and 8 to 15 are clear.
  return k < 8 && ((glyph->second[static_cast<size_t>(row)] >> (7 - k)) & 1) != 0;
}

// A user font in conventional memory: word width, word height, 256 glyphs.
class UserFont {
 public:
  explicit UserFont(uint16_t width) : buffer_(4 + 256 * 3) {
    const std::span<uint8_t> bytes = buffer_.Bytes();
    // Zeroing makes every glyph missing from Glyphs blank, as CellBit expects, and clears the high
    // byte of the height.
    std::fill(bytes.begin(), bytes.end(), uint8_t{0});
    bytes[0] = static_cast<uint8_t>(width);
    bytes[1] = static_cast<uint8_t>(width >> 8);
    bytes[2] = 3;
    // Each glyph takes three bytes after the four-byte header, so 'A' (65) starts at byte 199 and
    // 'B' at 202.
    for (const auto& [code, rows] : Glyphs)
      std::copy(rows.begin(), rows.end(), bytes.begin() + 4 + code * 3);
    SetUserFont(buffer_.Address().Offset, buffer_.Address().Segment);
  }

 private:
  // SetUserFont receives only an address, so the UserFont has to stay in scope while text is drawn
  // with it.
  platform::ConventionalBuffer buffer_;
};

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::BootFresh();
    int16_t depth = 8;
    SetMode320x200(depth);
    ClearScreen(Paper);
  }

  // Checks the cells of `text` at (x, 10), clipped to the screen, and that
  // the pixels around them keep the paper colour.
  static void ExpectCells(int x, std::string_view text, int width, int32_t fg, int32_t bg) {
    // Rows and columns run one pixel past the text on each side, so a stray store next to a cell
    // shows up as a missing Paper.
    for (int row = -1; row <= 3; ++row) {
      for (int column = -1; column <= width * static_cast<int>(text.size()); ++column) {
        const int sx = x + column;
        if (sx < 0 || sx >= 320) continue;
        int32_t expected = Paper;
        if (row >= 0 && row < 3 && column >= 0 && column < width * static_cast<int>(text.size())) {
          const auto code = static_cast<uint8_t>(text[static_cast<size_t>(column / width)]);
          const int32_t colour = CellBit(code, row, column % width) ? fg : bg;
          // A negative colour stores nothing, so Paper stays the expected value.
          if (colour >= 0) expected = colour;
        }
        EXPECT_EQ(StoredPixel(sx, 10 + row), static_cast<uint32_t>(expected))
            << "text \"" << text << "\" width " << width << " at column " << column << " row " << row;
      }
    }
  }
};

TEST_F(TextTest, OpaqueCellsWriteEveryPixelAndWideCellsShowBackground) {
  // Width 10 adds two background columns; width 18 also reaches columns 16 and 17, where the
  // glyph's first two bits return.
  for (const uint16_t width : {8, 10, 18}) {
    UserFont font(width);
    ClearScreen(Paper);
    DrawText(20, 10, "AB"sv, Ink, Back);
    ExpectCells(20, "AB", width, Ink, Back);
  }
}

TEST_F(TextTest, NegativeColoursAreTransparent) {
  UserFont font(8);
  DrawText(20, 10, "AB"sv, Ink, -1);
  ExpectCells(20, "AB", 8, Ink, -1);
  ClearScreen(Paper);
  DrawText(20, 10, "AB"sv, -1, Back);
  ExpectCells(20, "AB", 8, -1, Back);
}

TEST_F(TextTest, TextIsClippedAtEveryEdgeWithoutWrapping) {
  UserFont font(8);
  DrawText(-4, 10, "AB"sv, Ink, Back);
  ExpectCells(-4, "AB", 8, Ink, Back);  // only columns 4..7 of 'A' show
  EXPECT_EQ(StoredPixel(316, 10), static_cast<uint32_t>(Paper)) << "no wrap to the right edge";

  ClearScreen(Paper);
  DrawText(316, 10, "AB"sv, Ink, Back);
  ExpectCells(316, "AB", 8, Ink, Back);
  EXPECT_EQ(StoredPixel(0, 11), static_cast<uint32_t>(Paper)) << "no wrap to the next row";

  ClearScreen(Paper);
  DrawText(0, 198, "A"sv, Ink, Back);
  EXPECT_EQ(StoredPixel(0, 198), static_cast<uint32_t>(Ink));
  EXPECT_EQ(StoredPixel(0, 199), static_cast<uint32_t>(Ink));
  EXPECT_EQ(StoredPixel(0, 0), static_cast<uint32_t>(Paper)) << "row 200 wraps nowhere";
}

TEST_F(TextTest, StringEndsAtTheFirstZeroOrTheEndOfTheView) {
  UserFont font(8);
  // The sv suffix keeps all three characters; a plain literal converted to a view would already
  // end at the zero.
  DrawText(20, 10, "A\0B"sv, Ink, Back);
  ExpectCells(20, "A", 8, Ink, Back);

  ClearScreen(Paper);
  const std::string longer = "AB";
  // The byte after the view is 'B', not zero, so only the view's length can stop the drawing.
  DrawText(20, 10, std::string_view(longer).substr(0, 1), Ink, Back);
  ExpectCells(20, "A", 8, Ink, Back);
}

TEST_F(TextTest, RomFontCellsChangeOnlyTheSetGlyphBits) {
  SelectRomFont(1);
  ASSERT_EQ(Screen.CurrentFont.FontHeight, 16);
  ClearScreen(0);
  DrawText(8, 8, "a#\xFF"sv, Ink, -1);
  const platform::FarAddress table = Screen.CurrentFont.Table;
  int changed = 0;
  for (int cell = 0; cell < 3; ++cell) {
    // The cast keeps 0xFF as 255; as a signed char it would be -1 and index before the table.
    const uint8_t code = static_cast<uint8_t>("a#\xFF"[cell]);
    std::array<uint8_t, 16> rows{};
    platform::ReadReal({table.Segment, static_cast<uint16_t>(table.Offset + code * 16)}, rows);
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 8; ++column) {
        const bool set = ((rows[static_cast<size_t>(row)] >> (7 - column)) & 1) != 0;
        EXPECT_EQ(StoredPixel(8 + cell * 8 + column, 8 + row), set ? 15u : 0u)
            << "code " << int{code} << " row " << row << " column " << column;
        changed += set;
      }
    }
  }
  // With a blank table the comparisons above would pass without any ink being drawn.
  EXPECT_GT(changed, 0);
  // Equal counts mean that nothing was painted outside the three cells in this area.
  EXPECT_EQ(rvtest::PaintedPoints(0, 0, 40, 30).size(), static_cast<size_t>(changed));
}

TEST_F(TextTest, HighColourTextStoresPackedWords) {
  rvtest::BootFresh();
  int16_t depth = 16;
  SetMode640x480(depth);
  ASSERT_EQ(Screen.BitsPerPixel, 16);
  FillBox(0, 0, 40, 20, 0x00010203);
  const uint32_t paper = StoredPixel(0, 0);
  UserFont font(8);
  DrawText(0, 0, "A"sv, 0x001F3F1F, -1);
  DrawText(0, 5, "A"sv, 0x001F0000, 0x0000001F);
  // Row 0 of 'A' is 10000001b.
  EXPECT_EQ(StoredPixel(0, 0), 0xFFFFu);
  EXPECT_EQ(StoredPixel(1, 0), paper) << "transparent background keeps the picture";
  EXPECT_EQ(StoredPixel(7, 0), 0xFFFFu);
  // Red 0x1F moves to the top five bits, giving 0xF800; blue stays in the low five.
  EXPECT_EQ(StoredPixel(0, 5), 0xF800u);
  EXPECT_EQ(StoredPixel(1, 5), 0x001Fu);
}

}  // namespace

// A font whose table lies in the bank window reads what the window shows
// when each cell is drawn: a cell's drawing moves the window, so the next
// cell's rows come from the bank it left selected, as if each cell were
// drawn by a call of its own.
TEST(TextFontInWindowTest, EachCellReadsTheBankTheOneBeforeLeft) {
  rvtest::BootFresh();
  int16_t depth = 8;
  SetMode640x480(depth);
  const auto memory = machine::VideoMemory();
  const auto draw = [&](const std::function<void()>& text) {
    std::fill(memory.begin(), memory.begin() + 0x40000, uint8_t{0});
    const uint8_t header[] = {8, 0, 3, 0};
    std::copy(std::begin(header), std::end(header), memory.begin());
    // Glyph 'A' in bank 0 and, at the same offset, other rows in bank 1.
    for (size_t row = 0; row < 3; ++row) {
      memory[4 + 'A' * 3 + row] = 0xFF;
      memory[0x10000 + 4 + 'A' * 3 + row] = 0x81;
    }
    SelectBank(0);
    SetUserFont(0, ScreenSegment);
    text();  // row 200 lies in bank 1
    return std::vector<uint8_t>(memory.begin(), memory.begin() + 0x40000);
  };
  const auto together = draw([] { DrawText(16, 200, "AA"sv, Ink, Back); });
  const auto oneByOne = draw([] {
    DrawText(16, 200, "A"sv, Ink, Back);
    DrawText(24, 200, "A"sv, Ink, Back);
  });
  EXPECT_TRUE(together == oneByOne);
  EXPECT_EQ(together[200 * 640 + 24 + 1], Back) << "the second cell's rows came from bank 1";
}
