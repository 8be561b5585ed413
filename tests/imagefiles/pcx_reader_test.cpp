// The PCX reader against files ImageMagick writes and hand-made packets.
#include <cmath>

#include "imagefiles/file_names.h"
#include "imagefiles/pcx_reader.h"
#include "tests/imagefiles/image_files_support.h"

namespace rvtest {
namespace {

struct PcxFixture {
  uint8_t Manufacturer = 10;
  uint8_t Bits = 8;
  uint16_t YMin = 0, YMax = 0;
  uint16_t BytesPerLine = 4;
  uint8_t Planes = 1;
  Bytes Packets;
  std::array<Rgb, 256> Palette{};

  Bytes File() const {
    Bytes file(128, 0);
    file[0] = Manufacturer;
    file[3] = Bits;
    file[6] = uint8_t(YMin);
    file[7] = uint8_t(YMin >> 8);
    file[10] = uint8_t(YMax);
    file[11] = uint8_t(YMax >> 8);
    file[65] = Planes;
    file[66] = uint8_t(BytesPerLine);
    file[67] = uint8_t(BytesPerLine >> 8);
    file.insert(file.end(), Packets.begin(), Packets.end());
    file.push_back(12);
    for (const Rgb& c : Palette) file.insert(file.end(), {c.Red, c.Green, c.Blue});
    return file;
  }
};

class PcxReaderTest : public ImageFileTest {
 protected:
  void SetUp() override {
    ImageFileTest::SetUp();
    int16_t depth = 8;
    SetMode320x200(depth);
  }
  std::string Fixture(const PcxFixture& fixture) {
    WriteFile(Path("fixture.pcx"), fixture.File());
    return Path("fixture.pcx");
  }
  static void Load(std::string name, int16_t x = 0, int16_t y = 0) { LoadPcx(name, x, y); }
};

uint8_t PcxReference(uint8_t c) { return static_cast<uint8_t>(std::floor(c / 4.050000190734863)); }

TEST_F(PcxReaderTest, ImageMagickFilesDrawTheirColoursThroughTheDac) {
  for (const int width : {33, 34}) {
    SCOPED_TRACE(width);
    // Fewer colours than C0h: ImageMagick's PCX writer leaves some indices
    // of C0h and more unescaped at the end of a line.
    const std::string file =
        Make(width, 20, RandomPicture(width, 20, 150, 13), "-type Palette", "PCX:w" + std::to_string(width) + ".pcx");
    ASSERT_EQ(ReadFile(file)[3], 8);
    const Rgb entry0 = DacEntry(0);
    Load(file, 2, 1);
    // Entry 0 is never loaded: where the file uses it, the old colour shows.
    const Bytes reference = Decode(file);
    for (int y = 0; y < 20; ++y) {
      const Bytes row = ScreenRow(int16_t(1 + y), 2 + width);
      for (int x = 0; x < width; ++x) {
        const uint8_t* c = &reference[3 * size_t(y * width + x)];
        const uint8_t index = row[size_t(2 + x)];
        const Rgb expected = index == 0 ? entry0 : Rgb{PcxReference(c[0]), PcxReference(c[1]), PcxReference(c[2])};
        ASSERT_EQ(DacEntry(index), expected) << "pixel (" << x << ", " << y << ")";
      }
    }
  }
}

TEST_F(PcxReaderTest, PaletteComponentsDivideBy405RoundingDown) {
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {4, 0}, {5, 1}, {81, 19}, {162, 39}, {243, 59}, {255, 62}};
  for (const auto& [component, dac] : cases) EXPECT_EQ(PcxDacComponent(component), dac) << int{component};
  for (int c = 0; c < 256; ++c) EXPECT_EQ(PcxDacComponent(uint8_t(c)), PcxReference(uint8_t(c))) << c;
}

TEST_F(PcxReaderTest, RunsPaintTheirCountAndStayOnTheirRow) {
  PcxFixture fixture;
  fixture.YMax = 1;
  fixture.BytesPerLine = 6;
  // C5h 7: five pixels of 7; C0h 9 paints nothing and does not advance;
  // C3h 3 passes the row's end and is drawn in full, but the next packet
  // starts the next row.
  fixture.Packets = {0xC5, 7, 0xC0, 9, 0xC3, 3, 0xC4, 8, 1};
  PutPixel(9, 0, 5);
  Load(Fixture(fixture));
  EXPECT_EQ(ScreenRow(0, 10), (Bytes{7, 7, 7, 7, 7, 3, 3, 3, 0, 5}));
  // The bound counts packets, not bytes: with runs in the data the reads go
  // on into the palette marker (12), drawn as a pixel.
  EXPECT_EQ(ScreenRow(1, 6), (Bytes{8, 8, 8, 8, 1, 12}));
}

TEST_F(PcxReaderTest, PaddingColumnsDrawUpToTheScreensBytesPerLine) {
  PcxFixture fixture;
  fixture.BytesPerLine = 6;  // a 4-pixel picture with two padding bytes
  fixture.Packets = {1, 1, 1, 1, 4, 4};
  Load(Fixture(fixture), 10, 0);
  EXPECT_EQ(ScreenRow(0, 17), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4, 4, 0}));
  // Columns are tested in the picture's own numbers: at x = -2 the padding
  // of a 322-byte line falls on screen columns 318 and 319, yet column 320
  // and beyond of the picture is not drawn on a 320-byte screen.
  fixture.BytesPerLine = 322;
  fixture.Packets.assign(322, 6);
  Load(Fixture(fixture), -2, 1);
  EXPECT_EQ(GetPixel(317, 1), 6);
  EXPECT_EQ(GetPixel(318, 1), 0);
  EXPECT_EQ(GetPixel(319, 1), 0);
}

