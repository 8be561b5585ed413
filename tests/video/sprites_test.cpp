#include "video/sprites.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/devices.h"
#include "machine/machine.h"
#include "tests/support/machine_test.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"

namespace {

constexpr int16_t Mode640x480x8 = 0x101;
constexpr int16_t Mode640x480x16 = 0x111;
constexpr uint8_t Canary = 0xAA;

class SpriteTest : public rvtest::MachineTest {
 protected:
  void Enter(int16_t mode, int16_t format = 0) {
    SetPixelFormat(format);
    SetVideoMode(mode);
    // A picture where every byte tells where it is, so misplaced copies show.
    auto memory = Page0();
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = Background(i);
  }
  // The row term keeps lines apart. 640 * 7 is 128 modulo 256, so without it every second 640-byte
  // line would be the same; with it the byte one line down differs by 141 and the byte two lines
  // down by 26.
  static uint8_t Background(size_t offset) { return static_cast<uint8_t>(offset * 7 + offset / 640 * 13 + 1); }
  std::span<uint8_t> Page0() {
    return machine::VideoMemory().first(size_t{Screen.BytesPerLine} * Screen.Height);
  }
  // Returns a copy, so later drawing does not change it. Page0 is a live view of video memory.
  std::vector<uint8_t> Snapshot() {
    auto memory = Page0();
    return {memory.begin(), memory.end()};
  }
  // Does no range check, and a negative coordinate would become a huge index, so callers test the
  // bounds first.
  size_t At(int x, int y) const {
    return size_t(y) * Screen.BytesPerLine + (size_t(x) << Screen.PixelShift);
  }
};

// A SpriteBuffer: header words width - 1 and height - 1, then the pixels.
std::vector<uint8_t> Sprite(uint16_t width, uint16_t height, std::vector<uint8_t> pixels) {
  // The header is stored low byte first: width 4 gives 3, 0. Width and height must be at least 1,
  // as 0 would be stored as 0xFFFF. In 16-bit modes each pixel takes two entries of the list.
  pixels.insert(pixels.begin(), {uint8_t(width - 1), uint8_t((width - 1) >> 8), uint8_t(height - 1),
                                 uint8_t((height - 1) >> 8)});
  return pixels;
}

TEST_F(SpriteTest, CaptureAndDrawBackRoundTrip) {
  Enter(Mode640x480x8);
  std::vector<uint8_t> buffer(4 + 8, Canary);
  GetSprite(10, 20, 13, 21, buffer);
  std::vector<uint8_t> expected{3, 0, 1, 0};
  for (int y = 20; y <= 21; ++y)
    for (int x = 10; x <= 13; ++x) expected.push_back(Page0()[At(x, y)]);
  EXPECT_EQ(buffer, expected);

  auto want = Snapshot();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) want[At(x, y)] = buffer[4 + size_t(y) * 4 + size_t(x)];
  PutSprite(0, 0, buffer);
  EXPECT_EQ(Snapshot(), want);
}

TEST_F(SpriteTest, CornersInAnyOrderGiveTheSameSprite) {
  Enter(Mode640x480x8);
  std::vector<uint8_t> forward(4 + 16), backward(4 + 16), mixed(4 + 16);
  GetSprite(2, 2, 5, 5, forward);
  GetSprite(5, 5, 2, 2, backward);
  GetSprite(5, 2, 2, 5, mixed);
  EXPECT_EQ(forward[0], 3);
  EXPECT_EQ(forward[2], 3);
  EXPECT_EQ(backward, forward);
  EXPECT_EQ(mixed, forward);
}

// Clipped captures: header of the whole request, buffer pixels outside the
// target keep their bytes. '-' marks a canary byte, other entries name the
// screen pixel (x, y) expected in that buffer slot.
struct CaptureCase {
  const char* Name;
  int16_t X1, Y1, X2, Y2;
  // Four header bytes plus width times height of the whole request, clipped or not: 5 x 5 gives
  // 29.
  size_t BufferBytes;
  std::vector<int> Header;                  // empty: nothing written at all
  std::vector<std::pair<int, int>> Pixels;  // {-1, -1}: canary kept
};

