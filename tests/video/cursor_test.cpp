#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "machine/devices.h"
#include "machine/machine.h"
#include "tests/support/machine_test.h"
#include "video/framebuffer.h"
#include "video/mouse.h"
#include "video/screen_state.h"
#include "video/sprites.h"

namespace {

constexpr int16_t Mode320x200x8 = 0x150;  // many pages
constexpr int16_t Mode640x480x8 = 0x101;
constexpr uint8_t Black = 0x00;
constexpr uint8_t ArrowInside = 0x0F;

class CursorTest : public rvtest::MachineTest {
 protected:
  void Enter(int16_t mode) {
    SetPixelFormat(0);
    SetVideoMode(mode);
    Paint(0, 7);
  }
  std::span<uint8_t> Page(int page) {
    const size_t bytes = size_t{Screen.BytesPerLine} * Screen.Height;
    return machine::VideoMemory().subspan(bytes * size_t(page), bytes);
  }
  void Paint(int page, uint8_t colour) { std::ranges::fill(Page(page), colour); }
  std::vector<uint8_t> Snapshot(int page = 0) {
    auto bytes = Page(page);
    return {bytes.begin(), bytes.end()};
  }
  uint8_t& PixelOn(int page, int x, int y) { return Page(page)[size_t(y) * Screen.BytesPerLine + size_t(x)]; }
  static void MoveMouse(uint16_t x, uint16_t y) {
    Mouse.MouseX = x;
    Mouse.MouseY = y;
  }
};

// The default arrow: its outline pixel at the hot spot is black, its inside
// colour 15, and screen-mask pixels (stored FFh) stay transparent.
TEST_F(CursorTest, ShowDrawsTheArrowAndHideRestoresThePicture) {
  Enter(Mode320x200x8);
  const auto before = Snapshot();
  SetTransparentColor(3);
  MoveMouse(100, 50);
  ShowCursor();
  EXPECT_EQ(PixelOn(0, 100, 50), Black);
  EXPECT_EQ(PixelOn(0, 101, 51), ArrowInside);
  EXPECT_EQ(PixelOn(0, 115, 50), 7) << "screen-mask pixel";
  EXPECT_EQ(PixelOn(0, 100, 65), 7) << "screen-mask pixel";
  EXPECT_EQ(std::ranges::count(Page(0), 0xFF), 0);
  EXPECT_EQ(Screen.ColorKey, 3) << "the caller's key survives";

  HideCursor();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Screen.ColorKey, 3);
}

// The default arrow on a plain picture: '#' its inside, 'o' its black
// outline, '.' the picture showing through.
TEST_F(CursorTest, TheDefaultArrowIsThisPicture) {
  Enter(Mode320x200x8);
  constexpr const char* Arrow[16] = {
      "oo..............", "o#o.............", "o##o............", "o###o...........",
      "o####o..........", "o#####o.........", "o######o........", "o#######o.......",
      "o########o......", "o####ooooo......", "o##o##o.........", "o#o.o##o........",
      "oo..o##o........", ".....o##o.......", ".....o##o.......", "......ooo.......",
  };
  MoveMouse(10, 20);
  ShowCursor();
  for (int y = 0; y < 16; ++y) {
    std::string row;
    for (int x = 0; x < 16; ++x) {
      const uint8_t pixel = PixelOn(0, 10 + x, 20 + y);
      row += pixel == ArrowInside ? '#' : pixel == Black ? 'o' : pixel == 7 ? '.' : '?';
    }
    EXPECT_EQ(row, Arrow[y]) << "row " << y;
  }
}

TEST_F(CursorTest, ShowAndHideAreIdempotent) {
  Enter(Mode320x200x8);
  const auto before = Snapshot();
  MoveMouse(30, 30);
  ShowCursor();
  ShowCursor();  // must not save the cursor itself as the picture under it
  HideCursor();
  EXPECT_EQ(Snapshot(), before);

  PixelOn(0, 31, 31) = 44;
  HideCursor();  // hidden already: must not restore again over new drawing
  EXPECT_EQ(PixelOn(0, 31, 31), 44);
}

