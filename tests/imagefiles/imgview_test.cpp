// imgview run as a user runs it, under the headless host.
#include "tests/imagefiles/image_files_support.h"
#include "tests/support/png_read.h"

namespace rvtest {
namespace {

class ImgviewTest : public ImageFileTest {
 protected:
  static int Run(const std::string& arguments) { return RunApp("imgview", "--headless " + arguments).Status; }
  static std::pair<int32_t, int32_t> SavedSize(const std::string& path) {
    const Bytes file = ReadFile(path);
    if (file.size() < 26) return {0, 0};
    return {int32_t(file[18] | file[19] << 8), int32_t(file[22] | file[23] << 8)};
  }
};

TEST_F(ImgviewTest, PicksTheSmallestModeThatHoldsThePicture) {
  const struct {
    int Width, Height;
    std::pair<int32_t, int32_t> Mode;
  } cases[] = {{33, 20, {320, 200}}, {400, 250, {400, 300}}, {641, 300, {800, 600}},
                 {2000, 10, {1600, 1200}}};  // too wide for every mode: the largest one
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    const std::string file = Make(c.Width, c.Height, RandomPicture(c.Width, c.Height, 3, 1), "-type Palette -compress None", "GIF87:pic.gif");
    ASSERT_EQ(Run(file + " --save " + Path("out.bmp")), 0);
    EXPECT_EQ(SavedSize(Path("out.bmp")), c.Mode);
  }
}

TEST_F(ImgviewTest, ModeOptionAndEveryFormatDraw) {
  // Fewer colours than C0h: ImageMagick's PCX writer leaves some indices of
  // C0h and more unescaped at the end of a line, which no PCX reader can tell
  // from a run.
  const Bytes picture = RandomPicture(30, 20, 150, 4);
  for (const std::string target : {"BMP3:pic.bmp", "GIF87:pic.gif", "PCX:pic.pcx"}) {
    SCOPED_TRACE(target);
    const std::string file = Make(30, 20, picture, "-type Palette -compress None", target);
    const Bytes original = Decode(file);
    // A name of its own, so that nothing about it says what the file is.
    fs::rename(file, Path("picture"));
    ASSERT_EQ(Run(Path("picture") + " --mode=640x480x8 --save " + Path("out.bmp")), 0);
    EXPECT_EQ(SavedSize(Path("out.bmp")), (std::pair<int32_t, int32_t>{640, 480}));
    // The saved screen shows the picture at the top-left.
    const std::string crop = Path("crop.rgb");
    Convert(Path("out.bmp") + " -crop 30x20+0+0 -depth 8 rgb:" + crop);
    const Bytes shown = ReadFile(crop);
    ASSERT_EQ(shown.size(), original.size());
    // The readers keep five or six bits of each component. PCX leaves DAC
    // entry 0 as it was (black), so its pixels are not compared.
    for (size_t i = 0; i < shown.size(); i += 3) {
      const bool black = shown[i] == 0 && shown[i + 1] == 0 && shown[i + 2] == 0;
      if (target.starts_with("PCX") && black) continue;
      for (size_t k = i; k < i + 3; ++k) ASSERT_LE(std::abs(shown[k] - original[k]), 8) << k;
    }
  }
}

TEST_F(ImgviewTest, F12KeepsAScreenshotAndAnotherKeyEnds) {
  const std::string file = Make(20, 10, RandomPicture(20, 10, 5, 2), "", "GIF87:shot.gif");
  WriteFile(Path("keys.txt"), {'k', 'e', 'y', ' ', 'f', '1', '2', '\n', 'k', 'e', 'y', ' ', 'q', '\n'});
  ASSERT_EQ(Run("--script " + Path("keys.txt") + " --shots " + dir_.Path().string() + " " + file), 0);
  machine::Picture png;
  ASSERT_TRUE(ReadsPng(Path("shot.png"), png));
  EXPECT_EQ(png.Width, 320);
  EXPECT_EQ(png.Height, 200);
}

TEST_F(ImgviewTest, UnusableArgumentsAndFilesAreRefused) {
  WriteFile(Path("text.txt"), {'h', 'i', '!', '!', '\n'});
  EXPECT_EQ(Run(Path("missing.bmp")), 2);
  EXPECT_FALSE(fs::exists(Path("missing.bmp")));
  EXPECT_EQ(Run(Path("text.txt")), 2);
  EXPECT_EQ(Run(Path("text.txt") + " --mode 640x480"), 2);
  EXPECT_EQ(Run(""), 2);
}

TEST_F(ImgviewTest, AReaderMessageEndsWithItsStatus) {
  const std::string file = Make(4, 4, RandomPicture(4, 4, 2, 1), "", "GIF:new.gif");  // GIF89a
  ASSERT_EQ(ReadFile(file)[4], '9');
  WriteFile(Path("keys.txt"), {'k', 'e', 'y', ' ', 'q', '\n'});
  EXPECT_EQ(Run("--script " + Path("keys.txt") + " " + file), 1);
}

}  // namespace
}  // namespace rvtest
