// PCX rows handed over whole against the same packets drawn pixel by pixel,
// and the depths PutPixel does not draw, where only the runs are stored.
#include "gfx/mode_select.h"
#include "imagefiles/pcx_reader.h"
#include "tests/imagefiles/image_files_support.h"

namespace rvtest {
namespace {

// A 128-byte header, the packets, the marker and a palette of zeros.
Bytes PcxFile(uint16_t rows, uint16_t bytesPerLine, const Bytes& packets) {
  Bytes file(128 + packets.size() + 1 + 768, 0);
  file[0] = 10;
  file[3] = 8;
  file[10] = uint8_t(rows - 1);
  file[66] = uint8_t(bytesPerLine);
  file[67] = uint8_t(bytesPerLine >> 8);
  std::copy(packets.begin(), packets.end(), file.begin() + 128);
  file[128 + packets.size()] = 12;
  return file;
}

class PcxRowsTest : public ImageFileTest {
 protected:
  void Draw(const Bytes& file, int16_t x, int16_t y) {
    WriteFile(Path("rows.pcx"), file);
    std::string name = Path("rows.pcx");
    LoadPcx(name, x, y);
  }
};

TEST_F(PcxRowsTest, RowsEndAtTheTargetAndAtColumn32767) {
  int16_t depth = 32;
  SetGraphicsMode(640, 480, depth);
  // Two rows of 700 pixels: literals and runs, the second row cut by the
  // target's right edge and both by its left edge.
  Bytes packets;
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 100; ++i) packets.insert(packets.end(), {uint8_t(i % 150), 0xC6, uint8_t(200 + i % 50)});
  Draw(PcxFile(2, 700, packets), -3, 478);
  for (int16_t column : {0, 1, 2, 3, 4, 5, 6, 636, 637, 638, 639}) {
    const int32_t picture = column + 3;
    const int i = picture / 7;
    const uint32_t expected = picture % 7 == 0 ? uint32_t(i % 150) : uint32_t(200 + i % 50);
    EXPECT_EQ(StoredPixel(column, 478), expected) << column;
    EXPECT_EQ(StoredPixel(column, 479), expected) << column;
  }
  // A run reaching past column 32767 stops there; nothing is wrapped.
  int16_t eight = 8;
  SetMode320x200(eight);
  Draw(PcxFile(1, 8, {0xC8, 9}), 32764, 0);
  EXPECT_EQ(ScreenRow(0, 320), Bytes(320, 0));
}

TEST_F(PcxRowsTest, InADepthPutPixelDoesNotDrawOnlyRunsAreStored) {
  int16_t depth = 8;
  SetMode320x200(depth);
  Screen.BitsPerPixel = 4;  // a depth whose pixels PutPixel leaves alone
  Draw(PcxFile(1, 6, {1, 0xC2, 5, 2, 0xC2, 7}), 0, 0);
  Screen.BitsPerPixel = 8;
  EXPECT_EQ(ScreenRow(0, 7), (Bytes{0, 5, 5, 0, 7, 7, 0}));
}

}  // namespace
}  // namespace rvtest
