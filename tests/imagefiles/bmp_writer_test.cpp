// SaveBmp: the header figures, the palette from the DAC, the rows per
// pixel format, read back by ImageMagick and by LoadBmp.
#include <cmath>

#include "gfx/mode_select.h"
#include "imagefiles/bmp_header.h"
#include "imagefiles/bmp_reader.h"
#include "imagefiles/bmp_writer.h"
#include "imagefiles/dac.h"
#include "machine/console.h"
#include "offscreen/ems.h"
#include "offscreen/images.h"
#include "video/framebuffer.h"
#include "tests/imagefiles/image_files_support.h"
#include "tests/support/small_disk.h"
#include "video/shapes.h"

namespace rvtest {
namespace {

BmpHeader HeaderOf(const Bytes& file) {
  std::array<uint8_t, BmpHeaderBytes> bytes{};
  std::copy_n(file.begin(), BmpHeaderBytes, bytes.begin());
  return ParseBmpHeader(bytes);
}

// Something in every row and column, in many colours.
void DrawPattern() {
  for (int16_t y = 0; y < GetScreenHeight(); y += 7) DrawHLine(y, 0, 400, (y * 37) & 0xFFFFFF);
  for (int16_t x = 0; x < 640; x += 5) DrawLine(x, 0, x, 479, (x * 101 + 13) & 0xFFFFFF, 0xFFFF);
}

Bytes StoredScreen() {
  Bytes all;
  for (int16_t y = 0; y < GetScreenHeight(); ++y) {
    Bytes row(size_t(Library.GraphicsWidth) * Screen.BytesPerPixel);
    GetRow(y, 0, int16_t(Library.GraphicsWidth - 1), row);
    all.insert(all.end(), row.begin(), row.end());
  }
  return all;
}

class BmpWriterTest : public ImageFileTest {
 protected:
  Bytes Save(const std::string& name) {
    std::string fileName = Path(name);
    SaveBmp(fileName);
    return ReadFile(fileName);
  }
};

TEST_F(BmpWriterTest, EightBitScreenWithItsPaletteReadsBackEverywhere) {
  int16_t depth = 8;
  SetMode320x200(depth);
  DrawPattern();
  SetDacEntry(1, {63, 32, 10});
  const Bytes file = Save("shot8.bmp");
  ASSERT_EQ(file.size(), 65078u);
  const BmpHeader header = HeaderOf(file);
  EXPECT_EQ(header.FileSize, 65078u);
  EXPECT_EQ(header.PixelDataOffset, 1078u);
  EXPECT_EQ(header.ImageSize, 64000u);
  EXPECT_EQ(header.BitsPerPixel, 8);
  EXPECT_EQ(header.InfoHeaderSize, 40u);
  EXPECT_EQ(header.Width, 320);
  EXPECT_EQ(header.Height, 200);
  EXPECT_EQ(Bytes(&file[54 + 4], &file[54 + 8]), (Bytes{41, 130, 255, 0}));

  // ImageMagick sees each pixel's DAC colour widened by round(d x 4.05).
  const Bytes decoded = Decode(Path("shot8.bmp"));
  const Bytes screen = StoredScreen();
  const auto widen = [](uint8_t d) { return uint8_t(std::nearbyint(d * 4.050000190734863)); };
  for (size_t i = 0; i < screen.size(); ++i) {
    const Rgb dac = DacEntry(screen[i]);
    ASSERT_EQ((Rgb{decoded[3 * i], decoded[3 * i + 1], decoded[3 * i + 2]}),
              (Rgb{widen(dac.Red), widen(dac.Green), widen(dac.Blue)}))
        << i;
  }

  // LoadBmp gives the pixels back and the palette with the low bit cleared.
  SetMode320x200(depth);
  std::string name = Path("shot8.bmp");
  LoadBmp(name, 0, 0);
  EXPECT_EQ(StoredScreen(), screen);
  EXPECT_EQ(DacEntry(1), (Rgb{62, 32, 10}));
}

TEST_F(BmpWriterTest, PaletteBytesRoundTheWidenedDacValue) {
  int16_t depth = 8;
  SetMode320x200(depth);
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {63, 255}, {32, 130}, {10, 41}, {50, 203}};
  for (uint8_t i = 0; i < std::size(cases); ++i) SetDacEntry(i, {cases[i].first, 0, 0});
  const Bytes file = Save("palette.bmp");
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(file[54 + 4 * i + 2], cases[i].second) << i;
}

TEST_F(BmpWriterTest, DirectColourScreensBecomeTwentyFourBitFiles) {
  // 640 x 480 gives 1920 bytes a row at all three depths.
  for (const int16_t requested : {int16_t{15}, int16_t{16}, int16_t{32}}) {
    SCOPED_TRACE(requested);
    int16_t depth = requested;
    SetMode640x480(depth);
    DrawPattern();
    PutPixel(0, 479, 0xFFFFFF);  // the last row is written first
    const Bytes file = Save("direct.bmp");
    ASSERT_EQ(file.size(), 921654u);
    const BmpHeader header = HeaderOf(file);
    EXPECT_EQ(header.FileSize, 921654u);
    EXPECT_EQ(header.PixelDataOffset, 54u);
    EXPECT_EQ(header.ImageSize, 921600u);
    EXPECT_EQ(header.BitsPerPixel, 24);
    // White: 7FFFh gives 248 three times; 5:6:5 keeps a green of 252.
    const uint8_t white = requested == 32 ? 255 : 248;
    const uint8_t green = requested == 16 ? 252 : white;
    EXPECT_EQ(Bytes(&file[54], &file[57]), (Bytes{white, green, white}));

    // ImageMagick sees each pixel's components scaled to 8 bits.
    const Bytes decoded = Decode(Path("direct.bmp"));
    for (int16_t y = 0; y < 480; y += 13)
      for (int16_t x = 0; x < 640; x += 3) {
        const int32_t colour = GetPixel(x, y);  // 00RRGGBBh in the mode's own component widths
        const int greenShift = requested == 16 ? 2 : 3;
        const int shift = requested == 32 ? 0 : 3;
        const Rgb expected{uint8_t(((colour >> 16) & 0xFF) << shift),
                           uint8_t(((colour >> 8) & 0xFF) << (requested == 32 ? 0 : greenShift)),
                           uint8_t((colour & 0xFF) << shift)};
        const size_t at = 3 * (size_t(y) * 640 + size_t(x));
        ASSERT_EQ((Rgb{decoded[at], decoded[at + 1], decoded[at + 2]}), expected) << x << ", " << y;
      }

    // LoadBmp on the same display gives the same pixels: on 32 bits with
    // its 20h in the fourth byte, on 15 bits without the top bit, which is
    // no colour there.
    const Bytes screen = StoredScreen();
    SetMode640x480(depth);
    std::string name = Path("direct.bmp");
    LoadBmp(name, 0, 0);
    const Bytes back = StoredScreen();
    for (size_t i = 0; i < screen.size(); ++i) {
      const bool fourth = requested == 32 && i % 4 == 3;
      const uint8_t expected = requested == 15 && i % 2 == 1 ? screen[i] & 0x7F : screen[i];
      ASSERT_EQ(back[i], fourth ? 0x20 : expected) << i;
    }
  }
}

// Off the screen the file shows the target itself: its width and height in
// the header and its rows padded to whole words, so that ImageMagick and
// LoadBmp read it whole. (With the mode's size in the header an EMS
// surface's file was far shorter than its header said, and a virtual screen
// taller than the mode lost its lower rows.)
TEST_F(BmpWriterTest, EmsSurfacesAndVirtualScreensAreSavedAsThemselves) {
  enum class Kind { Surface, VirtualScreen, ScreenOfVirtualSize };
  struct Case {
    int16_t Depth;
    Kind Target;
    int16_t Width, Height;
    uint32_t RowBytes;
  };
  const Case cases[] = {{8, Kind::Surface, 101, 37, 104},
                        {32, Kind::Surface, 101, 37, 304},
                        {16, Kind::VirtualScreen, 70, 1000, 212},
                        {8, Kind::VirtualScreen, 640, 1000, 640},
                        // The screen itself, 1000 lines high in a 480-line mode.
                        {8, Kind::ScreenOfVirtualSize, 640, 1000, 640},
                        {32, Kind::ScreenOfVirtualSize, 640, 1000, 1920}};
  // In every depth's range: a colour per row and a few per column.
  const auto colour = [](int16_t x, int16_t y) { return ((x & 31) << 16) | ((y & 31) << 8) | ((x + y) & 31); };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Depth << " kind " << static_cast<int>(c.Target) << " " << c.Width);
    int16_t depth = c.Depth;
    SetMode640x480(depth);
    if (c.Target == Kind::ScreenOfVirtualSize) {
      SetVirtualScreen(c.Width, c.Height);
      ASSERT_EQ(GetScreenHeight(), c.Height);
    } else {
      const uint16_t handle = EmsAlloc(int32_t{c.Width} * c.Height * Screen.BytesPerPixel);
      if (c.Target == Kind::VirtualScreen) {
        DefineVirtualScreen(handle, c.Width, c.Height, 1);
        DrawToVirtualScreen(1);
      } else {
        SetEmsTarget(static_cast<int16_t>(handle), c.Width, c.Height);
      }
    }
    for (int16_t y = 0; y < c.Height; ++y) DrawHLine(y, 0, int16_t(c.Width - 1), colour(0, y));
    for (int16_t x = 0; x < c.Width; ++x) PutPixel(x, int16_t(x * 7 % c.Height), colour(x, 1));

