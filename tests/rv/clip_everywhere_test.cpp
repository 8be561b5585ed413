// The clip rectangle against every drawing procedure: drawn with a clip,
// the target must hold exactly the same drawing made without one, masked to
// the clip; reads and the mouse cursor see the whole target.
#include <algorithm>
#include <climits>
#include <functional>

#include "gfx/rotated_sprites.h"
#include "imagefiles/bmp_reader.h"
#include "imagefiles/gif_reader.h"
#include "imagefiles/pcx_reader.h"
#include "machine/devices.h"
#include "offscreen/ems.h"
#include "offscreen/images.h"
#include "offscreen/xms.h"
#include "retrovga/retrovga.h"
#include "tests/imagefiles/image_files_support.h"
#include "video/mouse.h"
#include "video/shapes.h"
#include "video/text.h"
#include "video/triangles.h"

namespace rvtest {
namespace {

// A picture of `width` x `height` pixels of the current format for the
// sprite procedures, every byte different from its neighbours.
Bytes PatternedSprite(uint16_t width, uint16_t height) {
  // The buffer length depends on the pixel format in force, so a sprite has to be built after the
  // mode it will be drawn in is set.
  Bytes sprite(SpriteBufferBytes(width, height));
  // The header holds width - 1 and height - 1, low byte first: 41 x 31 is stored as 40, 0, 30, 0.
  sprite[0] = uint8_t(width - 1), sprite[1] = uint8_t((width - 1) >> 8);
  sprite[2] = uint8_t(height - 1), sprite[3] = uint8_t((height - 1) >> 8);
  // Neighbouring bytes differ by 37 modulo 256, and since 37 is odd a value comes back only after
  // 256 bytes, so a sprite drawn from the wrong column or row shows up.
  for (size_t i = SpriteHeaderBytes; i < sprite.size(); ++i) sprite[i] = uint8_t(i * 37 + 11);
  return sprite;
}

// Both the clipped and the unclipped drawing start from the same painted page, so they can be
// compared byte for byte, and a stray write outside the clip counts as much as a missing one
// inside it.
class ClipEverywhereTest : public ImageFileTest {
 protected:
  // A live view of video memory sized by the current mode: a picture to be kept must be copied out
  // before the next drawing or mode change.
  std::span<uint8_t> Page() {
    return machine::VideoMemory().first(size_t{Screen.BytesPerLine} * Screen.Height);
  }
  // Every byte of the page distinct from its neighbours, so that a pixel
  // stored where it should not be shows whatever colour it has.
  void PaintBackground() {
    auto page = Page();
    // Takes bits 24 to 31 of the product, which gives 0, 158, 60 for the first three bytes. It
    // depends on the index alone, so each repaint in the same mode yields an identical page.
    for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t((i * 2654435761u) >> 24);
  }
  // `clipped` is `unclipped` inside the clip and `background` outside it.
  static void ExpectMasked(const Bytes& clipped, const Bytes& unclipped, const Bytes& background,
                           ClipRectangle clip, bool bytePixels) {
    // The clip counts in columns of this size. For byte pixels at depth 16 a left edge of 200 is
    // byte 200 of the row, not byte 400.
    const size_t pixelBytes = bytePixels ? 1 : Screen.BytesPerPixel;
    Bytes expected = background;
    for (int32_t y = std::max(clip.Top, 0); y <= std::min<int32_t>(clip.Bottom, Screen.Height - 1); ++y) {
      // Derived from the line's bytes rather than the screen's width, because a 16-bit line has at
      // least 1280 byte columns, twice the 640 pixels.
      const int32_t columns = Screen.BytesPerLine / int32_t(pixelBytes);
      const int32_t left = std::max(clip.Left, 0), right = std::min(clip.Right, columns - 1);
      // An empty or off-screen clip leaves the row as background. Without this, a negative right -
      // left + 1 would turn into a huge size_t count in the copy.
      if (left > right) continue;
      const size_t from = size_t(y) * Screen.BytesPerLine + size_t(left) * pixelBytes;
      std::copy_n(unclipped.begin() + ptrdiff_t(from), size_t(right - left + 1) * pixelBytes,
                  expected.begin() + ptrdiff_t(from));
    }
    if (clipped == expected) return;
    // Only the first differing byte is reported. Its column is a byte offset in the row, so at
    // depth 16 it must be halved to get the pixel.
    const auto wrong = std::ranges::mismatch(clipped, expected).in1 - clipped.begin();
    ADD_FAILURE() << "byte " << wrong % Screen.BytesPerLine << " of row " << wrong / Screen.BytesPerLine << " is "
                  << int{clipped[size_t(wrong)]} << ", not " << int{expected[size_t(wrong)]};
  }
  // Repainting first keeps one drawing from leaking into the next, and the result is a copy that
  // later drawings cannot change.
  Bytes DrawnFrom(const std::function<void()>& draw) {
    PaintBackground();
    draw();
    return {Page().begin(), Page().end()};
  }
};

// Offsets rather than screen positions, so one table serves each origin: "all four" at (200, 150)
// becomes columns 179 to 219 and rows 137 to 161.
struct Clip {
  const char* What;
  int32_t Left, Top, Right, Bottom;  // from the drawing's origin, inclusive
};

// Each edge of the clip on its own through the drawing, all four, one pixel,
// nothing, and a clip wider than any target.
const Clip Clips[] = {
    {"left edge", -5, -1000, 1000, 1000},   {"right edge", -1000, -1000, 4, 1000},
    {"top edge", -1000, -7, 1000, 1000},    {"bottom edge", -1000, -1000, 1000, 6},
    {"all four", -21, -13, 19, 11},         {"one pixel", 3, 2, 3, 2},
    {"empty", 0, 0, -1, 10},                {"past every edge", -70000, -70000, 70000, 70000},
};

// Where the drawings are made: inside, and across each corner of the screen.
struct Origin {
  int16_t X, Y;
};
const Origin Origins[] = {{200, 150}, {4, 3}, {636, 477}};

TEST_F(ClipEverywhereTest, EveryProcedureDrawsOnlyInsideTheClip) {
  const Bytes picture = RandomPicture(23, 17, 40, 5);
  const std::string bmp = Make(23, 17, picture, "-type Palette -compress None", "BMP3:clip.bmp");
  const std::string pcx = Make(23, 17, picture, "-type Palette", "PCX:clip.pcx");
  const std::string gif = Make(23, 17, picture, "", "GIF87:clip.gif");
  for (const int16_t depth : {int16_t{8}, int16_t{16}}) {
    // The mode call writes the depth it obtained back into its argument, so it gets a copy of the
    // loop's const value and the test stops if another depth was set.
    int16_t set = depth;
    SetMode640x480(set);
    ASSERT_EQ(set, depth);
    const Bytes sprite = PatternedSprite(41, 31);
    const Bytes texture = PatternedSprite(16, 16);
    // Images taken from the patterned screen.
    PaintBackground();
    const uint16_t ems = EmsAlloc(41 * 31 * 4);
    const uint16_t xms = XmsAlloc(41 * 31 * 4);
    ASSERT_NE(ems, 0);
    ASSERT_NE(xms, 0);
    // Corners are inclusive: 10 to 50 and 10 to 40 make 41 x 31 pixels, the size of the sprite.
    // The second image comes from another part of the page, so the two differ.
    CaptureEmsImage(10, 10, 50, 40, ems);
    CaptureXmsImage(60, 10, 100, 40, xms);
    // Loaded anew for each depth, because a picture holds pixels of the mode it was loaded in and
    // draws nothing in another format.
    const rv::Picture loaded = rv::LoadPicture(bmp);
    ASSERT_TRUE(loaded) << loaded.Error;

    using Drawing = std::function<void(int16_t x, int16_t y)>;
    const auto at = [](int16_t origin, int offset) { return static_cast<int16_t>(origin + offset); };
    const std::pair<const char*, Drawing> drawings[] = {
        {"PutPixel", [&](int16_t x, int16_t y) {
           for (int dy = -30; dy <= 30; dy += 3)
             for (int dx = -40; dx <= 40; dx += 3) PutPixel(at(x, dx), at(y, dy), 200);
         }},
        {"DrawHLine", [&](int16_t x, int16_t y) {
           // The ends are given right to left, so the clip is also tried on a line whose ends the
           // procedure has to put in order.
           for (int dy = -20; dy <= 20; dy += 4) DrawHLine(at(y, dy), at(x, 40), at(x, -40), 201);
         }},
        {"ClearScreen", [&](int16_t, int16_t) { ClearScreen(202); }},
        {"FillBox", [&](int16_t x, int16_t y) { FillBox(at(x, -40), at(y, -30), at(x, 40), at(y, 30), 203); }},
        {"DrawBox", [&](int16_t x, int16_t y) { DrawBox(at(x, 40), at(y, 30), at(x, -40), at(y, -30), 204); }},
        {"DrawLine", [&](int16_t x, int16_t y) {
           // Two slanted lines and a vertical one. A clipped line must keep the very pixels of the
           // whole line, so restarting its slope at the clip's edge would fail here. At origin 636
           // the vertical one falls on column 639, the screen's last.
           DrawLine(at(x, -40), at(y, -30), at(x, 40), at(y, 30), 205, 0xFFFF);
           DrawLine(at(x, 40), at(y, -30), at(x, -40), at(y, 29), 206, 0xF0F0);
           DrawLine(at(x, 3), at(y, -30), at(x, 3), at(y, 30), 207, 0xFFFF);
         }},
        {"DrawCircle", [&](int16_t x, int16_t y) { DrawCircle(x, y, 30, 208); }},
        {"FillCircle", [&](int16_t x, int16_t y) { FillCircle(x, y, 30, 209); }},
        {"FillTriangle", [&](int16_t x, int16_t y) {
           FillTriangle(at(x, -40), at(y, -30), at(x, 40), at(y, -10), at(x, -10), at(y, 30), 210);
         }},
        {"FillGouraudTriangle", [&](int16_t x, int16_t y) {
           FillGouraudTriangle(at(x, -40), at(y, -30), at(x, 40), at(y, -10), at(x, -10), at(y, 30), 10, 200, 90);
         }},
        {"FillTexturedTriangle", [&](int16_t x, int16_t y) {
           FillTexturedTriangle(at(x, -40), at(y, -30), at(x, 40), at(y, -10), at(x, -10), at(y, 30), 0, 0, 15, 0, 7,
                                15, texture);
         }},
        {"DrawGradientHLine", [&](int16_t x, int16_t y) { DrawGradientHLine(y, at(x, -40), at(x, 40), 0, 255); }},
        {"DrawTexturedHLine", [&](int16_t x, int16_t y) {
           DrawTexturedHLine(y, at(x, -40), at(x, 40), 0, 15, 0, 15, texture);
         }},
        {"PutSprite", [&](int16_t x, int16_t y) { PutSprite(at(x, -20), at(y, -15), sprite); }},
        {"PutSprite keyed", [&](int16_t x, int16_t y) {
           SetTransparentColor(int32_t{sprite[SpriteHeaderBytes]});
           PutSprite(at(x, -20), at(y, -15), sprite);
           // The key is screen state that outlives the call; left set, it would affect the sprite
           // procedures further down the table.
           SetTransparentColor(-1);
         }},
        {"PutRow", [&](int16_t x, int16_t y) {
           for (int dy = -10; dy <= 10; ++dy)
             PutRow(at(y, dy), at(x, -20), at(x, 20), std::span(sprite).subspan(SpriteHeaderBytes));
         }},
        {"PutRotatedSprite", [&](int16_t x, int16_t y) { PutRotatedSprite(x, y, 30, 1.5f, sprite); }},
        {"DrawText", [&](int16_t x, int16_t y) { DrawText(at(x, -40), at(y, -8), "Clip me!", 211, 1); }},
        {"DrawText transparent", [&](int16_t x, int16_t y) { DrawText(at(x, -40), at(y, -8), "Clip me!", 212, -1); }},
        {"LoadBmp", [&](int16_t x, int16_t y) {
           // The name is const and shared by all the draws, so each call works on its own copy.
           std::string name = bmp;
           LoadBmp(name, at(x, -11), at(y, -8));
         }},
        {"LoadPcx", [&](int16_t x, int16_t y) {
           std::string name = pcx;
           LoadPcx(name, at(x, -11), at(y, -8));
         }},
        {"LoadGif", [&](int16_t, int16_t) {
           // Ignores the origin: the drawing stays the same while the clip moves with the origin.
           std::string name = gif;
           LoadGif(name, 30, 20);
         }},
        {"PutEmsImage", [&](int16_t x, int16_t y) { PutEmsImage(at(x, -20), at(y, -15), ems); }},
        {"PutXmsImage", [&](int16_t x, int16_t y) { PutXmsImage(at(x, -20), at(y, -15), xms); }},
        {"rv::DrawPicture", [&](int16_t x, int16_t y) { rv::DrawPicture(loaded, x - 11, y - 8); }},
    };
    // Taken once per depth, since the page's size changes with the mode.
    const Bytes background = DrawnFrom([] {});
    // The shaded procedures store one byte per pixel whatever the mode:
    // their columns are byte columns.
    const auto bytePixels = [](std::string_view name) {
      return name == "FillGouraudTriangle" || name == "DrawGradientHLine";
    };
    for (const auto& [name, draw] : drawings)
      for (const Origin& origin : Origins) {
        // Relies on no clip being set at this point, which the clearing at the end of each inner
        // round ensures. One reference serves all the clips at this origin.
        const Bytes unclipped = DrawnFrom([&] { draw(origin.X, origin.Y); });
        for (const Clip& clip : Clips) {
          SCOPED_TRACE(std::string(name) + " at (" + std::to_string(origin.X) + ", " + std::to_string(origin.Y) +
                       "), clip " + clip.What + ", depth " + std::to_string(depth));
          // Worked out in 32 bits because the widest clip does not fit 16: at x = 200 it runs from
          // -69800 to 70200.
          const int32_t left = origin.X + clip.Left, top = origin.Y + clip.Top;
          const int32_t right = origin.X + clip.Right, bottom = origin.Y + clip.Bottom;
          SetClipRectangle(left, top, right, bottom);
          const Bytes clipped = DrawnFrom([&] { draw(origin.X, origin.Y); });
          // Cleared before the comparison, so the next origin's reference drawing is made without
          // a clip.
          ClearClipRectangle();
          ExpectMasked(clipped, unclipped, background, {left, top, right, bottom}, bytePixels(name));
        }
      }
  }
}

TEST_F(ClipEverywhereTest, ReadsCapturesAndTheCursorSeeTheWholeTarget) {
  int16_t depth = 8;
  SetMode640x480(depth);
  PaintBackground();
  const Bytes before(Page().begin(), Page().end());
  // Far from every pixel read or captured below, so a read that obeyed the clip would be noticed.
  SetClipRectangle(300, 200, 310, 210);
  const auto stored = [&](int x, int y) { return before[size_t(y) * Screen.BytesPerLine + size_t(x)]; };

  EXPECT_EQ(GetPixel(5, 6), stored(5, 6));
  Bytes row(4);
  GetRow(7, 0, 3, row);
  EXPECT_EQ(row, Bytes(before.begin() + 7 * 640, before.begin() + 7 * 640 + 4));
  Bytes sprite(SpriteBufferBytes(2, 2));
  GetSprite(1, 1, 2, 2, sprite);
  // With one byte per pixel, the fourth byte after the header is the bottom right pixel of the 2 x
  // 2 sprite, (2, 2).
  EXPECT_EQ(sprite[SpriteHeaderBytes + 3], stored(2, 2));
  // A captured image put back without the clip is the picture it was taken from.
  const uint16_t ems = EmsAlloc(64), xms = XmsAlloc(64);
  CaptureEmsImage(20, 20, 27, 27, ems);
  CaptureXmsImage(40, 20, 47, 27, xms);
  // Putting images back is drawing and obeys the clip, so it has to go first. The clearing that
  // follows makes sure that the pixels found later come from the images.
  ClearClipRectangle();
  ClearScreen(0);
  PutEmsImage(20, 20, ems);
  PutXmsImage(40, 20, xms);
  // Both ends of the last captured row: columns 20 and 27 from the EMS image, 40 and 47 from the
  // XMS one.
  for (const int x : {20, 27, 40, 47}) EXPECT_EQ(Page()[size_t(27) * 640 + size_t(x)], stored(x, 27)) << x;

  // The cursor is drawn whole far from the clip, and hiding it restores what was under it.
  PaintBackground();
  SetClipRectangle(300, 200, 310, 210);
  Mouse.MouseX = 100, Mouse.MouseY = 50;
  ShowCursor();
  EXPECT_EQ(Page()[size_t(51) * 640 + 101], 0x0F) << "the arrow's inside";
  HideCursor();
  // The repainted background equals the copy taken at the start, so any pixel the cursor failed to
  // restore breaks the equality.
  EXPECT_TRUE(std::ranges::equal(Page(), before));
  EXPECT_EQ(Screen.Clip.Left, 300) << "the program's clip survives the cursor";
}

// The rv layer's rectangle turns into the video core's, far corners and
// all, including one whose far corner passes the int range.
TEST_F(ClipEverywhereTest, TheLayersRectangleBecomesTheCoresClip) {
  struct Case {
    rv::Rect Given;
    ClipRectangle Held;
  };
  // The far corner is position + size - 1, as in 10 + 30 - 1 = 39. Near corners are held to 0
  // through 0x10000 and far ones to -1 through 0xFFFF, so an empty or out-of-range rectangle ends
  // with its far corner before its near one. INT_MIN + INT_MAX - 1 is -2, held as -1.
  const Case cases[] = {
      {{10, 20, 30, 40}, {10, 20, 39, 59}},
      {{-5, -6, 10, 10}, {0, 0, 4, 3}},
      {{10, 10, 0, 0}, {10, 10, 9, 9}},
      {{INT_MAX - 1, 0, INT_MAX, 5}, {0x10000, 0, 0xFFFF, 4}},
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, -1, -1}},
  };
  for (const Case& c : cases) {
    rv::SetClip(c.Given);
    EXPECT_EQ(Screen.Clip.Left, c.Held.Left);
    EXPECT_EQ(Screen.Clip.Top, c.Held.Top);
    EXPECT_EQ(Screen.Clip.Right, c.Held.Right);
    EXPECT_EQ(Screen.Clip.Bottom, c.Held.Bottom);
  }
  rv::ClearClip();
  EXPECT_EQ(Screen.Clip.Right, ClipRectangle{}.Right);
}

}  // namespace
}  // namespace rvtest
