// rv::LoadPicture at 32 bits against Pillow's decode, pixel for pixel:
// every kind of PNG, JPEG (within the rounding of the two decoders' IDCTs
// and upsampling), BMP of the public suite's good set and ImageMagick's
// everyday BMPs, GIF87a and GIF89a, PCX of 1, 8 and 24 bits; and which
// pixels are see-through (Pillow's alpha below half).
#include <gtest/gtest.h>

#include <cstdlib>

#include "retrovga/retrovga.h"
#include "tests/imagefiles/image_files_support.h"

namespace {

using rvtest::Bytes;
namespace fs = std::filesystem;

const fs::path Suite = fs::path(RV_SOURCE_DIR) / "tests" / "fixtures" / "bmpsuite" / "g";
const fs::path Pillow = fs::path(RV_SOURCE_DIR) / "tests" / "rv" / "pillow_decode.py";
constexpr const char* Python = "/usr/bin/python3";

struct Reference {
  int Width = 0, Height = 0;
  Bytes Rgba;
  std::string Refusal;
};

class PillowMatchTest : public rvtest::ImageFileTest {
 protected:
  // Pillow's decode of every file, one interpreter for all.
  std::vector<Reference> PillowDecode(const std::vector<std::string>& files) {
    std::string command = std::string(Python) + " " + Pillow.string() + " " + Path("");
    for (const std::string& file : files) command += " " + file;
    const rvtest::Outcome run = rvtest::RunCommandLine(command);
    EXPECT_EQ(run.Status, 0) << run.Errors;
    std::vector<Reference> references;
    for (size_t n = 0; n < files.size(); ++n) {
      const Bytes bytes = rvtest::ReadFile(Path(std::to_string(n) + ".rgba"));
      const auto newline = std::find(bytes.begin(), bytes.end(), '\n');
      Reference reference;
      const std::string head(bytes.begin(), newline);
      if (head.starts_with("refused")) reference.Refusal = head;
      else std::sscanf(head.c_str(), "%d %d", &reference.Width, &reference.Height);
      if (newline != bytes.end()) reference.Rgba.assign(newline + 1, bytes.end());
      references.push_back(reference);
    }
    return references;
  }

  // The largest difference of a component over the opaque pixels, and the
  // pixels whose transparency differs; -1 when the sizes differ.
  static int Compare(const rv::Picture& picture, const Reference& reference, int& transparencyDiffers) {
    transparencyDiffers = 0;
    if (picture.Width != reference.Width || picture.Height != reference.Height) return -1;
    int most = 0;
    for (int y = 0; y < picture.Height; ++y) {
      for (int x = 0; x < picture.Width; ++x) {
        const size_t k = size_t(y) * size_t(picture.Width) + size_t(x);
        const uint8_t* expected = &reference.Rgba[4 * k];
        const bool seeThrough = !picture.Transparent.empty() && picture.Transparent[k];
        if (seeThrough != (expected[3] < 128)) ++transparencyDiffers;
        if (seeThrough) continue;
        const auto stored = static_cast<uint32_t>(rv::KeyOf(picture, x, y));
        const int got[3] = {int(stored >> 16 & 0xFF), int(stored >> 8 & 0xFF), int(stored & 0xFF)};
        for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(got[c] - expected[c]));
      }
    }
    return most;
  }
};

struct Kind {
  const char* Target;   // ImageMagick's format and the file's name
  const char* Options;
  int Tolerance = 0;    // largest difference of a component allowed
};

