// The BMP reader against files ImageMagick writes, hand-made fixtures of
// its edge cases, and the faults it must not have.
#include <sys/stat.h>

#include "gfx/mode_select.h"
#include "imagefiles/bmp_reader.h"
#include "imagefiles/file_names.h"
#include "imagefiles/stop.h"
#include "tests/imagefiles/image_files_support.h"
#include "tests/imagefiles/bmp_fixture.h"
#include "machine/machine.h"

namespace rvtest {
namespace {

// Clearing the low three bits before the division makes every result even and at most 62: 255
// becomes 248 / 4 = 62, 128 becomes 32 and 7 becomes 0. A plain division by 4 would give 63 for
// 255.
uint8_t BmpDac(uint8_t c) { return static_cast<uint8_t>((c & 0xF8) / 4); }

// Packs 8-bit components the way the display stores them: 5:5:5 for format 1, 5:6:5 for format 2,
// otherwise four bytes with blue lowest. Low bits are cut off, not rounded. The fourth byte counts
// only in the last case, since the 16-bit layouts have no room for it.
uint32_t Expected(int16_t format, uint8_t r, uint8_t g, uint8_t b, uint8_t fourth) {
  if (format == 1) return (r / 8u) << 10 | (g / 8u) << 5 | b / 8u;
  if (format == 2) return (r / 8u) << 11 | (g / 4u) << 5 | b / 8u;
  return b | g << 8 | r << 16 | uint32_t{fourth} << 24;
}

class BmpReaderTest : public ImageFileTest {
 protected:
  // Calls that keep the default name overwrite one another's file, so a test that needs two files
  // at once must name them.
  std::string Fixture(const BmpFixture& fixture, const std::string& name = "fixture.bmp") {
    WriteFile(Path(name), fixture.Bytes());
    return Path(name);
  }
  // Takes the name by value because LoadBmp writes the completed name back into its argument. A
  // test that checks the completed name has to call LoadBmp itself.
  void Load(std::string name, int16_t x = 0, int16_t y = 0) { LoadBmp(name, x, y); }
  static bool ScreenBlank(int width, int height) {
    for (int16_t y = 0; y < height; ++y)
      for (const uint8_t byte : ScreenRow(y, width))
        if (byte != 0) return false;
    return true;
  }
};

// The widths are chosen for the row ends: 7 four-bit pixels leave half a byte over, 33 eight-bit
// pixels pad to 36 bytes, and 5 true-colour pixels take 15 bytes padded to 16.
struct MadeBmp {
  const char* Name;
  int Colours;  // 12 gives a 4-bit file, 200 an 8-bit one, 0 a 24-bit one
  int Width;
  int Height;
};

const MadeBmp MadeBmps[] = {
    {"pal4_odd", 12, 7, 5},    {"pal4_even", 12, 8, 5},   {"pal8_odd", 200, 33, 20},
    {"pal8_even", 200, 34, 20}, {"rgb24_odd", 0, 5, 4}, {"rgb24_even", 0, 6, 4},
};

// Only palette or true colour is decided here; whether a palette file gets 4 or 8 bits follows
// from the number of colours in the picture. Compression is switched off because the reader
// refuses compressed files.
std::string BmpOptions(int colours) {
  return colours ? "-type Palette -compress None" : "-type TrueColor -compress None";
}

TEST_F(BmpReaderTest, PaletteFilesDrawTheirColoursThroughTheDac) {
  int16_t depth = 8;
  for (const MadeBmp& made : MadeBmps) {
    if (made.Colours == 0) continue;
    SCOPED_TRACE(made.Name);
    SetMode320x200(depth);
    const Bytes picture = RandomPicture(made.Width, made.Height, made.Colours, 7);
    const std::string file = Make(made.Width, made.Height, picture, BmpOptions(made.Colours), std::string("BMP3:") + made.Name + ".bmp");
    // Offset 28 holds the low byte of the bits-per-pixel field, which is enough for these depths.
    // The check makes sure that both the 4-bit and the 8-bit path are really exercised.
    const uint16_t bits = ReadFile(file)[28];
    ASSERT_EQ(bits, made.Colours == 12 ? 4 : 8);
    // A position other than the origin, so that a reader that ignored x or y would fail the
    // comparison.
    Load(file, 3, 2);
    ExpectPaletteScreen(Decode(file), made.Width, made.Height, 3, 2, BmpDac);
  }
}

TEST_F(BmpReaderTest, EveryDepthBecomesDirectColourOn15_16And32BitDisplays) {
  for (const int16_t requested : {int16_t{15}, int16_t{16}, int16_t{32}}) {
    for (const MadeBmp& made : MadeBmps) {
      SCOPED_TRACE(std::string(made.Name) + " at " + std::to_string(requested));
      int16_t depth = requested;
      SetMode640x480(depth);
      // True-colour entries have a colour count of 0, so they get 50 colours for the picture
      // itself.
      const Bytes picture = RandomPicture(made.Width, made.Height, made.Colours ? made.Colours : 50, 9);
      const std::string file = Make(made.Width, made.Height, picture, BmpOptions(made.Colours), std::string("BMP3:") + made.Name + ".bmp");
      Load(file);
      const Bytes reference = Decode(file);
      // Palette entries keep the file's reserved byte (0); true-colour pixels get 20h.
      const uint8_t fourth = made.Colours ? 0 : 0x20;
      for (int y = 0; y < made.Height; ++y)
        for (int x = 0; x < made.Width; ++x) {
          const size_t at = 3 * size_t(y * made.Width + x);
          ASSERT_EQ(StoredPixel(int16_t(x), int16_t(y)),
                    Expected(Library.PixelFormatCode, reference[at], reference[at + 1], reference[at + 2], fourth))
              << "pixel (" << x << ", " << y << ")";
        }
    }
  }
}

TEST_F(BmpReaderTest, TrueColourOnAPaletteDisplayDrawsNothingAndSaysNothing) {
  int16_t depth = 8;
  SetMode320x200(depth);
  const std::string file = Make(5, 4, RandomPicture(5, 4, 20, 3), BmpOptions(0), "BMP3:true.bmp");
  // A status of -1 means that the call returned by itself instead of ending the program.
  EXPECT_EQ(RunToEnd([&] { Load(file); }), -1);
  EXPECT_TRUE(ScreenBlank(320, 8));
}

TEST_F(BmpReaderTest, RowsOffTheScreenAreNeitherReadNorDrawn) {
  int16_t depth = 8;
  SetMode320x200(depth);
  const Bytes picture = RandomPicture(30, 20, 200, 5);
  const std::string file = Make(30, 20, picture, BmpOptions(200), "BMP3:clip.bmp");
  // Cleared only after the file is made, so that the count covers the reader's own requests.
  machine::ClearRequestCounts();
  Load(file, -4, -3);
  // Header, palette, and the 17 rows from picture row 3 on.
  EXPECT_EQ(machine::RequestCount(machine::Request::FileRead), 2u + 17u);
  const Bytes reference = Decode(file);
  Bytes shifted;
  // Cuts the reference to what stays visible: columns 4 to 29 and rows 3 to 19, which is 26 by 17
  // pixels at the screen's origin.
  for (int y = 3; y < 20; ++y)
    for (int x = 4; x < 30; ++x) shifted.insert(shifted.end(), &reference[3 * (y * 30 + x)], &reference[3 * (y * 30 + x) + 3]);
  ExpectPaletteScreen(shifted, 26, 17, 0, 0, BmpDac);

  machine::ClearRequestCounts();
  Load(file, 0, 190);  // rows from the screen's height on are skipped
  EXPECT_EQ(machine::RequestCount(machine::Request::FileRead), 2u + 10u);
}

TEST_F(BmpReaderTest, PaletteColourConvertsByDisplayFormat) {
  BmpFixture fixture;
  fixture.Palette.assign(256, {0, 0, 0, 0});
  fixture.Palette[1] = {7, 128, 255, 0};  // blue, green, red
  fixture.Pixels = {1, 0, 0, 0};
  const std::string file = Fixture(fixture);
  int16_t depth = 8;
  SetMode320x200(depth);
  Load(file);
  // 255 gives 248 / 4 = 62, 128 gives 32, and 7 loses all its bits and gives 0.
  EXPECT_EQ(DacEntry(1), (Rgb{62, 32, 0}));
  depth = 15;
  SetMode640x480(depth);
  Load(file);
  // Red 31 << 10 is 7C00h and green 16 << 5 is 200h; blue 7 / 8 is 0.
  EXPECT_EQ(StoredPixel(0, 0), 0x7E00u);
  depth = 16;
  SetMode640x480(depth);
  Load(file);
  // Green has six bits here: red 31 << 11 is F800h and green 32 << 5 is 400h.
  EXPECT_EQ(StoredPixel(0, 0), 0xFC00u);
}

TEST_F(BmpReaderTest, FourBitOddWidthExpandsHighHalfFirstAndDropsTheLastLowHalf) {
  BmpFixture fixture;
  fixture.Bits = 4;
  fixture.Width = 5;
  fixture.Palette.assign(16, {0, 0, 0, 0});
  fixture.Pixels = {0x12, 0x34, 0x56, 0x00};
  int16_t depth = 8;
  SetMode320x200(depth);
  // A marker just right of the picture: if the unused low half of 56h were drawn, it would turn
  // this 9 into a 6.
  PutPixel(5, 0, 9);
  Load(Fixture(fixture));
  EXPECT_EQ(ScreenRow(0, 6), (Bytes{1, 2, 3, 4, 5, 9}));
}

TEST_F(BmpReaderTest, TrueColourRowStrideIncludesTheWritersPadding) {
  BmpFixture fixture;
  fixture.Bits = 24;
  fixture.Width = 3;
  fixture.Height = 2;
  // Bottom row (1, 2, 3), then top row (4, 5, 6), each padded to 12 bytes;
  // one trailing byte fewer than the height changes nothing.
  fixture.Pixels = {1, 0, 0, 2, 0, 0, 3, 0, 0, 0xEE, 0xEE, 0xEE, 4, 0, 0, 5, 0, 0, 6, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
  // No image size is declared, so the stride comes from the length: 25 bytes / 2 rows = 12, the
  // remainder being dropped.
  int16_t depth = 32;
  SetMode640x480(depth);
  Load(Fixture(fixture));
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(StoredPixel(int16_t(x), 0), uint32_t(4 + x) | 0x20000000u);
    EXPECT_EQ(StoredPixel(int16_t(x), 1), uint32_t(1 + x) | 0x20000000u);
  }
}

// Data after the pixels (an embedded colour profile) is not row padding
// when the header declares the standard rows; without that declaration the
// file's length still decides.
TEST_F(BmpReaderTest, DataAfterDeclaredRowsDoesNotShearThePicture) {
  // Rows of 3 pixels, 9 bytes padded to 12; the bottom row is 1, 2, 3, the
  // top row 4, 5, 6.
  const Bytes rows = {1, 0, 0, 2, 0, 0, 3, 0, 0, 0, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0, 0, 0, 0};
  // The file now holds 24 + 40 = 64 bytes after the palette position, so a stride taken from the
  // length is 64 / 2 = 32.
  Bytes withProfile = rows;
  withProfile.insert(withProfile.end(), 40, 0x77);
  const Bytes wideRows = {1, 0, 0, 2, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* What;
    uint32_t ImageSize;
    Bytes Pixels;
    Bytes Top, Bottom;  // the first byte of each drawn pixel
  };
  const Bytes sheared = {0x77, 0x77, 0x77};  // stride 32: the top row is read from the profile
  // In the third case only 19 of the 24 declared bytes exist, so the length decides again: 19 / 2
  // = 9. The top row then starts at byte 9, still in the bottom row's padding, and its pixels
  // begin with 0, 4 and 5. In the last case both ways give 32 / 2 = 16.
  const Case cases[] = {
      {"declared standard rows, profile after them", 24, withProfile, {4, 5, 6}, {1, 2, 3}},
      {"size 0 declared: the stride from the length", 0, withProfile, sheared, {1, 2, 3}},
      {"declared rows that the file does not hold", 24, Bytes(rows.begin(), rows.end() - 5), {0, 4, 5}, {1, 2, 3}},
      {"16-byte rows declared as such", 32, wideRows, {4, 5, 6}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    BootFresh();
    BmpFixture fixture;
    fixture.Bits = 24;
    fixture.Width = 3;
    fixture.Height = 2;
    fixture.ImageSize = c.ImageSize;
    fixture.Pixels = c.Pixels;
    int16_t depth = 32;
    SetMode640x480(depth);
    Load(Fixture(fixture));
    for (int x = 0; x < 3; ++x) {
      // The lowest byte of a stored 32-bit pixel is blue, which is also the first byte of each
      // pixel in the file.
      EXPECT_EQ(StoredPixel(int16_t(x), 0) & 0xFF, c.Top[x]) << x;
      EXPECT_EQ(StoredPixel(int16_t(x), 1) & 0xFF, c.Bottom[x]) << x;
    }
  }
}

// The palette starts at 14 + the header size, so at 54, 122 or 138. A reader fixed to 54 would
// find the zero filling of the larger headers and set entry 0 to black.
TEST_F(BmpReaderTest, PaletteIsTakenWhereTheInformationHeaderEnds) {
  for (const uint32_t infoSize : {40u, 108u, 124u}) {
    SCOPED_TRACE(infoSize);
    BmpFixture fixture;
    fixture.InfoHeaderSize = infoSize;
    fixture.Palette.assign(256, {0, 0, 0, 0});
    fixture.Palette[0] = {40, 80, 160, 0};
    fixture.Pixels = {0, 0, 0, 0};
    int16_t depth = 8;
    SetMode320x200(depth);
    Load(Fixture(fixture));
    EXPECT_EQ(DacEntry(0), (Rgb{40, 20, 10}));
  }
}

// Files whose numbers leave nothing sound to draw: no row is drawn, no
// huge buffer is made, the call returns.
TEST_F(BmpReaderTest, UnsoundGeometryDrawsNothing) {
  struct Case {
    const char* What;
    int32_t Width, Height;
    int64_t PixelDataOffset;
  };
  // Cut to 16 bits, 3000000 becomes -14656 and 2000000 becomes -31616. The offset FFFFFFF0h is -16
  // as a signed number. With 8 pixel bytes for 30000 rows, the stride from the length is 0.
  const Case cases[] = {
      {"width 0", 0, 2, -1},
      {"negative width", -4, 2, -1},
      {"height 0", 4, 0, -1},
      {"top-down rows", 4, -2, -1},
      {"huge, negative in 16 bits", 3000000, 2000000, -1},
      {"pixel data beyond the file", 4, 2, 100000},
      {"pixel data offset negative", 4, 2, 0xFFFFFFF0},
      {"fewer pixel bytes than rows", 4, 30000, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    BmpFixture fixture;
    fixture.Width = c.Width;
    fixture.Height = c.Height;
    fixture.PixelDataOffset = c.PixelDataOffset;
    fixture.Palette.assign(256, {255, 255, 255, 0});
    // Index 1 everywhere, because ScreenBlank looks for bytes other than 0 and would miss pixels
    // drawn with index 0.
    fixture.Pixels.assign(8, 1);
    int16_t depth = 8;
    SetMode320x200(depth);
    EXPECT_EQ(RunToEnd([&] { Load(Fixture(fixture)); }), -1);
    EXPECT_TRUE(ScreenBlank(320, 200));
  }
}

TEST_F(BmpReaderTest, ATruncatedFileDrawsZerosForWhatIsMissing) {
  BmpFixture fixture;
  fixture.Width = 4;
  fixture.Height = 2;
  fixture.Palette.assign(256, {0, 0, 0, 0});
  fixture.Pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes bytes = fixture.Bytes();
  // Two pixel bytes are left: the stride, taken from the length, becomes 1.
  bytes.resize(bytes.size() - 6);
  WriteFile(Path("cut.bmp"), bytes);
  int16_t depth = 8;
  SetMode320x200(depth);
  EXPECT_EQ(RunToEnd([&] { Load(Path("cut.bmp")); }), -1);
  // With a stride of 1 the top row starts at the second byte left and the bottom row at the first,
  // so the 2 appears in both; the bytes past the end come out as 0.
  EXPECT_EQ(ScreenRow(0, 4), (Bytes{2, 0, 0, 0}));
  EXPECT_EQ(ScreenRow(1, 4), (Bytes{1, 2, 0, 0}));
}

TEST_F(BmpReaderTest, NamesAreCompletedOnlyWithoutADot) {
  // Trailing blanks go before the ending is added, and a dot in the folder part also counts as a
  // dot, so OLD.DIR\PIC stays as given.
  const std::pair<std::string, std::string> cases[] = {
      {"PIC", "PIC.bmp"}, {"PIC   ", "PIC.bmp"}, {"PIC.BMP", "PIC.BMP"}, {"OLD.DIR\\PIC", "OLD.DIR\\PIC"},
      {"   ", ".bmp"},
  };
  for (const auto& [given, completed] : cases) {
    std::string name = given;
    CompleteDotlessName(name, ".bmp", true);
    EXPECT_EQ(name, completed) << "'" << given << "'";
  }
}

TEST_F(BmpReaderTest, TheCallersVariableKeepsTheCompletedName) {
  BmpFixture fixture;
  fixture.Palette.assign(256, {0, 0, 0, 0});
  fixture.Pixels = {7, 0, 0, 0};
  Fixture(fixture, "PIC.bmp");
  int16_t depth = 8;
  SetMode320x200(depth);
  std::string name = Path("PIC  ");
  LoadBmp(name, 0, 0);
  EXPECT_EQ(name, Path("PIC.bmp"));
  // Index 7 comes from PIC.bmp, which shows that the completed name was also the one opened.
  EXPECT_EQ(GetPixel(0, 0), 7);
}

TEST_F(BmpReaderTest, AnEmptyNameOpensNothing) {
  machine::ClearRequestCounts();
  std::string name;
  // An empty name has to stay empty: completing it would give ".bmp", as a name of blanks does
  // above, and lead to an open.
  LoadBmp(name, 0, 0);
  EXPECT_EQ(machine::RequestCount(machine::Request::FileOpen), 0u);
  EXPECT_EQ(name, "");
}

TEST_F(BmpReaderTest, AReadOnlyFileIsStillRead) {
  BmpFixture fixture;
  fixture.Palette.assign(256, {0, 0, 0, 0});
  fixture.Pixels = {5, 0, 0, 0};
  const std::string file = Fixture(fixture, "locked.bmp");
  // From here on an open that asks for write access is refused to an ordinary user, so the reader
  // has to manage with reading alone.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  int16_t depth = 8;
  SetMode320x200(depth);
  Load(file);
  EXPECT_EQ(GetPixel(0, 0), 5);
}

TEST_F(BmpReaderTest, RefusedFilesStopWithTheirMessage) {
  BmpFixture oneBit;
  oneBit.Bits = 1;
  BmpFixture compressed;
  Bytes rle = compressed.Bytes();
  // Byte 30 is the low byte of the compression field, where 1 means 8-bit run lengths. BmpFixture
  // has no member for it, so the finished bytes are patched.
  rle[30] = 1;
  WriteFile(Path("rle.bmp"), rle);
  const std::pair<std::string, std::string> cases[] = {
      {Path("missing.bmp"), "Unknown type."},
      {Path("rle.bmp"), "Unknown type."},
      {Fixture(oneBit, "one.bmp"), "Bit type not supported"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    int16_t depth = 8;
    SetMode320x200(depth);
    // A plain copy for the lambda: capturing a structured binding needs a newer compiler than clang 14.
    const std::string file = name;
    EXPECT_TRUE(StopsWith([&] { Load(file); }, message));
  }
  EXPECT_TRUE(fs::exists(Path("missing.bmp")));  // the open made it, and it stays
}

}  // namespace
}  // namespace rvtest