TEST_F(SpriteTest, ClippedCaptures) {
  Enter(Mode640x480x8);
  const int w = Screen.Width, h = Screen.Height;
  const std::pair<int, int> kept{-1, -1};
  const std::vector<CaptureCase> cases = {
      {"left edge", -2, 0, 1, 0, 8, {3, 0}, {kept, kept, {0, 0}, {1, 0}}},
      {"above and left", -5, -5, -1, -1, 29, {}, {}},
      {"wholly above", 0, -3, 1, -1, 10, {}, {}},
      {"wholly left", -3, 0, -1, 1, 10, {}, {}},
      {"top edge", 0, -1, 1, 0, 8, {1, 1}, {kept, kept, {0, 0}, {1, 0}}},
      {"right edge", int16_t(w - 1), 0, int16_t(w), 0, 6, {1, 0}, {{w - 1, 0}, kept}},
      {"bottom edge", 3, int16_t(h - 1), 3, int16_t(h), 6, {0, 1}, {{3, h - 1}, kept}},
      {"wholly right", int16_t(w), 0, int16_t(w + 1), 0, 6, {1, 0}, {kept, kept}},
      {"wholly below", 0, int16_t(h), 0, int16_t(h), 5, {0, 0}, {kept}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> buffer(c.BufferBytes, Canary);
    GetSprite(c.X1, c.Y1, c.X2, c.Y2, buffer);
    std::vector<uint8_t> expected(c.BufferBytes, Canary);
    if (!c.Header.empty()) {
      expected[0] = uint8_t(c.Header[0]);
      expected[1] = 0;
      expected[2] = uint8_t(c.Header[1]);
      expected[3] = 0;
    }
    for (size_t i = 0; i < c.Pixels.size(); ++i)
      if (c.Pixels[i] != kept) expected[4 + i] = Page0()[At(c.Pixels[i].first, c.Pixels[i].second)];
    EXPECT_EQ(buffer, expected);
  }
}

// A 4 x 2 sprite of pixels 1..8 put at clipped positions: only the pixels
// inside the target land, each where it belongs, nothing else changes.
TEST_F(SpriteTest, ClippedPuts) {
  Enter(Mode640x480x8);
  const int w = Screen.Width, h = Screen.Height;
  const auto sprite = Sprite(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  struct Case {
    const char* Name;
    int16_t X, Y;
  };
  const Case cases[] = {{"left edge", -3, 0},          {"right edge", int16_t(w - 1), 0},
                        {"top edge", 5, -1},           {"bottom edge", 5, int16_t(h - 1)},
                        {"wholly left", -4, 0},        {"wholly above", 0, -2},
                        {"wholly right", int16_t(w), 0}, {"wholly below", 0, int16_t(h)},
                        {"corner", int16_t(w - 2), int16_t(h - 1)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Enter(Mode640x480x8);
    auto want = Snapshot();
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 4; ++column) {
        const int x = c.X + column, y = c.Y + row;
        if (x >= 0 && x < w && y >= 0 && y < h) want[At(x, y)] = uint8_t(1 + row * 4 + column);
      }
    PutSprite(c.X, c.Y, sprite);
    EXPECT_EQ(Snapshot(), want);
  }
}

// Above page 1 lies page 0, whose last line a put over page 1's top edge
// would reach if rows above the drawing area were not left out.
TEST_F(SpriteTest, PutsAboveADrawPageLeavePagesAboveAlone) {
  Enter(Mode640x480x8);
  const auto sprite = Sprite(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  SetDrawPage(1);
  const auto page0 = Snapshot();
  PutSprite(5, -1, sprite);
  PutSprite(20, -2, sprite);
  EXPECT_EQ(Snapshot(), page0);
  const size_t page1 = size_t{Screen.BytesPerLine} * Screen.Height;
  EXPECT_EQ(machine::VideoMemory()[page1 + At(5, 0)], 5) << "the sprite's second row on the page's first line";
  EXPECT_EQ(machine::VideoMemory()[page1 + At(20, 0)], 0);
}

// 640 bytes per line: line 102 holds the end of bank 0 at x = 255.
TEST_F(SpriteTest, PutAcrossTheBankBoundary) {
  Enter(Mode640x480x8);
  std::vector<uint8_t> pixels(8 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(100 + i);
  const auto sprite = Sprite(8, 4, pixels);
  auto want = Snapshot();
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 8; ++column) want[At(252 + column, 101 + row)] = pixels[size_t(row * 8 + column)];
  PutSprite(252, 101, sprite);
  EXPECT_EQ(Snapshot(), want);

  std::vector<uint8_t> back(sprite.size());
  GetSprite(252, 101, 259, 104, back);
  EXPECT_EQ(back, sprite);
}

TEST_F(SpriteTest, ColourKeyIn8BitMode) {
  Enter(Mode640x480x8);
  const auto sprite = Sprite(4, 1, {0, 9, 0, 9});
  const auto before = Snapshot();

  SetTransparentColor(0);
  PutSprite(0, 0, sprite);
  EXPECT_EQ(Page0()[At(0, 0)], before[At(0, 0)]);
  EXPECT_EQ(Page0()[At(1, 0)], 9);
  EXPECT_EQ(Page0()[At(2, 0)], before[At(2, 0)]);

  // A key of -1 turns transparency off, so the zeros skipped above are now drawn. The background
  // holds 1 and 15 at these two places, which tells the results apart.
  SetTransparentColor(-1);
  PutSprite(0, 0, sprite);
  EXPECT_EQ(Page0()[At(0, 0)], 0);
  EXPECT_EQ(Page0()[At(2, 0)], 0);
}

// The key is compared with the stored pixel, not with a 00RRGGBBh colour.
TEST_F(SpriteTest, ColourKeyIn16BitModeIsTheStoredForm) {
  struct Case {
    int32_t Key;
    bool RedTransparent;
  };
  for (const Case c : {Case{0xF800, true}, Case{0x001F0000, false}}) {
    SCOPED_TRACE(c.Key);
    Enter(Mode640x480x16, 2);
    PutPixel(0, 0, 0x00000A00);
    // Stored low byte first, so the pixels are 0xF800 and 0x001F. The key 0x001F0000 is red as a
    // colour but equals no 16-bit pixel, so red is drawn in that case.
    const auto sprite = Sprite(2, 1, {0x00, 0xF8, 0x1F, 0x00});  // red, blue
    SetTransparentColor(c.Key);
    PutSprite(0, 0, sprite);
    EXPECT_EQ(GetPixel(0, 0), c.RedTransparent ? 0x00000A00 : 0x001F0000);
    EXPECT_EQ(GetPixel(1, 0), 0x0000001F);
  }
}

TEST_F(SpriteTest, RowsRunFromTheSmallerX) {
  Enter(Mode640x480x8);
  std::vector<uint8_t> row(10);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(50 + i);
  PutRow(7, 9, 0, row);
  for (int x = 0; x <= 9; ++x) EXPECT_EQ(Page0()[At(x, 7)], 50 + x) << x;

  std::vector<uint8_t> back(10, Canary);
  GetRow(7, 9, 0, back);
  EXPECT_EQ(back, row);

  // Left of the target the row is read from element -left on.
  std::vector<uint8_t> clipped(4, Canary);
  // Elements 0 and 1 belong to x = -2 and -1 and stay untouched; elements 2 and 3 receive x = 0
  // and 1. PutRow below pairs them the same way, so 52 and 53 reach the screen.
  GetRow(7, -2, 1, clipped);
  EXPECT_EQ(clipped, (std::vector<uint8_t>{Canary, Canary, 50, 51}));
  PutRow(8, -2, 1, row);
  EXPECT_EQ(Page0()[At(0, 8)], 52);
  EXPECT_EQ(Page0()[At(1, 8)], 53);
}

TEST_F(SpriteTest, RowAcrossTheBankBoundaryChangesBankOnce) {
  Enter(Mode640x480x8);
  std::vector<uint8_t> row(11);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(200 + i);
  // One pass copies every pixel and the other skips 203 at x = 253; both must cross with a single
  // bank change. The first pass leaves the window on bank 1, so it is moved back before the counts
  // are cleared.
  for (const int32_t key : {-1, 203}) {
    SCOPED_TRACE(key);
    PutPixel(0, 0, 0);  // window on bank 0
    SetTransparentColor(key);
    machine::ClearRequestCounts();
    PutRow(102, 250, 260, row);
    EXPECT_EQ(machine::RequestCount(machine::Request::VbeSetWindow), 2u) << "windows A and B, once";
    for (int x = 250; x <= 260; ++x) {
      const uint8_t value = uint8_t(200 + x - 250);
      if (value != key) EXPECT_EQ(machine::VideoMemory()[At(x, 102)], value) << x;
    }
  }
  EXPECT_EQ(At(256, 102), 0x10000u);
}

// A buffer shorter than its header's rectangle, or a row shorter than the
// requested span, is never read or written past its end: nothing happens.
TEST_F(SpriteTest, TooSmallBuffersAreLeftAlone) {
  Enter(Mode640x480x8);
  const auto before = Snapshot();
  auto sprite = Sprite(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  // Leaves 11 bytes where the header asks for 4 + 4 * 2 = 12. The put after it passes 3 bytes, too
  // few even for the header.
  sprite.pop_back();
  PutSprite(0, 0, sprite);
  PutSprite(0, 0, std::span(sprite).first(3));
  std::vector<uint8_t> shortRow(9, 1);
  PutRow(0, 0, 9, shortRow);
  EXPECT_EQ(Snapshot(), before);

  // One byte short again, and a refused capture must not write the header either.
  std::vector<uint8_t> capture(4 + 4 * 2 - 1, Canary);
  GetSprite(0, 0, 3, 1, capture);
  EXPECT_EQ(capture, std::vector<uint8_t>(capture.size(), Canary));
  std::vector<uint8_t> readRow(9, Canary);
  GetRow(0, 9, 0, readRow);
  EXPECT_EQ(readRow, std::vector<uint8_t>(readRow.size(), Canary));
}

}  // namespace
