/*
 * Captures screen rectangles into XMS blocks and draws them back, comparing pixels and, for the
 * fast path, the logged moves. CaptureXmsImage records the image's size under its handle, and
 * PutXmsImage draws by handle alone, so a capture has to come first. The transparent colour
 * chooses the way back: -1 moves rows straight to the screen, another key sends them through a
 * conventional buffer. Between capture and drawing the tests overwrite the screen, so old pixels
 * cannot pass for drawn ones.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "gfx/library_state.h"
#include "gfx/mode_select.h"
#include "offscreen/images.h"
#include "offscreen/table_block.h"
#include "offscreen/xms.h"
#include "offscreen_support.h"
#include "video/framebuffer.h"
#include "video/shapes.h"
#include "video/sprites.h"

namespace {

using machine::Request;

// Setting bit 0 keeps the value odd, so it is never 0 and stands out from the black fill and from
// key 0.
int32_t Pattern(int x, int y) { return ((x * 5 + y * 11) & 0xFF) | 1; }

void PaintPattern(int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) PutPixel(int16_t(x), int16_t(y), Pattern(x, y));
}

// Row by row from the top left, so element 0 is the pixel at (x0, y0).
std::vector<int32_t> Pixels(int x0, int y0, int x1, int y1) {
  std::vector<int32_t> pixels;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) pixels.push_back(GetPixel(int16_t(x), int16_t(y)));
  return pixels;
}

class OffscreenXmsImages : public rvtest::OffscreenTest {
 protected:
  // The moves of one image's rows: its handle at the source end.
  std::vector<machine::LoggedRequest> MovesFrom(uint16_t handle) {
    // B packs the source handle in its high 16 bits and the destination handle in its low 16.
    std::vector<machine::LoggedRequest> moves;
    for (const auto& move : rvtest::LoggedOf(Request::XmsMove))
      if (move.B >> 16 == handle) moves.push_back(move);
    return moves;
  }
};

TEST_F(OffscreenXmsImages, ColourKeyLeavesKeyedPixelsAndUnkeyedRowsGoInOneMove) {
  int16_t depth = 8;
  SetMode320x200(depth);
  FillBox(0, 0, 19, 9, 0);
  FillBox(5, 0, 14, 9, 6);  // key-coloured border columns around a band of 6
  const uint16_t handle = XmsAlloc(200);
  CaptureXmsImage(0, 0, 19, 9, handle);

  FillBox(0, 0, 319, 199, 9);
  SetTransparentColor(0);
  PutXmsImage(100, 100, handle);
  // Image columns 0 to 4 and 15 to 19 hold the key. Screen x 104 is column 4 and x 115 is column
  // 15, so both keep the 9 beneath; x 105 is column 5, the first of the band.
  EXPECT_EQ(GetPixel(104, 100), 9) << "0 is the key";
  EXPECT_EQ(GetPixel(105, 109), 6);
  EXPECT_EQ(GetPixel(115, 105), 9);

  SetTransparentColor(-1);
  rvtest::StartRequestLog();
  PutXmsImage(100, 100, handle);
  const auto moves = MovesFrom(handle);
  ASSERT_EQ(moves.size(), 10u) << "one move per row";
  for (const auto& move : moves) EXPECT_EQ(move.A, 20u);
  EXPECT_EQ(moves[0].B & 0xFFFF, 0u) << "to the screen, handle 0";
  EXPECT_EQ(GetPixel(104, 100), 0);
}

TEST_F(OffscreenXmsImages, RowCrossingABankIsRight) {
  // 640x480x8, 640 bytes a line: line 102 is bytes 65280..65919, crossing
  // from bank 0 into bank 1 at x = 256.
  int16_t depth = 8;
  SetMode640x480(depth);
  PaintPattern(0, 100, 639, 104);
  const auto before = Pixels(0, 100, 639, 104);
  const uint16_t handle = XmsAlloc(640 * 5);
  CaptureXmsImage(0, 100, 639, 104, handle);
  FillBox(0, 0, 639, 479, 0);
  for (const int32_t key : {-1, 0}) {  // the fast path, and the keyed slow one (no pixel is 0)
    SetTransparentColor(key);
    FillBox(0, 100, 639, 104, 0);
    PutXmsImage(0, 100, handle);
    EXPECT_EQ(Pixels(0, 100, 639, 104), before) << "key " << key;
  }
  // The lines just above and below the image must stay black, which shows a row written to the
  // wrong bank or line.
  EXPECT_EQ(GetPixel(0, 99), 0);
  EXPECT_EQ(GetPixel(0, 105), 0);
}

TEST_F(OffscreenXmsImages, SixteenBitImageLeftOfTheScreenComesBackUnchanged) {
  int16_t depth = 16;
  SetMode640x480(depth);
  ASSERT_EQ(Screen.BytesPerPixel, 2);
  // Columns 0 to 31 fit in the five bits above bit 11, so each pixel of the visible part, columns
  // 0 to 29, has its own value.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) PutPixel(int16_t(x), int16_t(y), int32_t(x << 11 | y << 5 | 3));
  const auto before = Pixels(0, 5, 29, 14);
  const uint16_t handle = XmsAlloc(40 * 10 * 2);
  // Columns -10 to 29 make 40, and the recorded MaxX of 39 counts those off the screen too, so
  // rows keep their full length in the block.
  CaptureXmsImage(-10, 5, 29, 14, handle);
  EXPECT_EQ(RecordedXmsImageSize(handle)->MaxX, 39);
  FillBox(0, 0, 639, 479, 0);
  PutXmsImage(-10, 5, handle);
  EXPECT_EQ(Pixels(0, 5, 29, 14), before);
  EXPECT_EQ(GetPixel(30, 5), 0);
  // Drawn at x = 0 the image shows its 10 columns from left of the screen first.
  PutXmsImage(0, 30, handle);
  // before[0] came from screen x 0, which is image column 10.
  EXPECT_EQ(GetPixel(10, 30), before[0]);
}

TEST_F(OffscreenXmsImages, HandlesSharingALowByteShareTheirSize) {
  int16_t depth = 8;
  SetMode320x200(depth);
  EnsureTableBlock();
  std::vector<uint16_t> handles;
  // The test needs two live handles with the same low byte; here the 17th repeats that of the
  // first, and the assertions below confirm it.
  for (int i = 0; i < 17; ++i) handles.push_back(XmsAlloc(100));
  const uint16_t first = handles[0], second = handles[16];
  ASSERT_EQ(first & 0xFF, second & 0xFF) << std::hex << first << " " << second;
  ASSERT_NE(first, second);
  CaptureXmsImage(0, 0, 9, 9, first);
  CaptureXmsImage(0, 0, 4, 2, second);
  // The second capture overwrote the shared entry, so the first handle now reports 5 x 3 instead
  // of 10 x 10.
  const auto size = RecordedXmsImageSize(first);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->MaxX, 4);
  EXPECT_EQ(size->MaxY, 2);
}

TEST_F(OffscreenXmsImages, TooSmallBlockMovesNoRowPastItsEnd) {
  int16_t depth = 8;
  SetMode320x200(depth);
  PaintPattern(0, 0, 99, 19);
  // Ten rows take 1000 of the 1024 bytes; row 10 would need bytes 1000 to 1099 and is dropped
  // whole.
  const uint16_t handle = XmsAlloc(100);  // 1 KB: rows 0..9 of a 100-pixel image
  CaptureXmsImage(0, 0, 99, 19, handle);
  FillBox(0, 0, 319, 199, 0);
  for (const int32_t key : {-1, 255}) {
    SetTransparentColor(key);
    PutXmsImage(0, 0, handle);
    EXPECT_EQ(GetPixel(99, 9), Pattern(99, 9));
    EXPECT_EQ(GetPixel(0, 10), 0) << "row 10 lies past the block";
  }
}

TEST_F(OffscreenXmsImages, EnginesNeedRoomForTheVisibleRow) {
  int16_t depth = 8;
  SetMode320x200(depth);
  PaintPattern(0, 0, 99, 0);
  const uint16_t handle = XmsAlloc(100);
  // Half of the 100 bytes a visible row needs, so both engines must give up before touching the
  // buffer or the screen.
  platform::ConventionalBuffer small(50);
  std::ranges::fill(small.Bytes(), uint8_t{0xCC});
  SetTransparentColor(255);  // the slow path, through the buffer
  ScreenToXmsImage({small.Address(), small.Bytes()}, 0, 0, handle, 99, 0);
  XmsImageToScreen({small.Address(), small.Bytes()}, 0, 1, handle, 99, 0);
  EXPECT_TRUE(std::ranges::all_of(small.Bytes(), [](uint8_t b) { return b == 0xCC; }));
  EXPECT_EQ(GetPixel(0, 1), 0);
}

}  // namespace
