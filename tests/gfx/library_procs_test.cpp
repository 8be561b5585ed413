/*
 * Checks sprite capture, text, the mouse cursor image and mouse requests against raw video memory
 * and the machine's request log. The fixture sets 320x200 at 8 bits and fills page 0 with one
 * backdrop value, so one byte is one pixel and anything drawn stands out. Tests read and write
 * that page directly through Page0 and At, which depend on the mode being set first.
 */
#include "gfx/library_procs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gfx/mode_select.h"
#include "machine/devices.h"
#include "machine/machine.h"
#include "platform/realmode.h"
#include "tests/support/machine_test.h"
#include "video/mouse.h"
#include "video/screen_state.h"

namespace {

// Differs from every colour the tests draw, including 0, so an untouched pixel cannot pass for a
// drawn one.
constexpr uint8_t Backdrop = 7;

class LibraryProcsTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    int16_t depth = 8;
    SetMode320x200(depth);
    std::ranges::fill(Page0(), Backdrop);
  }
  // A live view of video memory: writing through it changes the screen. Snapshot makes the
  // independent copy.
  std::span<uint8_t> Page0() {
    return machine::VideoMemory().first(size_t{Screen.BytesPerLine} * Screen.Height);
  }
  std::vector<uint8_t> Snapshot() {
    auto bytes = Page0();
    return {bytes.begin(), bytes.end()};
  }
  // The first pixels of page 0 that differ from `want`, as "(x,y)=value".
  std::vector<std::string> Differences(const std::vector<uint8_t>& want) {
    // Stops after eight entries to keep a failure readable. The expected bytes must be at least as
    // many as the page holds.
    std::vector<std::string> found;
    const auto page = Page0();
    for (size_t i = 0; i < page.size() && found.size() < 8; ++i)
      if (page[i] != want[i])
        found.push_back("(" + std::to_string(i % Screen.BytesPerLine) + "," + std::to_string(i / Screen.BytesPerLine) +
                        ")=" + std::to_string(page[i]));
    return found;
  }
  static size_t At(int x, int y) { return size_t(y) * Screen.BytesPerLine + size_t(x); }
  // Whether row r, column k of the current font's glyph for `code` is set.
  static bool GlyphBit(uint8_t code, int r, int k) {
    // Glyphs lie one after another, one byte per row. With a height of 8, row 3 of code 65 is at
    // 65 * 8 + 3 = 523 from the table's start.
    const auto& font = Screen.CurrentFont;
    uint8_t row = 0;
    platform::ReadReal({font.Table.Segment, static_cast<uint16_t>(font.Table.Offset + code * font.FontHeight + r)},
                       {&row, 1});
    // The shift binds before the mask, so k = 0 tests the highest bit, which is the leftmost
    // pixel.
    return (row << k & 0x80) != 0;
  }
};

// The game keeps its tiles in arrays of 16-bit words; any contiguous array
// holds a sprite, and its byte size bounds the capture.
TEST_F(LibraryProcsTest, SpritesInWordArrays) {
  for (int x = 0; x < 13; ++x) Page0()[At(x, 3)] = static_cast<uint8_t>(20 + x);
  std::array<int16_t, 170> tile{};
  CaptureSprite(0, 0, 12, 12, tile);
  // The first two words hold width - 1 and height - 1. With 13 * 13 pixel bytes after them, the
  // sprite takes 173 bytes.
  EXPECT_EQ(tile[0], 12);
  EXPECT_EQ(tile[1], 12);
  ShowSprite(100, 50, tile);
  for (int x = 0; x < 13; ++x) EXPECT_EQ(Page0()[At(100 + x, 53)], 20 + x);

  std::array<int16_t, 86> tooSmall{};  // 172 bytes, the tile needs 173
  CaptureSprite(0, 0, 12, 12, tooSmall);
  // A capture that does not fit writes nothing at all, not even the two header words.
  EXPECT_TRUE(std::ranges::all_of(tooSmall, [](int16_t w) { return w == 0; }));
}

TEST_F(LibraryProcsTest, PrintTextDrawsOnlyTheGivenColours) {
  struct Case {
    const char* Name;
    std::string Text;
    // -1 means that this part of each glyph cell is left undrawn.
    int32_t Foreground, Background;
  };
  const Case cases[] = {
      {"transparent background", "A1", 15, -1},
      {"transparent foreground", "A1", -1, 0},
      {"both colours", "A1", 15, 0},
      {"empty text", "", 15, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ranges::fill(Page0(), Backdrop);
    // The expected page is built from the font's own bits, independently of PrintText. The whole
    // page is compared, so stray pixels outside the text fail too.
    auto want = Snapshot();
    const int width = Screen.CurrentFont.FontWidth, height = Screen.CurrentFont.FontHeight;
    for (size_t i = 0; i < c.Text.size(); ++i)
      for (int r = 0; r < height; ++r)
        for (int k = 0; k < width; ++k) {
          const int32_t colour = GlyphBit(static_cast<uint8_t>(c.Text[i]), r, k) ? c.Foreground : c.Background;
          if (colour >= 0) want[At(10 + int(i) * width + k, 20 + r)] = static_cast<uint8_t>(colour);
        }
    PrintText(10, 20, c.Text, c.Foreground, c.Background);
    EXPECT_EQ(Differences(want), std::vector<std::string>{});
  }
}

TEST_F(LibraryProcsTest, SetMouseCursorImageLeavesTheCursorShown) {
  std::vector<uint8_t> picture(256, 0x22);
  Mouse.MouseX = 30;
  Mouse.MouseY = 30;
  SetMouseCursorImage(picture);
  EXPECT_EQ(Mouse.CursorVisible, 1);
  EXPECT_EQ(Page0()[At(30, 30)], 0x22);

  picture.assign(256, 0x33);
  SetMouseCursorImage(picture);
  // The image is 16 by 16 pixels, so (45, 45) is its last pixel when the cursor is at (30, 30).
  EXPECT_EQ(Page0()[At(45, 45)], 0x33);
  HideCursor();
  // This would fail if the second image had saved pixels of the first as its background, because
  // 0x22 would then remain.
  EXPECT_TRUE(std::ranges::all_of(Page0(), [](uint8_t b) { return b == Backdrop; }));
}

TEST_F(LibraryProcsTest, MouseRequests) {
  machine::EnableRequestLog(true);
  // Both pairs of corners reversed: each axis must be put in order.
  int16_t x1 = 300, y1 = 180, x2 = 20, y2 = 10;
  SetMouseRange(x1, y1, x2, y2);
  // The corners are passed by reference, so the caller's own variables come back in order.
  EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array<int16_t, 4>{20, 10, 300, 180}));
  SetMouseSensitivity(8, 16);
  SetMousePosition(40, 30);

  std::vector<std::array<uint32_t, 3>> seen;
  for (const auto& r : machine::RequestLog()) seen.push_back({static_cast<uint32_t>(r.What), r.A, r.B});
  machine::EnableRequestLog(false);
  const auto request = [](machine::Request what, uint32_t a, uint32_t b) {
    return std::array<uint32_t, 3>{static_cast<uint32_t>(what), a, b};
  };
  // The order of the requests is compared as well. The sensitivity request packs both arguments
  // into one value: 8 * 65536 + 16 = 524304.
  EXPECT_EQ(seen, (std::vector{request(machine::Request::MouseHorizontalRange, 20, 300),
                               request(machine::Request::MouseVerticalRange, 10, 180),
                               request(machine::Request::MouseSensitivity, 8u << 16 | 16u, 64),
                               request(machine::Request::MouseSetPosition, 40, 30)}));
}

}  // namespace