// At x = Width the whole cursor is off the target: nothing is drawn, the
// save buffer keeps its bytes, and hiding writes nothing back. Near the edge
// only the part inside is drawn and restored.
TEST_F(CursorTest, CursorAtTheRightEdge) {
  Enter(Mode320x200x8);
  const auto before = Snapshot();
  std::fill(Mouse.CursorSaveUnder.begin() + SpriteHeaderBytes, Mouse.CursorSaveUnder.end(), 0x5A);
  MoveMouse(Screen.Width, 10);
  ShowCursor();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(std::all_of(Mouse.CursorSaveUnder.begin() + SpriteHeaderBytes, Mouse.CursorSaveUnder.end(),
                          [](uint8_t b) { return b == 0x5A; }));
  HideCursor();
  EXPECT_EQ(Snapshot(), before);

  MoveMouse(static_cast<uint16_t>(Screen.Width - 2), 10);
  ShowCursor();
  EXPECT_EQ(PixelOn(0, Screen.Width - 1, 11), ArrowInside);
  HideCursor();
  EXPECT_EQ(Snapshot(), before);
}

// A move along either axis alone is a move too.
TEST_F(CursorTest, UpdateFollowsTheMouse) {
  Enter(Mode320x200x8);
  const auto before = Snapshot();
  for (const auto [x, y] : {std::pair<uint16_t, uint16_t>{40, 30}, {40, 10}, {10, 30}}) {
    SCOPED_TRACE(testing::Message() << "to " << x << "," << y);
    MoveMouse(10, 10);
    ShowCursor();
    MoveMouse(x, y);
    UpdateCursor();
    EXPECT_EQ(PixelOn(0, 11, 11), 7) << "old place restored";
    EXPECT_EQ(PixelOn(0, x + 1, y + 1), ArrowInside);
    EXPECT_EQ(Mouse.CursorX, x);
    EXPECT_EQ(Mouse.CursorY, y);
    HideCursor();
    EXPECT_EQ(Snapshot(), before);
  }
}

// The cursor sits in bank 1 while the window shows bank 0: any access to
// it would move the window, and a redraw would cover the pixel drawn over it.
TEST_F(CursorTest, UpdateWithAnUnmovedMouseMakesNoScreenAccess) {
  Enter(Mode640x480x8);
  MoveMouse(100, 200);
  ShowCursor();
  PutPixel(101, 201, 44);
  PutPixel(0, 0, 7);
  const auto before = Snapshot();
  machine::ClearRequestCounts();
  UpdateCursor();
  EXPECT_EQ(machine::RequestCount(machine::Request::VbeSetWindow), 0u);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CursorTest, CursorIsDrawnOnTheShownPage) {
  Enter(Mode320x200x8);
  ASSERT_GE(Screen.MaxPage, 1);
  Paint(1, 9);
  SetDrawPage(1);
  const uint16_t drawOffset = Screen.PageOffsetY;
  MoveMouse(50, 50);
  ShowCursor();
  EXPECT_EQ(PixelOn(0, 51, 51), ArrowInside);
  EXPECT_EQ(std::ranges::count(Page(1), 9), std::ssize(Page(1))) << "draw page untouched";
  EXPECT_EQ(Screen.PageOffsetY, drawOffset);
}

// Flipping with the cursor shown draws it on the new page at the mouse and
// cleans the old page after the retrace: one cursor, on the shown page.
TEST_F(CursorTest, PageFlipLeavesExactlyOneCursor) {
  Enter(Mode320x200x8);
  ASSERT_GE(Screen.MaxPage, 1);
  Paint(1, 9);
  const auto page0 = Snapshot(0);
  const auto page1 = Snapshot(1);
  SetTransparentColor(3);
  MoveMouse(20, 20);
  ShowCursor();
  MoveMouse(60, 40);
  machine::ClearRequestCounts();
  SetViewPage(1);

  EXPECT_GT(machine::RequestCount(machine::Request::PortIn3DA), 0u) << "waits for the retrace";
  EXPECT_EQ(Snapshot(0), page0);
  EXPECT_EQ(PixelOn(1, 61, 41), ArrowInside);
  EXPECT_EQ(Screen.ColorKey, 3);
  HideCursor();
  EXPECT_EQ(Snapshot(1), page1);
}

TEST_F(CursorTest, InstalledPictureReplacesTheArrow) {
  Enter(Mode320x200x8);
  std::vector<uint8_t> picture(256, 0x22);
  picture[1] = 0xFF;  // transparent with the default key
  SetCursorImage(picture);
  SetCursorImage(std::vector<uint8_t>(255, 0x33));  // too short: ignored
  MoveMouse(5, 5);
  ShowCursor();
  EXPECT_EQ(PixelOn(0, 5, 5), 0x22);
  EXPECT_EQ(PixelOn(0, 6, 5), 7);
  EXPECT_EQ(PixelOn(0, 20, 20), 0x22);

  HideCursor();
  SetCursorTransparentColor(0x22);
  ShowCursor();
  EXPECT_EQ(PixelOn(0, 5, 5), 7);
  EXPECT_EQ(PixelOn(0, 6, 5), 0xFF);
}

}  // namespace
