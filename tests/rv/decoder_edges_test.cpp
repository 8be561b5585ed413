// The pictures' edges: colours rounded to the nearest, the palette lookup
// against a search of every entry, see-through pixels, files cut short,
// indices past the palette, kinds refused by name, and declared sizes that
// the data does not back.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "retrovga/retrovga.h"
#include "tests/imagefiles/bmp_fixture.h"
#include "tests/imagefiles/gif_fixture.h"
#include "tests/imagefiles/image_files_support.h"

namespace {

using rvtest::BmpFixture;
using rvtest::Bytes;

class DecoderEdgeTest : public rvtest::ImageFileTest {};

int Widened(int value, int bits) { return bits == 5 ? (value << 3) | (value >> 2) : (value << 2) | (value >> 4); }

TEST_F(DecoderEdgeTest, RgbIsTheNearestShownValueInFifteenAndSixteenBits) {
  for (const int16_t wanted : {int16_t{15}, int16_t{16}}) {
    int16_t depth = wanted;
    SetMode640x480(depth);
    const int greenBits = depth == 16 ? 6 : 5;
    for (int c = 0; c < 256; ++c) {
      const int32_t colour = rv::Rgb(uint8_t(c), uint8_t(c), uint8_t(c));
      const int red = colour >> 16, green = (colour >> 8) & 0xFF;
      // The nearest, and of two as near the lower.
      const auto nearest = [c](int chosen, int v, int bits) {
        const int gap = std::abs(Widened(chosen, bits) - c), other = std::abs(Widened(v, bits) - c);
        return gap < other || (gap == other && chosen <= v);
      };
      for (int v = 0; v < 32; ++v) ASSERT_TRUE(nearest(red, v, 5)) << c << " " << v;
      for (int v = 0; v < (1 << greenBits); ++v) ASSERT_TRUE(nearest(green, v, greenBits)) << c << " " << v;
    }
  }
}

TEST_F(DecoderEdgeTest, PaletteLookupFindsWhatASearchOfEveryEntryFinds) {
  std::mt19937 random(5);
  for (int round = 0; round < 4; ++round) {
    std::array<uint8_t, 768> palette{};
    // Few distinct colours in later rounds: ties, and the lowest index must win.
    const unsigned distinct = round == 0 ? 256 : 8u >> round;
    std::vector<uint8_t> colours(3 * distinct);
    for (uint8_t& c : colours) c = static_cast<uint8_t>(random());
    for (size_t i = 0; i < 256; ++i) std::copy_n(&colours[3 * (random() % distinct)], 3, &palette[3 * i]);
    rv::PaletteLookup lookup(palette);
    for (int k = 0; k < 3000; ++k) {
      const uint8_t r = uint8_t(random()), g = uint8_t(random()), b = uint8_t(random());
      int best = 0, bestDistance = INT32_MAX;
      for (int i = 0; i < 256; ++i) {
        const int dr = palette[3 * i] - r, dg = palette[3 * i + 1] - g, db = palette[3 * i + 2] - b;
        if (dr * dr + dg * dg + db * db < bestDistance) best = i, bestDistance = dr * dr + dg * dg + db * db;
      }
      ASSERT_EQ(lookup.Nearest(r, g, b), best) << int(r) << " " << int(g) << " " << int(b) << " round " << round;
    }
  }
  // A tie exactly at a cell's bound: (8, 8, 8), the corner of its cell
  // farthest from entry 1 (12, 12, 12), is as near to entry 0 (4, 4, 4),
  // whose nearest point of the cell it is; the lower index must win.
  std::array<uint8_t, 768> boundTie{};
  boundTie.fill(255);
  std::fill_n(&boundTie[0], 3, uint8_t{4});
  std::fill_n(&boundTie[3], 3, uint8_t{12});
  EXPECT_EQ(rv::PaletteLookup(boundTie).Nearest(8, 8, 8), 0);
}

// Black pixels made see-through by the file show what was on the screen,
// with or without a key; the others are drawn.
TEST_F(DecoderEdgeTest, SeeThroughPixelsAreLeftOut) {
  constexpr int Width = 9, Height = 5;
  Bytes rgb = rvtest::RandomPicture(Width, Height, 6, 2);
  for (size_t k = 0; k < rgb.size(); k += 3)
    if (k % 4 == 0) rgb[k] = rgb[k + 1] = rgb[k + 2] = 0;
  const struct {
    const char* Target;
    int16_t Depth;
  } cases[] = {{"GIF:t.gif", 8}, {"GIF:t.gif", 32}, {"PNG32:t.png", 32}, {"PNG8:t8.png", 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Target + std::string(" ") + std::to_string(c.Depth));
    const std::string path = Make(Width, Height, rgb, "-transparent black", c.Target);
    int16_t depth = c.Depth;
    SetMode640x480(depth);
    const rv::Picture picture = rv::LoadPicture(path);
    ASSERT_TRUE(picture) << picture.Error;
    ASSERT_EQ(picture.Transparent.size(), size_t(Width * Height));
    for (const bool keyed : {false, true}) {
      ClearScreen(7);
      if (keyed) rv::DrawPicture(picture, 1, 1, rv::KeyOf(picture, 1, 0));
      else rv::DrawPicture(picture, 1, 1);
      for (int k = 0; k < Width * Height; ++k) {
        const int x = k % Width, y = k / Width;
        const bool black = rgb[3 * size_t(k)] == 0 && rgb[3 * size_t(k) + 1] == 0 && rgb[3 * size_t(k) + 2] == 0;
        EXPECT_EQ(picture.Transparent[size_t(k)] != 0, black) << k;
        const bool keyedOut = keyed && rv::KeyOf(picture, x, y) == rv::KeyOf(picture, 1, 0);
        const uint32_t expected = black || keyedOut ? 7u : static_cast<uint32_t>(rv::KeyOf(picture, x, y));
        EXPECT_EQ(StoredPixel(int16_t(x + 1), int16_t(y + 1)), expected) << x << ", " << y << " keyed " << keyed;
      }
    }
  }
}

TEST_F(DecoderEdgeTest, EveryFormatCutShortIsRefusedAsTruncated) {
  const Bytes rgb = rvtest::RandomPicture(40, 30, 60, 8);
  const char* const targets[] = {"BMP3:a.bmp", "BMP:rle.bmp", "GIF87:a.gif", "GIF:b.gif", "PCX:a.pcx",
                                 "PNG24:a.png", "JPEG:a.jpg"};
  for (const char* target : targets) {
    const Bytes whole = rvtest::ReadFile(Make(40, 30, rgb, "-type Palette -colors 60", target));
    std::string error;
    ASSERT_GT(rv::DecodeImage(whole, error).Width, 0) << target << ": " << error;
    for (const size_t cut : {whole.size() * 6 / 10, whole.size() * 9 / 10}) {
      const rv::DecodedImage image = rv::DecodeImage(std::span(whole).first(cut), error);
      EXPECT_EQ(image.Width, 0) << target << " cut at " << cut;
      EXPECT_NE(error.find("truncated"), std::string::npos) << target << " cut at " << cut << ": " << error;
    }
  }
}

void PutDword(Bytes& file, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

Bytes WithColoursUsed(Bytes file, uint32_t colours) {
  PutDword(file, 46, colours);
  return file;
}

// A BMP of `bits` bits compressed as `compression`, its information header
// `headerSize` bytes long. The colour masks (red, green, blue, alpha) go
// where that header keeps them: inside it at 40 from 52 bytes on (alpha
// from 56), after it in a 40-byte header (alpha only with compression 6).
Bytes BmpOfKind(uint16_t bits, uint32_t compression, uint32_t headerSize, std::array<uint32_t, 4> masks = {},
                Bytes pixels = Bytes(64, 0)) {
  BmpFixture fixture;
  fixture.Bits = bits;
  fixture.InfoHeaderSize = headerSize;
  fixture.Pixels = std::move(pixels);
  const size_t masksAfter = headerSize != 40 ? 0 : compression == 3 ? 3 : compression == 6 ? 4 : 0;
  // Four bytes each, where a palette would be, so that the pixels follow them.
  for (size_t k = 0; k < masksAfter; ++k)
    fixture.Palette.push_back({uint8_t(masks[k]), uint8_t(masks[k] >> 8), uint8_t(masks[k] >> 16), uint8_t(masks[k] >> 24)});
  Bytes file = fixture.Bytes();
  PutDword(file, 30, compression);
  const size_t masksInside = headerSize >= 56 ? 4 : headerSize >= 52 ? 3 : 0;
  for (size_t k = 0; k < masksInside; ++k) PutDword(file, 14 + 40 + 4 * k, masks[k]);
  return file;
}

// Only the entries the file declares are its palette: an index past them
// is black, not colours taken from the pixel bytes that follow.
TEST_F(DecoderEdgeTest, IndicesPastThePaletteAreBlack) {
  BmpFixture fixture;
  fixture.Width = 3;
  fixture.Palette = {{10, 20, 30, 0}, {40, 50, 60, 0}};
  fixture.Pixels = {1, 0, 200, 0};
  std::string error;
  const rv::DecodedImage image = rv::DecodeImage(WithColoursUsed(fixture.Bytes(), 2), error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(Bytes(&image.Palette[3], &image.Palette[6]), (Bytes{60, 50, 40}));
  EXPECT_EQ(Bytes(&image.Palette[600], &image.Palette[603]), (Bytes{0, 0, 0}));
  EXPECT_EQ(image.Samples, (Bytes{1, 0, 200}));
}

TEST_F(DecoderEdgeTest, KindsNotReadAreRefusedByName) {
  const struct {
    Bytes File;
    const char* Reason;
  } cases[] = {
      {BmpOfKind(64, 0, 40), "BMP bit depth 64 not supported"},
      {BmpOfKind(7, 0, 40), "BMP bit depth 7 not supported"},
      {BmpOfKind(24, 4, 40), "BMP holding a JPEG not supported"},
      {BmpOfKind(24, 5, 124), "BMP holding a PNG not supported"},
      {BmpOfKind(1, 3, 64), "OS/2 Huffman-coded BMP not supported"},
      {BmpOfKind(24, 4, 64), "OS/2 RLE24 BMP not supported"},
      {BmpOfKind(8, 9, 40), "BMP compression 9 not supported"},
      {BmpOfKind(24, 3, 40), "bit-field BMP with 24 bits not supported"},
      {BmpOfKind(16, 3, 56, {0x7C00, 0x03E0, 0, 0}), "bit-field BMP with an empty colour mask"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(rv::DecodeImage(c.File, error).Width, 0);
    EXPECT_EQ(error, c.Reason);
  }
}

// Colours in the low bytes, where the default masks do not look, and alpha
// in the top one: each header's masks are taken from where it keeps them,
// and only the headers that hold an alpha mask make pixels see-through.
TEST_F(DecoderEdgeTest, BitFieldMasksAreReadWhereTheHeaderKeepsThem) {
  constexpr std::array<uint32_t, 4> Masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
  const Bytes pixels = {0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x80};  // alpha 0, then alpha at half
  const struct {
    uint32_t HeaderSize, Compression;
    bool Alpha;
  } cases[] = {{40, 3, false}, {40, 6, true}, {52, 3, false}, {56, 3, true}, {108, 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.HeaderSize) + "-byte header, compression " + std::to_string(c.Compression));
    Bytes file = BmpOfKind(32, c.Compression, c.HeaderSize, Masks, pixels);
    PutDword(file, 18, 2);  // two pixels wide
    std::string error;
    const rv::DecodedImage image = rv::DecodeImage(file, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(image.Samples, (Bytes{0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
    EXPECT_EQ(image.Transparent, c.Alpha ? (Bytes{1, 0}) : Bytes{});
    EXPECT_EQ(image.Kind, c.Alpha ? "32-bit bit-field BMP with alpha" : "32-bit bit-field BMP");
  }
}

// OS/2 2.x headers end early, from 16 bytes on; the Windows ones are 40
// bytes and more. Each puts its palette where it ends.
TEST_F(DecoderEdgeTest, InformationHeadersOfEverySizeAreRead) {
  const struct {
    uint32_t HeaderSize;
    const char* Kind;
  } cases[] = {{16, "8-bit OS/2 BMP"}, {40, "8-bit BMP"}, {124, "8-bit BMP"}};
  for (const auto& c : cases) {
    BmpFixture fixture;
    fixture.InfoHeaderSize = c.HeaderSize;
    fixture.Palette = {{0, 0, 0, 0}, {10, 20, 30, 0}};
    fixture.Pixels = {1, 0, 0, 0};
    std::string error;
    const rv::DecodedImage image = rv::DecodeImage(fixture.Bytes(), error);
    ASSERT_EQ(error, "") << c.HeaderSize;
    EXPECT_EQ(image.Kind, c.Kind);
    EXPECT_EQ(image.Samples, (Bytes{1})) << c.HeaderSize;
    EXPECT_EQ(Bytes(&image.Palette[3], &image.Palette[6]), (Bytes{30, 20, 10})) << c.HeaderSize;
  }
}

// Run-length data that moves right and up, ends a line, copies pixels as
// they are (padded to a word) and runs past the right edge, where the run
// is cut rather than carried on to the next row; RLE4 high half first.
TEST_F(DecoderEdgeTest, RunLengthDataPlacesEachPixel) {
  const struct {
    const char* What;
    uint16_t Bits;
    int32_t Width, Height;
    Bytes Data;
    Bytes Samples;  // top row first
  } cases[] = {
      {"RLE8", 8, 4, 3,
       {1, 1, /* right 2, up 1 */ 0, 2, 2, 1, 1, 2, /* end of line */ 0, 0, /* as they are */ 0, 3, 3, 4, 5, 0,
        /* past the edge */ 2, 6, /* end */ 0, 1},
       {3, 4, 5, 6, 0, 0, 0, 2, 1, 0, 0, 0}},
      {"RLE4", 4, 7, 1, {4, 0x12, 0, 3, 0x34, 0x50, 0, 1}, {1, 2, 1, 2, 3, 4, 5}},
      {"two bytes a row, the least there can be", 8, 2, 3, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Bytes file = BmpOfKind(c.Bits, c.Bits == 8 ? 1 : 2, 40, {}, c.Data);
    PutDword(file, 18, uint32_t(c.Width));
    PutDword(file, 22, uint32_t(c.Height));
    std::string error;
    EXPECT_EQ(rv::DecodeImage(file, error).Samples, c.Samples) << error;
  }
}

// The last entry needs only its three colour bytes: a file that ends
// before its reserved byte still has that colour. (The pixel data starts
// at the palette, so the row is the first entry's blue byte, 80h: index 1.)
TEST_F(DecoderEdgeTest, APaletteEntryEndingTheFileIsRead) {
  BmpFixture fixture;
  fixture.Bits = 1;
  fixture.Palette = {{0x80, 0, 0, 0}, {10, 20, 30, 0}};
  fixture.PixelDataOffset = 54;
  Bytes file = fixture.Bytes();
  file.pop_back();
  std::string error;
  const rv::DecodedImage image = rv::DecodeImage(file, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(image.Samples, (Bytes{1}));
  EXPECT_EQ(Bytes(&image.Palette[3], &image.Palette[6]), (Bytes{30, 20, 10}));
}

constexpr std::array<uint8_t, 3> LastPcxEntry = {1, 2, 3};

// A PCX of one row: the header, the packets, and for 8 bits in one plane
// the palette's marker and a palette of zeros but for its last entry.
Bytes PcxRow(uint8_t bits, uint8_t planes, uint16_t width, uint16_t lineBytes, const Bytes& packets) {
  Bytes file(128, 0);
  file[0] = 0x0A, file[2] = 1, file[3] = bits, file[65] = planes;
  file[8] = uint8_t(width - 1), file[9] = uint8_t((width - 1) >> 8);
  file[66] = uint8_t(lineBytes), file[67] = uint8_t(lineBytes >> 8);
  file.insert(file.end(), packets.begin(), packets.end());
  if (bits == 8 && planes == 1) {
    file.push_back(0x0C);
    file.resize(file.size() + 768, 0);
    std::copy_n(LastPcxEntry.begin(), 3, file.end() - 3);
  }
  return file;
}

Bytes OnePixelPcx() { return PcxRow(8, 1, 1, 1, {5}); }

// Lines padded past the picture's width (each plane's line starts at a
// multiple of the line's bytes), and 1 bit a pixel, 0 black and 1 white.
TEST_F(DecoderEdgeTest, PcxLinesAreUnpackedAsStored) {
  std::string error;
  const Bytes padded = PcxRow(8, 3, 2, 3, {10, 20, 99, 30, 40, 99, 50, 60, 99});  // red, green, blue lines
  EXPECT_EQ(rv::DecodeImage(padded, error).Samples, (Bytes{10, 30, 50, 20, 40, 60})) << error;
  const rv::DecodedImage mono = rv::DecodeImage(PcxRow(1, 1, 3, 2, {0xA0, 0}), error);
  EXPECT_EQ(mono.Samples, (Bytes{1, 0, 1})) << error;
  EXPECT_EQ(Bytes(mono.Palette.begin(), mono.Palette.begin() + 6), (Bytes{0, 0, 0, 255, 255, 255}));
}

TEST_F(DecoderEdgeTest, PcxHeadersAndPalettesAreReadOrRefused) {
  Bytes encodingTwo = OnePixelPcx();
  encodingTwo[2] = 2;
  // Header and palette without the marker byte, the header's last filler
  // byte equal to the marker: there is still no room for the palette.
  Bytes noMarker(128 + 768, 0);
  std::copy_n(OnePixelPcx().begin(), 127, noMarker.begin());
  noMarker[127] = 0x0C;
  const struct {
    const char* What;
    Bytes File;
    const char* Reason;
  } cases[] = {
      {"encoding 2", encodingTwo, "not a PCX file"},
      {"no palette marker", noMarker, "PCX file is truncated: no palette at its end"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(rv::DecodeImage(c.File, error).Width, 0) << c.What;
    EXPECT_EQ(error, c.Reason) << c.What;
  }
  for (const uint8_t encoding : {0, 1}) {
    Bytes file = OnePixelPcx();
    file[2] = encoding;
    std::string error;
    const rv::DecodedImage image = rv::DecodeImage(file, error);
    EXPECT_EQ(image.Samples, (Bytes{5})) << int{encoding} << ": " << error;
    EXPECT_EQ(Bytes(image.Palette.end() - 3, image.Palette.end()), Bytes(LastPcxEntry.begin(), LastPcxEntry.end()));
  }
}

// A GIF87a image on a 4-entry global table, `pixels` coded as literals.
rvtest::GifFixture GifOfPixels(const std::vector<uint16_t>& pixels, uint16_t width, uint8_t rootSize = 2) {
  rvtest::GifFixture fixture;
  fixture.ScreenFlags = 0x81;
  fixture.GlobalTable.assign(12, 0);
  fixture.Background = 7;
  fixture.Width = width;
  fixture.Height = static_cast<uint16_t>(pixels.size() / width);
  fixture.RootSize = rootSize;
  fixture.Data = rvtest::PackCodes(rvtest::Literals(pixels, rootSize));
  return fixture;
}

// The picture is the logical screen as far as the image reaches, filled
// with the background: an image at left 1 of a wider screen makes three
// columns; one running past the screen's right edge loses the column past
// it, which does not wrap onto the next row.
TEST_F(DecoderEdgeTest, AGifImageSitsOnItsLogicalScreen) {
  const struct {
    const char* What;
    uint16_t ScreenWidth;
    std::vector<uint16_t> Pixels;
    uint16_t Width;
    Bytes Samples;
  } cases[] = {
      {"inside a wider screen", 5, {1, 2}, 2, {7, 1, 2}},
      {"past the screen's right edge", 3, {1, 2, 3, 1, 2, 3}, 3, {7, 1, 2, 7, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    rvtest::GifFixture fixture = GifOfPixels(c.Pixels, c.Width);
    fixture.ScreenWidth = c.ScreenWidth;
    fixture.Left = 1;
    std::string error;
    const rv::DecodedImage image = rv::DecodeImage(fixture.File(), error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(image.Width, 3);
    EXPECT_EQ(image.Samples, c.Samples);
  }
}

// Streams everyday encoders write: a clear code followed by another (a
// second reset, as other decoders read it), and two colours coded from a
// root size of 1.
TEST_F(DecoderEdgeTest, GifStreamsOfEverydayEncodersAreRead) {
  rvtest::GifFixture twoClears = GifOfPixels({1, 2, 3, 1}, 4);
  twoClears.Data = rvtest::PackCodes({{4, 3}, {4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {5, 4}});
  const struct {
    const char* What;
    rvtest::GifFixture Fixture;
    Bytes Samples;
  } cases[] = {
      {"two clear codes", twoClears, {1, 2, 3, 1}},
      {"root size 1", GifOfPixels({1, 0, 1, 1, 0}, 5, 1), {1, 0, 1, 1, 0}},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(rv::DecodeImage(c.Fixture.File(), error).Samples, c.Samples) << c.What << ": " << error;
  }
}

// A GIF screen far larger than its image, and a PNG header without the
// data it declares: neither costs the declared size.
TEST_F(DecoderEdgeTest, DeclaredSizesTheDataDoesNotBackCostNothing) {
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x20, 0x00, 0x20, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                     0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 1, 0, 0x3B};
  std::string error;
  const rv::DecodedImage image = rv::DecodeImage(gif, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(image.Width, 1);
  EXPECT_EQ(image.Height, 1);
  EXPECT_EQ(image.Samples, (Bytes{1}));
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                     0, 0, 0x40, 0, 0, 0, 0x10, 0, 8, 2, 0, 0, 0, 0, 0, 0, 0,
                     0, 0, 0, 2, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0, 0, 0, 0,
                     0, 0, 0, 0, 'I', 'E', 'N', 'D', 0, 0, 0, 0};
  EXPECT_EQ(rv::DecodeImage(png, error).Width, 0);
  EXPECT_NE(error.find("truncated"), std::string::npos) << error;
  // An uncompressed BMP is read as far as its rows go, whatever follows.
  BmpFixture fixture;
  fixture.Width = 4, fixture.Height = 2;
  fixture.Palette.assign(2, {0, 0, 0, 0});
  fixture.Pixels.assign(8, 1);
  Bytes bmp = fixture.Bytes();
  const size_t needed = bmp.size();
  bmp.resize(1 << 20, 0);
  EXPECT_EQ(rv::BytesWorthReading(std::span(bmp).first(1 << 16), int64_t{1} << 30), int64_t{1} << 16);
  EXPECT_EQ(rv::BytesWorthReading(std::span(bmp).first(needed), int64_t{1} << 30), int64_t(needed));
}

// Found by the decode fuzz target: a Huffman table of more than 256 codes
// after the first scan made stb_image write past its tables.
TEST_F(DecoderEdgeTest, AJpegHuffmanTableOfTooManyCodesIsRefused) {
  const Bytes file = rvtest::ReadFile(std::string(RV_SOURCE_DIR) + "/tests/fixtures/fuzz/decode_huffman_overflow.jpg");
  ASSERT_FALSE(file.empty());
  std::string error;
  EXPECT_EQ(rv::DecodeImage(file, error).Width, 0);
  EXPECT_EQ(error, "JPEG data is damaged (Huffman tables)");
}

}  // namespace
