// rv::LoadPicture against the library's own readers: the same file drawn
// by LoadBmp, LoadGif or LoadPcx and by DrawPicture leaves the same video
// memory (in 15- and 16-bit modes pictures take the nearest colour where
// LoadBmp cuts the low bits, so true colour is compared at 32 bits); PNG
// against ImageMagick's decode; the failures as values.
#include <gtest/gtest.h>

#include "imagefiles/bmp_reader.h"
#include "imagefiles/gif_reader.h"
#include "imagefiles/pcx_reader.h"
#include "retrovga/decoders.h"
#include "retrovga/retrovga.h"
#include "tests/imagefiles/image_files_support.h"

namespace {

using rvtest::Bytes;
using rvtest::ReadFile;
using rvtest::WriteFile;
namespace fs = std::filesystem;

constexpr int Width = 37, Height = 23;  // odd sizes: row padding, split nibbles

class PictureTest : public rvtest::ImageFileTest {
 protected:
  // Inside the fixture this name hides the library's global Screen. The rows are compared as
  // stored, so in 8 bits a match means equal indices, not equal palettes.
  static std::vector<Bytes> Screen(int width, int height) {
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) rows.push_back(ScreenRow(static_cast<int16_t>(y), width));
    return rows;
  }

  // What the reader draws at (0, 0), then what DrawPicture draws there of
  // the same file on a cleared screen.
  template <typename Reader>
  void ExpectSameAsReader(const std::string& path, Reader reader) {
    ClearScreen(0);
    reader(path);
    const auto byReader = Screen(Width, Height);
    ClearScreen(0);
    const rv::Picture picture = rv::LoadPicture(path);
    ASSERT_TRUE(picture) << picture.Error;
    EXPECT_EQ(picture.Width, Width);
    EXPECT_EQ(picture.Height, Height);
    rv::DrawPicture(picture, 0, 0);
    EXPECT_EQ(Screen(Width, Height), byReader) << path;
  }
};

TEST_F(PictureTest, EveryReaderFormatGivesTheReadersPixels) {
  struct Case {
    const char* Target;
    const char* Options;
    int16_t Depth;
    int Colours;
  };
  const Case cases[] = {
      {"BMP3:p8.bmp", "-type Palette -colors 200 -compress None", 8, 200},
      {"BMP3:p4.bmp", "-type Palette -colors 16 -compress None", 8, 16},
      {"BMP3:t24.bmp", "-type TrueColor -compress None", 32, 500},
      {"BMP3:p8.bmp", "-type Palette -colors 200 -compress None", 32, 200},
      {"GIF87:p.gif", "-colors 100", 8, 100},
      {"GIF87:i.gif", "-colors 60 -interlace GIF", 8, 60},
      {"PCX:p.pcx", "-type Palette -colors 100", 8, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target + std::string(" at depth ") + std::to_string(c.Depth));
    const std::string path = Make(Width, Height, rvtest::RandomPicture(Width, Height, c.Colours, 7), c.Options,
                                  c.Target);
    int16_t depth = c.Depth;
    SetMode640x480(depth);
    ASSERT_EQ(depth, c.Depth);
    const std::string kind = path.substr(path.size() - 3);
    if (kind == "bmp") {
      ExpectSameAsReader(path, [](std::string name) { LoadBmp(name, 0, 0); });
    } else if (kind == "gif") {
      ExpectSameAsReader(path, [](std::string name) { LoadGif(name, 640, 480); });
    } else {
      ExpectSameAsReader(path, [](std::string name) { LoadPcx(name, 0, 0); });
    }
  }
}

TEST_F(PictureTest, PngGivesItsColoursInEveryDirectDepthAndItsIndicesIn8Bits) {
  const Bytes rgb = rvtest::RandomPicture(Width, Height, 50, 3);
  const std::string truecolour = Make(Width, Height, rgb, "-type TrueColor", "PNG24:t.png");
  const std::string indexed = Make(Width, Height, rgb, "-type Palette", "PNG8:p.png");
  for (const int16_t wanted : {int16_t{15}, int16_t{16}, int16_t{32}}) {
    int16_t depth = wanted;
    SetMode640x480(depth);
    for (const std::string& path : {truecolour, indexed}) {
      const rv::Picture picture = rv::LoadPicture(path);
      ASSERT_TRUE(picture) << picture.Error;
      for (int k = 0; k < Width * Height; k += 17) {
        const uint8_t* c = &rgb[3 * size_t(k)];
        EXPECT_EQ(rv::KeyOf(picture, k % Width, k / Width), rv::KeyFor(rv::Rgb(c[0], c[1], c[2])))
            << path << " pixel " << k << " depth " << depth;
      }
    }
  }
  int16_t depth = 8;
  SetMode640x480(depth);
  const rv::Picture picture = rv::LoadPicture(indexed);
  ASSERT_TRUE(picture) << picture.Error;
  ASSERT_TRUE(picture.HasPalette);
  for (int k = 0; k < Width * Height; k += 13) {
    const size_t index = static_cast<size_t>(rv::KeyOf(picture, k % Width, k / Width));
    EXPECT_EQ(std::vector<uint8_t>(&picture.Palette[3 * index], &picture.Palette[3 * index + 3]),
              std::vector<uint8_t>(&rgb[3 * size_t(k)], &rgb[3 * size_t(k) + 3]));
  }
}