TEST_F(PillowMatchTest, EveryKindEqualsPillowAt32Bits) {
  if (!fs::exists(Python) || rvtest::RunCommandLine(std::string(Python) + " -c 'import PIL'").Status != 0)
    GTEST_SKIP() << "no Pillow for " << Python << " (scripts/setup test installs python3-pil)";
  constexpr int Width = 45, Height = 29;  // odd: row padding, split bytes, partial JPEG blocks
  const char* const alpha = "-alpha set -channel A -fx i/w +channel";
  const char* const clear = "-transparent black";
  // JPEG: stb_image and libjpeg round their IDCT and chroma upsampling
  // differently; 4:4:4 needs no upsampling and so agrees more closely.
  const Kind kinds[] = {
      {"PNG8:palette8.png", "-colors 200"},
      {"PNG8:palette4.png", "-colors 16"},
      {"PNG8:palette2.png", "-colors 4"},
      {"PNG8:palette1.png", "-colors 2"},
      {"PNG8:palette_trns.png", "-colors 30 -transparent black"},
      {"PNG:grey1.png", "-colorspace gray -define png:color-type=0 -define png:bit-depth=1"},
      {"PNG:grey2.png", "-colorspace gray -define png:color-type=0 -define png:bit-depth=2"},
      {"PNG:grey4.png", "-colorspace gray -define png:color-type=0 -define png:bit-depth=4"},
      {"PNG:grey8.png", "-colorspace gray -define png:color-type=0 -define png:bit-depth=8"},
      {"PNG:grey16.png", "-colorspace gray -define png:color-type=0 -define png:bit-depth=16"},
      {"PNG:grey_alpha8.png", "-colorspace gray -alpha set -channel A -fx i/w +channel -define png:color-type=4"},
      {"PNG:grey_alpha16.png", "-colorspace gray -alpha set -channel A -fx i/w +channel -define png:color-type=4 -depth 16"},
      {"PNG24:rgb8.png", ""},
      {"PNG48:rgb16.png", ""},
      {"PNG24:rgb_trns.png", clear},
      {"PNG32:rgba8.png", alpha},
      {"PNG64:rgba16.png", alpha},
      {"PNG24:interlaced.png", "-interlace PNG"},
      {"JPEG:baseline.jpg", "-quality 90", 3},
      {"JPEG:progressive.jpg", "-quality 90 -interlace JPEG", 3},
      {"JPEG:grey.jpg", "-colorspace gray -quality 90", 3},
      {"JPEG:full_chroma.jpg", "-quality 95 -sampling-factor 1x1", 3},
      {"BMP:rle8.bmp", "-type Palette -colors 200"},
      {"BMP:rgba.bmp", alpha},
      {"BMP:rgb565.bmp", "-define bmp:subtype=RGB565"},
      {"BMP:rgb555.bmp", "-define bmp:subtype=RGB555"},
      {"BMP2:os2.bmp", "-type Palette -colors 100"},
      {"BMP3:bilevel.bmp", "-type Bilevel"},
      {"GIF87:plain87.gif", "-colors 100"},
      {"GIF:plain89.gif", "-colors 100"},
      {"GIF:interlaced89.gif", "-colors 60 -interlace GIF"},
      {"GIF:transparent89.gif", "-colors 60 -transparent black"},
      {"PCX:palette.pcx", "-type Palette -colors 100"},
      {"PCX:truecolour.pcx", "-type TrueColor"},
      {"PCX:bilevel.pcx", "-type Bilevel"},
  };
  // A few colours, black among them, so that palettes fill and a clear colour exists.
  Bytes rgb = rvtest::RandomPicture(Width, Height, 40, 11);
  for (size_t k = 0; k < rgb.size(); k += 21) rgb[k] = rgb[k + 1] = rgb[k + 2] = 0;
  std::vector<std::string> files;
  std::vector<int> tolerances;
  for (const Kind& kind : kinds) {
    files.push_back(Make(Width, Height, rgb, kind.Options, kind.Target));
    tolerances.push_back(kind.Tolerance);
  }
  // Pillow 9 draws the second pixel of every RLE4 run in the first one's
  // colour; the suite's uncompressed twin of the picture is the reference.
  std::vector<std::string> referenceFiles = files;
  if (fs::exists(Suite)) {
    for (const auto& entry : fs::directory_iterator(Suite)) {
      files.push_back(entry.path().string());
      referenceFiles.push_back(entry.path().filename() == "pal4rle.bmp" ? (Suite / "pal4.bmp").string()
                                                                        : entry.path().string());
      tolerances.push_back(0);
    }
  } else {
    ADD_FAILURE() << "no BMP suite at " << Suite;
  }
  const std::vector<Reference> references = PillowDecode(referenceFiles);
  int16_t depth = 32;
  SetMode640x480(depth);
  for (size_t n = 0; n < files.size(); ++n) {
    SCOPED_TRACE(files[n]);
    const rv::Picture picture = rv::LoadPicture(files[n]);
    if (!references[n].Refusal.empty()) {
      // Pillow reads only some bit-field layouts; ours must still load.
      EXPECT_TRUE(picture) << picture.Error << "; Pillow " << references[n].Refusal;
      continue;
    }
    ASSERT_TRUE(picture) << picture.Error;
    int transparencyDiffers = 0;
    const int most = Compare(picture, references[n], transparencyDiffers);
    EXPECT_GE(most, 0) << "size " << picture.Width << "x" << picture.Height << ", Pillow " << references[n].Width
                       << "x" << references[n].Height;
    EXPECT_LE(most, tolerances[n]) << picture.Kind;
    EXPECT_EQ(transparencyDiffers, 0) << picture.Kind;
  }
}

}  // namespace