    const Bytes file = Save("target.bmp");
    const uint32_t offset = c.Depth == 8 ? 1078 : 54;
    ASSERT_EQ(file.size(), offset + c.RowBytes * uint32_t(c.Height));
    const BmpHeader header = HeaderOf(file);
    EXPECT_EQ(header.Width, c.Width);
    EXPECT_EQ(header.Height, c.Height);
    EXPECT_EQ(header.ImageSize, c.RowBytes * uint32_t(c.Height));
    EXPECT_EQ(header.FileSize, file.size());
    EXPECT_EQ(Decode(Path("target.bmp")).size(), 3u * size_t(c.Width) * size_t(c.Height));

    // LoadBmp on a cleared target of the same kind draws the same picture;
    // a 32-bit pixel comes back with 20h in its fourth byte.
    std::vector<int32_t> saved;
    for (int16_t y = 0; y < c.Height; ++y)
      for (int16_t x = 0; x < c.Width; ++x) saved.push_back(GetPixel(x, y));
    ClearScreen(0);
    std::string name = Path("target.bmp");
    LoadBmp(name, 0, 0);
    size_t i = 0;
    for (int16_t y = 0; y < c.Height; ++y)
      for (int16_t x = 0; x < c.Width; ++x, ++i)
        ASSERT_EQ(GetPixel(x, y) & 0xFFFFFF, saved[i] & 0xFFFFFF) << x << ", " << y;
  }
}

