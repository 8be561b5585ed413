// The pictures' edges: colours rounded to the nearest, the palette lookup
// against a search of every entry, see-through pixels, files cut short,
// indices past the palette, kinds refused by name, and declared sizes that
// the data does not back.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "retrovga/retrovga.h"
#include "tests/imagefiles/bmp_fixture.h"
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
      for (int v = 0; v < 32; ++v) ASSERT_LE(std::abs(Widened(red, 5) - c), std::abs(Widened(v, 5) - c)) << c;
      for (int v = 0; v < (1 << greenBits); ++v)
        ASSERT_LE(std::abs(Widened(green, greenBits) - c), std::abs(Widened(v, greenBits) - c)) << c;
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

Bytes WithColoursUsed(Bytes file, uint32_t colours) {
  for (int i = 0; i < 4; ++i) file[46 + size_t(i)] = static_cast<uint8_t>(colours >> (8 * i));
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
  const auto bmp = [](uint16_t bits, uint32_t compression, uint32_t headerSize,
                      std::array<uint32_t, 3> masks = {}) {
    BmpFixture fixture;
    fixture.Bits = bits;
    fixture.InfoHeaderSize = headerSize;
    fixture.Pixels.assign(64, 0);
    Bytes file = fixture.Bytes();
    for (int i = 0; i < 4; ++i) file[30 + size_t(i)] = static_cast<uint8_t>(compression >> (8 * i));
    // Headers of 52 bytes and more hold the colour masks at 40.
    for (size_t k = 0; k < masks.size(); ++k)
      for (size_t i = 0; i < 4; ++i) file[14 + 40 + 4 * k + i] = static_cast<uint8_t>(masks[k] >> (8 * i));
    return file;
  };
  const struct {
    Bytes File;
    const char* Reason;
  } cases[] = {
      {bmp(64, 0, 40), "BMP bit depth 64 not supported"},
      {bmp(7, 0, 40), "BMP bit depth 7 not supported"},
      {bmp(24, 4, 40), "BMP holding a JPEG not supported"},
      {bmp(24, 5, 124), "BMP holding a PNG not supported"},
      {bmp(1, 3, 64), "OS/2 Huffman-coded BMP not supported"},
      {bmp(24, 4, 64), "OS/2 RLE24 BMP not supported"},
      {bmp(8, 9, 40), "BMP compression 9 not supported"},
      {bmp(24, 3, 40), "bit-field BMP with 24 bits not supported"},
      {bmp(16, 3, 56, {0x7C00, 0x03E0, 0}), "bit-field BMP with an empty colour mask"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(rv::DecodeImage(c.File, error).Width, 0);
    EXPECT_EQ(error, c.Reason);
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