TEST_F(PcxReaderTest, DecodingEndsAfterTheLastRow) {
  PcxFixture fixture;
  fixture.YMin = 2;
  fixture.YMax = 0;  // three rows, in either order
  fixture.BytesPerLine = 1;
  fixture.Packets = {1, 2, 3, 4, 5};
  Load(Fixture(fixture));
  for (int16_t y = 0; y < 5; ++y) EXPECT_EQ(GetPixel(0, y), y < 3 ? y + 1 : 0) << y;
}

TEST_F(PcxReaderTest, ThePaletteLoadsEntries1To255AndDacEntryZeroKeepsItsColour) {
  PcxFixture fixture;
  fixture.Palette[0] = {255, 255, 255};
  fixture.Palette[1] = {81, 162, 243};
  fixture.Palette[255] = {243, 0, 81};
  const Rgb before = DacEntry(0);
  Load(Fixture(fixture));
  EXPECT_EQ(DacEntry(0), before);
  EXPECT_EQ(DacEntry(1), (Rgb{19, 39, 59}));
  EXPECT_EQ(DacEntry(255), (Rgb{59, 0, 19}));
}

// Rows are counted against the screen's height in the picture's own
// numbers: at y = -2 picture row 200 still lands on screen row 198, and
// decoding ends before row 201, which would be screen row 199.
TEST_F(PcxReaderTest, APictureTallerThanTheScreenEndsOneRowPastTheScreensHeight) {
  PcxFixture fixture;
  fixture.YMax = 249;
  fixture.BytesPerLine = 1;
  for (int row = 0; row < 250; ++row) fixture.Packets.push_back(uint8_t(row % 150 + 1));
  Load(Fixture(fixture), 0, -2);
  EXPECT_EQ(GetPixel(0, 0), 3);
  EXPECT_EQ(GetPixel(0, 198), 200 % 150 + 1);
  EXPECT_EQ(GetPixel(0, 199), 0);
}

// Files too short for their palette or with lines of no bytes: the call
// ends, without touching the DAC where there is no palette to read.
TEST_F(PcxReaderTest, ShortFilesAndEmptyLinesEndQuietly) {
  PcxFixture fixture;
  fixture.Palette[1] = {255, 0, 0};
  Bytes shortFile = fixture.File();
  shortFile.resize(895);
  WriteFile(Path("short.pcx"), shortFile);
  const Rgb before = DacEntry(1);
  EXPECT_EQ(RunToEnd([&] { Load(Path("short.pcx")); }), -1);
  EXPECT_EQ(DacEntry(1), before);

  fixture.BytesPerLine = 0;
  fixture.YMax = 199;
  fixture.Packets.assign(1000, 0xC3);
  EXPECT_EQ(RunToEnd([&] { Load(Fixture(fixture)); }), -1);
}

// Header and palette without a marker or packets: long enough for the
// palette, so it is loaded, and nothing is drawn.
TEST_F(PcxReaderTest, HeaderAndPaletteAloneLoadThePalette) {
  PcxFixture fixture;
  fixture.Palette[1] = {255, 0, 0};
  Bytes file = fixture.File();
  file.erase(file.begin() + 128);  // the marker
  ASSERT_EQ(file.size(), 896u);
  WriteFile(Path("bare.pcx"), file);
  PutPixel(0, 0, 5);
  EXPECT_EQ(RunToEnd([&] { Load(Path("bare.pcx")); }), -1);
  EXPECT_EQ(DacEntry(1), (Rgb{62, 0, 0}));
  EXPECT_EQ(GetPixel(0, 0), 5);
}

TEST_F(PcxReaderTest, AMissingFileIsCreatedAndNothingHappens) {
  EXPECT_EQ(RunToEnd([&] { Load(Path("none")); }), -1);
  EXPECT_TRUE(fs::exists(Path("none.PCX")));
}

TEST_F(PcxReaderTest, RefusedFilesStopWithTheirMessage) {
  PcxFixture notPcx;
  notPcx.Manufacturer = 5;
  notPcx.Bits = 4;  // the first test comes first
  PcxFixture fourBit;
  fourBit.Bits = 4;
  // 8 bits in three planes is a 24-bit picture (it was drawn, each plane
  // as a row, as noise).
  PcxFixture threePlanes;
  threePlanes.Planes = 3;
  const std::pair<PcxFixture, std::string> cases[] = {
      {notPcx, "Unknown type."}, {fourBit, "Not an 8 bit image."}, {threePlanes, "Not an 8 bit image."}};
  for (const auto& [fixture, message] : cases) {
    SCOPED_TRACE(message);
    SetUp();
    const std::string file = Fixture(fixture);
    EXPECT_TRUE(StopsWith([&] { Load(file); }, message));
  }
  // As ImageMagick writes a true-colour picture.
  SetUp();
  const std::string file = Make(6, 4, RandomPicture(6, 4, 200, 3), "-type TrueColor", "PCX:true.pcx");
  ASSERT_EQ(ReadFile(file)[65], 3);
  EXPECT_TRUE(StopsWith([&] { Load(file); }, "Not an 8 bit image."));
}

TEST_F(PcxReaderTest, NamesWithoutADotGetPcx) {
  const std::pair<std::string, std::string> cases[] = {
      {"PIC", "PIC.PCX"}, {"PIC.pcx", "PIC.pcx"}, {"OLD.DIR\\PIC", "OLD.DIR\\PIC"}, {"PIC ", "PIC .PCX"}};
  for (const auto& [given, completed] : cases) {
    std::string name = given;
    CompleteDotlessName(name, ".PCX", false);
    EXPECT_EQ(name, completed);
  }
}

}  // namespace
}  // namespace rvtest
