// The GIF87a reader against files ImageMagick writes, and hand-made streams
// of codes for its limits, its interlace order and its faults.
#include "gfx/mode_select.h"
#include "imagefiles/file_names.h"
#include "imagefiles/gif_reader.h"
#include "imagefiles/lzw.h"
#include "tests/imagefiles/gif_fixture.h"
#include "tests/imagefiles/image_files_support.h"
#include "video/shapes.h"

namespace rvtest {
namespace {

// Root size 2: clear 4, end 5, first free 6, codes of 3 bits to begin with.
constexpr uint16_t Clear = 4, End = 5;

class GifReaderTest : public ImageFileTest {
 protected:
  void SetUp() override {
    ImageFileTest::SetUp();
    int16_t depth = 8;
    SetMode320x200(depth);
  }
  std::string Fixture(const GifFixture& fixture, const std::string& name = "fixture.gif") {
    WriteFile(Path(name), fixture.File());
    return Path(name);
  }
  static void Load(std::string name, int16_t maxX = 320, int16_t maxY = 200) { LoadGif(name, maxX, maxY); }
};

struct MadeGif {
  int Colours;  // 2, 12 and 200 give tables of 2, 16 and 256 entries
  int Width, Height;
  bool Interlaced;
  uint8_t TableFlag;
};

TEST_F(GifReaderTest, ImageMagickFilesDrawTheirColoursThroughTheDac) {
  // The 256-colour pictures are large enough for the table to fill, so the
  // code width grows through 10, 11 and 12 bits and clear codes follow.
  const MadeGif cases[] = {
      {2, 7, 5, false, 0}, {2, 8, 5, true, 0},      {12, 7, 9, false, 3},    {12, 8, 9, true, 3},
      {200, 161, 100, false, 7}, {200, 160, 100, true, 7}, {200, 33, 20, true, 7},
  };
  for (const MadeGif& made : cases) {
    const std::string name = "c" + std::to_string(made.Colours) + "w" + std::to_string(made.Width) +
                             (made.Interlaced ? "i" : "p");
    SCOPED_TRACE(name);
    ClearScreen(0);
    const std::string file = Make(made.Width, made.Height, RandomPicture(made.Width, made.Height, made.Colours, 11),
                                  made.Interlaced ? "-interlace GIF" : "-interlace None", "GIF87:" + name + ".gif");
    const Bytes bytes = ReadFile(file);
    ASSERT_EQ(bytes[10] & 0x87, 0x80 | made.TableFlag);
    Load(file);
    ExpectPaletteScreen(Decode(file), made.Width, made.Height, 0, 0, [](uint8_t c) { return uint8_t(c / 4); });
  }
}

TEST_F(GifReaderTest, TheImageGoesWhereItsDescriptorPutsIt) {
  GifFixture fixture;
  fixture.Left = 10;
  fixture.Top = 20;
  fixture.Data = PackCodes(Literals({1, 0, 1, 1}));
  PutPixel(0, 0, 9);
  Load(Fixture(fixture));
  EXPECT_EQ(ScreenRow(20, 15), (Bytes{0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 0, 1, 1, 2}));
  EXPECT_EQ(GetPixel(0, 0), 9);  // the background fill starts at (1, 1)
  EXPECT_EQ(GetPixel(1, 1), 2);
}

TEST_F(GifReaderTest, LimitsStopDrawingAtMaxXAndDecodingAtMaxY) {
  GifFixture fixture;
  fixture.Left = 1;
  fixture.Top = 1;
  fixture.Width = 8;
  fixture.Height = 3;
  std::vector<uint16_t> pixels(24, 1);
  fixture.Data = PackCodes(Literals(pixels));
  PutPixel(6, 1, 9);
  PutPixel(1, 3, 9);
  Load(Fixture(fixture), 5, 3);
  // Columns 1..4 drawn, column 5 is only filled, column 6 keeps what it had.
  EXPECT_EQ(ScreenRow(1, 7), (Bytes{0, 1, 1, 1, 1, 2, 9}));
  EXPECT_EQ(ScreenRow(2, 7), (Bytes{0, 1, 1, 1, 1, 2, 0}));
  EXPECT_EQ(GetPixel(1, 3), 2);  // row maxY: filled, never decoded
}

// Data that goes on past the image's own last row draws nothing and is not
// decoded: a 4 x 2 image with six rows of data drew four rows below its
// rectangle, and a one-row image with data that kept going decoded rows
// down to maxY (with a large maxY, billions of pixels). Past the target's
// last row the decoding ends as well.
TEST_F(GifReaderTest, DecodingEndsAtTheImagesBottomAndTheTargetsLastRow) {
  GifFixture fixture;
  fixture.Top = 1;
  fixture.Height = 2;
  fixture.Data = PackCodes(Literals(std::vector<uint16_t>(24, 1)));
  Load(Fixture(fixture));
  EXPECT_EQ(ScreenRow(2, 5), (Bytes{1, 1, 1, 1, 2}));
  for (int16_t y = 3; y < 8; ++y) EXPECT_EQ(ScreenRow(y, 5), (Bytes{0, 2, 2, 2, 2})) << y;

  struct Case {
    uint16_t Height;
    int64_t Blocks;  // sub-blocks of data the reader may take at most
  };
  // One pixel a row, 20000 rows of data in about 100 sub-blocks: an image
  // of 3 rows needs the first, one of 60000 rows on a 200-row screen two.
  for (const Case c : {Case{3, 1}, Case{60000, 2}}) {
    SCOPED_TRACE(c.Height);
    fixture.Top = 0;
    fixture.Width = 1;
    fixture.Height = c.Height;
    fixture.Data = PackCodes(Literals(std::vector<uint16_t>(20000, 1)));
    const Bytes file = fixture.File();
    ByteReader reader = MemoryReader(file);
    DrawGif(reader, 320, INT16_MAX);
    EXPECT_LE(reader.Position, int64_t{30} + c.Blocks * 256);
  }
}

TEST_F(GifReaderTest, InterlacedRowsComeInTheFourPasses) {
  for (const uint16_t top : {uint16_t{0}, uint16_t{20}}) {
    SCOPED_TRACE(top);
    GifFixture fixture;
    fixture.Top = top;
    fixture.Width = 1;
    fixture.Height = 8;
    fixture.ImageFlags = 0x40;
    fixture.RootSize = 4;  // room for pixels 0..15
    // Rows in the order of the data: 0, 4, 2, 6, 1, 3, 5, 7.
    const uint16_t order[] = {0, 4, 2, 6, 1, 3, 5, 7};
    std::vector<GifCode> codes = {{16, 5}};
    uint16_t next = 18;
    uint8_t bits = 5;
    for (size_t i = 0; i < 8; ++i) {
      codes.push_back({uint16_t(order[i] + 8), bits});
      if (i > 0 && ++next > (1u << bits) - 1) ++bits;
    }
    codes.push_back({17, bits});
    fixture.Data = PackCodes(codes);
    Load(Fixture(fixture));
    for (int16_t row = 0; row < 8; ++row) EXPECT_EQ(GetPixel(0, int16_t(top + row)), row + 8) << row;
  }
}

TEST_F(GifReaderTest, InterlacedImageReachingBelowMaxYEndsInTheFirstPass) {
  GifFixture fixture;
  fixture.Width = 1;
  fixture.Height = 32;
  fixture.ImageFlags = 0x40;
  fixture.Data = PackCodes(Literals(std::vector<uint16_t>(32, 1)));
  Load(Fixture(fixture), 5, 20);
  for (int16_t y = 0; y < 20; ++y) EXPECT_EQ(GetPixel(0, y), y % 8 == 0 ? 1 : 0) << y;
}

TEST_F(GifReaderTest, ACodeEqualToNextCodeIsThePreviousStringAndItsFirstPixel) {
  GifFixture fixture;
  fixture.Top = 1;
  fixture.Width = 5;
  // 1, then 6 (not yet in the table) = "1 1", then 6 again and the end.
  fixture.Data = PackCodes({{Clear, 3}, {1, 3}, {6, 3}, {6, 3}, {End, 4}});
  Load(Fixture(fixture));
  EXPECT_EQ(ScreenRow(1, 6), (Bytes{1, 1, 1, 1, 1, 2}));
}

// At root size 2 the table's 4090 free entries fill after 4091 codes; the
// codes after that stay 12 bits wide, add nothing and the table stops
// counting at its end.
TEST(LzwTest, AFullTableKeepsCodesOf12BitsAndCountsNoFurther) {
  std::vector<uint16_t> pixels(4100);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t(i * 7 / 3 % 4);
  const Bytes data = PackCodes(Literals(pixels));
  ByteReader file = MemoryReader(data);
  struct Collected {
    std::vector<uint16_t> Pixels;
    void Put(std::span<const uint16_t> string) { Pixels.insert(Pixels.end(), string.begin(), string.end()); }
    bool Done() const { return false; }
  } sink;
  const auto decoder = std::make_unique<LzwDecoder>();
  EXPECT_EQ(DecodeLzw(*decoder, file, 2, sink), LzwEnd::EndCode);
  EXPECT_EQ(sink.Pixels, pixels);
  EXPECT_EQ(decoder->NextCode, LzwTableSize);
  EXPECT_EQ(decoder->CodeSize, 12);
}

// The first code after a clear code is drawn as it is, a second clear
// code too (the pictures take that as a second reset).
TEST_F(GifReaderTest, AClearCodeRightAfterAClearCodeIsDrawnAsAPixel) {
  GifFixture fixture;
  fixture.Top = 1;
  fixture.Data = PackCodes({{Clear, 3}, {Clear, 3}, {1, 3}, {2, 3}, {End, 4}});
  Load(Fixture(fixture));
  EXPECT_EQ(ScreenRow(1, 5), (Bytes{4, 1, 2, 2, 2}));
}

// Palette indices are colours as PutPixel takes them, whatever the depth:
// at 16 and 32 bits each is packed for the mode, not stored as a byte.
TEST_F(GifReaderTest, IndicesArePackedAsPutPixelPacksThemAtEveryDepth) {
  GifFixture fixture;
  fixture.Top = 1;
  fixture.Height = 2;  // the first row packs the colours, the second takes them packed
  const std::vector<uint16_t> pixels = {1, 3, 2, 1, 2, 0, 3, 3};
  fixture.Data = PackCodes(Literals(pixels));
  const std::string file = Fixture(fixture);
  struct Mode {
    int16_t Width, Height, Depth;
  };
  for (const Mode mode : {Mode{320, 200, 8}, Mode{320, 200, 16}, Mode{640, 480, 32}}) {
    SCOPED_TRACE(mode.Depth);
    int16_t set = mode.Depth;
    SetGraphicsMode(mode.Width, mode.Height, set);
    ASSERT_EQ(set, mode.Depth);
    Load(file);
    // Row 0 lies above the image and its background fill.
    for (int16_t row = 0; row < 2; ++row) {
      for (int16_t x = 0; x < 4; ++x) PutPixel(x, 0, pixels[size_t(row * 4 + x)]);
      EXPECT_EQ(ScreenRow(int16_t(1 + row), 4), ScreenRow(0, 4)) << "row " << row;
    }
  }
}

TEST_F(GifReaderTest, GlobalTableGoesToTheDacInFileOrder) {
  GifFixture fixture;
  fixture.GlobalTable = {255, 3, 128, 4, 8, 252};
  fixture.Data = PackCodes(Literals({0}));
  Load(Fixture(fixture));
  EXPECT_EQ(DacEntry(0), (Rgb{63, 0, 32}));
  EXPECT_EQ(DacEntry(1), (Rgb{1, 2, 63}));
}

// Streams that once overflowed the string stack, span without end, or made
// tables too large: each ends the image and the call returns.
TEST_F(GifReaderTest, HostileStreamsEndTheImage) {
  struct Case {
    const char* What;
    std::vector<GifCode> Codes;
    bool Terminated;
    uint8_t RootSize;
    Bytes Drawn;  // row 0 from x = 0, then the background
  };
  const Case cases[] = {
      // Entries 6 and 7 are made; after a clear, the raw code 7 and a new
      // entry 6 make 6 and 7 each other's prefix.
      {"prefix loop", {{Clear, 3}, {0, 3}, {6, 3}, {0, 3}, {Clear, 4}, {7, 3}, {6, 3}, {6, 3}, {End, 3}}, true, 2,
       {0, 0, 0, 0, 7, 0, 0, 0, 7, 2}},
      // The zero bits that pad the last byte still decode as pixels 0.
      {"data ends before the end code", {{Clear, 3}, {1, 3}, {1, 3}}, true, 2, {1, 1, 0, 0, 2}},
      {"file ends inside the data", {{Clear, 3}, {1, 3}, {1, 3}, {1, 3}}, false, 2, {1, 1, 1, 0, 2}},
      {"no clear code, no end code", {{1, 3}, {0, 3}}, false, 2, {1, 0, 2}},
      // Codes of 13 bits would be needed: not even a root pixel is drawn.
      {"root size beyond 11", {{1, 13}, {1, 13}, {1, 13}}, true, 12, {2, 2, 2}},
      {"root size 255", {{1, 8}}, true, 255, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ClearScreen(0);
    GifFixture fixture;
    fixture.Left = 0;
    fixture.Top = 1;
    fixture.Width = 16;
    fixture.Height = 4;
    fixture.RootSize = c.RootSize;
    fixture.Data = PackCodes(c.Codes, c.Terminated);
    Bytes bytes = fixture.File();
    if (!c.Terminated) bytes.pop_back();  // no trailer either: the file ends in the data
    WriteFile(Path("hostile.gif"), bytes);
    EXPECT_EQ(RunToEnd([&] { Load(Path("hostile.gif")); }), -1);
    const Bytes row = ScreenRow(1, int(c.Drawn.size()));
    EXPECT_EQ(Bytes(row.begin() + 1, row.end()), Bytes(c.Drawn.begin() + 1, c.Drawn.end()));
  }
}

TEST_F(GifReaderTest, AnImageOfWidthZeroDrawsOnlyTheBackground) {
  GifFixture fixture;
  fixture.Width = 0;
  fixture.Data = PackCodes(Literals({1, 1, 1}));
  EXPECT_EQ(RunToEnd([&] { Load(Fixture(fixture), 4, 4); }), -1);
  EXPECT_EQ(GetPixel(1, 1), 2);
}

TEST_F(GifReaderTest, ExtensionsAreSkipped) {
  GifFixture fixture;
  fixture.BeforeImage = {0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0};
  fixture.Data = PackCodes(Literals({1}));
  Load(Fixture(fixture));
  EXPECT_EQ(GetPixel(0, 0), 1);
}

TEST_F(GifReaderTest, RefusedFilesStopWithTheirMessage) {
  GifFixture gif89;
  gif89.Signature = "GIF89a";
  GifFixture badScreen;
  badScreen.AfterBackground = 1;
  GifFixture trailerFirst;
  trailerFirst.BeforeImage = {0x3B};
  const std::pair<GifFixture, std::string> cases[] = {
      {gif89, "Not a GIF87a file.(GIF89a)"},
      {badScreen, "Bad screen descriptor."},
      {trailerFirst, "Unknown extension type."},
  };
  for (const auto& [fixture, message] : cases) {
    SCOPED_TRACE(message);
    SetUp();
    const std::string file = Fixture(fixture);
    EXPECT_TRUE(StopsWith([&] { Load(file); }, message));
  }
}

TEST_F(GifReaderTest, AMissingFileShowsTheSignatureMessageUpToItsZeros) {
  EXPECT_TRUE(StopsWith([&] { Load(Path("none")); }, "Not a GIF87a file.("));
  EXPECT_TRUE(fs::exists(Path("none.GIF")));
}

TEST_F(GifReaderTest, LocalColourTablesEndTheProgramWithoutAKeyWait) {
  GifFixture fixture;
  fixture.ImageFlags = 0x80;
  const std::string file = Fixture(fixture);
  EXPECT_TRUE(StopsWith([&] { Load(file); }, "Can't handle local colormaps.", false));
}

TEST_F(GifReaderTest, NamesGetGifUnlessTheyEndInIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"LOGO", "LOGO.GIF"}, {"logo.gif", "logo.gif"}, {"LOGO.PCX", "LOGO.PCX.GIF"}, {"LOGO ", "LOGO .GIF"},
      {"", ".GIF"},
  };
  for (const auto& [given, completed] : cases) {
    std::string name = given;
    CompleteGifName(name);
    EXPECT_EQ(name, completed);
  }
}

}  // namespace
}  // namespace rvtest