// The header's sizes are 32 bits: a surface of more pixel bytes is refused
// with a message instead of a file whose header wraps.
TEST_F(BmpWriterTest, ASurfaceTooLargeForTheFormatEndsTheProgramWithAMessage) {
  int16_t depth = 16;
  SetMode640x480(depth);
  SetEmsTarget(77, 32767, -1);  // 98304 bytes a 24-bit row, 65535 rows: 6.4 GB
  std::string name = Path("huge.bmp");
  EXPECT_EQ(RunToEnd([&] { SaveBmp(name); }), ImageFileErrorStatus);
  EXPECT_FALSE(fs::exists(name));
  EXPECT_EQ(machine::ConsoleLines().back(), "Cannot write " + name + ": too large for a BMP file");
}

TEST_F(BmpWriterTest, SavingOverALongerFileLeavesExactlyTheNewLength) {
  WriteFile(Path("old.bmp"), Bytes(200000, 0xAB));
  int16_t depth = 8;
  SetMode320x200(depth);
  EXPECT_EQ(Save("old.bmp").size(), 65078u);
}

TEST_F(BmpWriterTest, NamesAreCompletedAndAnEmptyNameWritesNothing) {
  int16_t depth = 8;
  SetMode320x200(depth);
  std::string name = Path("SHOT   ");
  SaveBmp(name);
  EXPECT_EQ(name, Path("SHOT.bmp"));
  EXPECT_TRUE(fs::exists(name));
  machine::ClearRequestCounts();
  std::string empty;
  SaveBmp(empty);
  EXPECT_EQ(machine::RequestCount(machine::Request::FileOpen), 0u);
}

// A full disk: the message as ever, and no half-written file under the
// name, whether it was new or held an older picture.
TEST_F(BmpWriterTest, AFullDiskLeavesNoHalfWrittenFile) {
  const SmallDisk disk("rv_full", 128);  // a 640x480 picture needs 308 KB, 320x200 65 KB
  SKIP_WITHOUT_DISK(disk);
  int16_t depth = 8;
  SetMode640x480(depth);
  WriteFile(disk.In("old.bmp"), Bytes(100, 0xAB));
  for (const char* file : {"new.bmp", "old.bmp"}) {
    SCOPED_TRACE(file);
    std::string name = disk.In(file);
    EXPECT_EQ(RunToEnd([&] { SaveBmp(name); }), ImageFileErrorStatus);
    EXPECT_EQ(machine::ConsoleLines().back(), "Cannot write " + name);
    EXPECT_EQ(disk.Names(), std::vector<std::string>{"old.bmp"});
    EXPECT_EQ(ReadFile(disk.In("old.bmp")), Bytes(100, 0xAB));
    SetMode640x480(depth);
  }
  // What fits is written whole.
  SetMode320x200(depth);
  EXPECT_EQ(Save(disk.In("old.bmp")).size(), 65078u);
  EXPECT_EQ(disk.Names(), std::vector<std::string>{"old.bmp"});
}

TEST_F(BmpWriterTest, AFileThatCannotBeWrittenEndsTheProgramWithAMessage) {
  int16_t depth = 8;
  SetMode320x200(depth);
  std::string name = Path("no_such_folder/shot.bmp");
  EXPECT_EQ(RunToEnd([&] { SaveBmp(name); }), ImageFileErrorStatus);
  EXPECT_TRUE(machine::TextModeActive());
}

}  // namespace
}  // namespace rvtest