// The fourth byte LoadBmp leaves on a 32-bit screen is in the picture too,
// so a key taken from the picture's own pixel keys it out.
TEST_F(PictureTest, A24BitBmpKeyComesFromItsOwnPixel) {
  Bytes rgb(size_t(Width) * Height * 3, 0);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = rgb[i + 2] = 255;  // magenta
  rgb[0] = 10, rgb[1] = 20, rgb[2] = 30;                               // one other pixel at (0, 0)
  const std::string path = Make(Width, Height, rgb, "-type TrueColor -compress None", "BMP3:m.bmp");
  int16_t depth = 32;
  SetMode640x480(depth);
  const rv::Picture picture = rv::LoadPicture(path);
  ASSERT_TRUE(picture) << picture.Error;
  EXPECT_EQ(rv::KeyOf(picture, 1, 0), 0x20FF00FF);
  EXPECT_NE(rv::KeyOf(picture, 1, 0), rv::KeyFor(rv::Rgb(255, 0, 255)));
  ClearScreen(0x123456);
  rv::DrawPicture(picture, 0, 0, rv::KeyOf(picture, 1, 0));
  EXPECT_EQ(StoredPixel(0, 0), 0x200A141Eu);
  EXPECT_EQ(StoredPixel(1, 0), 0x123456u);
  EXPECT_EQ(StoredPixel(5, 5), 0x123456u);
}

TEST_F(PictureTest, FailuresAreValuesAndNothingIsCreatedOrDrawn) {
  int16_t depth = 8;
  SetMode320x200(depth);
  ClearScreen(3);
  const std::string missing = Path("missing.bmp");
  WriteFile(Path("text.bmp"), Bytes{'h', 'e', 'l', 'l', 'o'});
  const Bytes truncatedBmp = [&] {
    Bytes bytes = ReadFile(Make(Width, Height, rvtest::RandomPicture(Width, Height, 20, 1), "-type Palette -compress None",
                                "BMP3:full.bmp"));
    bytes.resize(bytes.size() / 2);
    return bytes;
  }();
  WriteFile(Path("half.bmp"), truncatedBmp);
  WriteFile(Path("empty.png"), Bytes{});
  // A 16000 x 16000 screen and image in 30 bytes: refused before allocating.
  WriteFile(Path("huge.gif"), Bytes{'G', 'I', 'F', '8', '7', 'a', 0x80, 0x3E, 0x80, 0x3E, 0, 0, 0, 0x2C, 0, 0, 0, 0,
                                    0x80, 0x3E, 0x80, 0x3E, 0, 2, 2, 0x4C, 1, 0, 0x3B});
  WriteFile(Path("bad.png"), Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  struct Case {
    std::string Path;
    std::string Reason;
  };
  const Case cases[] = {
      {missing, "cannot open"},      {Path("text.bmp"), "not a BMP"}, {Path("half.bmp"), "truncated"},
      {Path("empty.png"), "empty"},  {Path("bad.png"), ""},           {Path("huge.gif"), "too large"},
  };
  for (const Case& c : cases) {
    const rv::Picture picture = rv::LoadPicture(c.Path);
    EXPECT_FALSE(picture) << c.Path;
    EXPECT_FALSE(picture.Error.empty()) << c.Path;
    EXPECT_NE(picture.Error.find(c.Reason), std::string::npos) << picture.Error;
    rv::DrawPicture(picture, 0, 0);
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(StoredPixel(0, 0), 3u);
}

}  // namespace

namespace {

// Every prefix of a good file, and the file with each byte of its header
// flipped, decodes to a picture or to a reason: no crash, no read outside
// the bytes (the sanitizer stage runs this too), no picture larger than
// the file could describe.
TEST_F(PictureTest, DamagedFilesGiveAReasonOrAPicture) {
  // Small, because each file is decoded once for every possible length.
  const Bytes rgb = rvtest::RandomPicture(13, 7, 40, 5);
  const std::string files[] = {
      Make(13, 7, rgb, "-type Palette -compress None", "BMP3:d.bmp"), Make(13, 7, rgb, "", "GIF87:d.gif"),
      Make(13, 7, rgb, "-interlace GIF", "GIF:di.gif"),                Make(13, 7, rgb, "-type Palette", "PCX:d.pcx"),
      Make(13, 7, rgb, "-type TrueColor", "PNG24:d.png"),
  };
  for (const std::string& path : files) {
    const Bytes whole = ReadFile(path);
    std::string error;
    // The undamaged file must decode first, or the damaged copies would prove nothing. A Width of
    // 0 is how DecodeImage reports failure.
    ASSERT_TRUE(rv::DecodeImage(whole, error).Width > 0) << path << ": " << error;
    // Starts with no bytes at all and ends one byte short of the whole file.
    for (size_t length = 0; length < whole.size(); ++length) {
      // A copy of exactly this length, so that a read past the cut leaves the allocation, where a
      // sanitizer can notice it.
      const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
      const rv::DecodedImage image = rv::DecodeImage(prefix, error);
      // A cut file may still decode; only a failure owes a reason.
      if (image.Width == 0) EXPECT_FALSE(error.empty()) << path << " cut at " << length;
    }
    // At most the first 64 bytes, fewer when the file is shorter, each damaged in a fresh copy.
    for (size_t at = 0; at < std::min<size_t>(whole.size(), 64); ++at) {
      Bytes damaged = whole;
      // Inverts all eight bits, so the byte is sure to change: the B of a BMP, 42h, becomes BDh.
      damaged[at] ^= 0xFF;
      // Emptied, so that the reason found below comes from this decode.
      error.clear();
      const rv::DecodedImage image = rv::DecodeImage(damaged, error);
      // The damage may change the size, so the count is checked against the image's own: 13 x 7
      // needs 91 samples when indexed, 273 as RGB.
      if (image.Width == 0) EXPECT_FALSE(error.empty()) << path << " byte " << at;
      else EXPECT_EQ(image.Samples.size(), size_t(image.Width) * size_t(image.Height) * (image.Indexed ? 1 : 3));
    }
  }
}

}  // namespace
