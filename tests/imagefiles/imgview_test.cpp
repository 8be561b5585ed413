// imgview run as a user runs it, under the headless host.
#include <set>

#include "retrovga/decoders.h"
#include "tests/imagefiles/image_files_support.h"
#include "tests/imagefiles/bmp_fixture.h"
#include "tests/support/png_read.h"

namespace rvtest {
namespace {

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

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
    // The saved screen shows the picture in its middle.
    const std::string crop = Path("crop.rgb");
    Convert(Path("out.bmp") + " -crop 30x20+305+230 -depth 8 rgb:" + crop);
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

// A 24-bit picture goes to the smallest 32-bit mode that holds it and is
// shown there exactly, centred on black.
TEST_F(ImgviewTest, TrueColourIsShownInADirectColourMode) {
  const Bytes picture = RandomPicture(30, 20, 500, 7);
  const std::string file = Make(30, 20, picture, "-type TrueColor -compress None", "BMP3:photo.bmp");
  WriteFile(Path("keys.txt"), Text("shot screen\nkey q\n"));
  ASSERT_EQ(Run("--script " + Path("keys.txt") + " --shots " + dir_.Path().string() + " " + file), 0);
  machine::Picture png;
  ASSERT_TRUE(ReadsPng(Path("screen.png"), png));
  ASSERT_EQ(png.Width, 320);  // 320x200 has no 32-bit mode on this adapter
  ASSERT_EQ(png.Height, 240);
  const auto at = [&](int x, int y) { return Bytes(&png.Rgb[3 * size_t(y * 320 + x)], &png.Rgb[3 * size_t(y * 320 + x) + 3]); };
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(at(145 + x, 110 + y), Bytes(&picture[3 * size_t(y * 30 + x)], &picture[3 * size_t(y * 30 + x) + 3]))
          << x << ", " << y;
  for (const auto& [x, y] : {std::pair{0, 0}, {144, 115}, {175, 115}, {160, 109}, {160, 130}, {319, 239}})
    EXPECT_EQ(at(x, y), (Bytes{0, 0, 0})) << x << ", " << y;
}

// Around a palette picture the screen takes the entry nearest black of the
// picture's own palette, which here holds no black; of two equally near,
// the lower index (the saved screen keeps the indices).
TEST_F(ImgviewTest, ThePaletteEntryNearestBlackSurroundsThePicture) {
  BmpFixture fixture;
  fixture.Width = 10;
  fixture.Height = 10;
  fixture.Palette.assign(256, {200, 200, 200, 0});
  fixture.Palette[7] = {8, 8, 16, 0};   // DAC (4, 2, 2)
  fixture.Palette[9] = {8, 8, 8, 0};    // DAC (2, 2, 2): the nearest
  fixture.Palette[12] = {8, 8, 8, 0};   // as near
  fixture.Pixels.assign(10 * 12, 3);
  WriteFile(Path("grey.bmp"), fixture.Bytes());
  WriteFile(Path("keys.txt"), Text("shot screen\nkey q\n"));
  ASSERT_EQ(Run("--script " + Path("keys.txt") + " --shots " + dir_.Path().string() + " " + Path("grey.bmp") +
                " --save " + Path("grey-screen.bmp")),
            0);
  const Bytes saved = ReadFile(Path("grey-screen.bmp"));
  ASSERT_GT(saved.size(), 1078u);
  EXPECT_EQ(saved[saved[10] | saved[11] << 8], 9);  // the bottom left pixel
  machine::Picture png;
  ASSERT_TRUE(ReadsPng(Path("screen.png"), png));
  ASSERT_EQ(png.Width, 320);
  const auto at = [&](int x, int y) { return png.Rgb[3 * size_t(y * 320 + x)]; };
  EXPECT_EQ(at(0, 0), 8);
  EXPECT_EQ(at(154, 100), 8);
  EXPECT_EQ(at(155, 95), 203);  // (200 AND F8h) / 4 = 50, shown as 203
  EXPECT_EQ(at(164, 104), 203);
  EXPECT_EQ(at(165, 104), 8);
}

// With --readers, what the readers would refuse or draw nothing of is
// named on standard error before any graphics: no screen, no shot.
TEST_F(ImgviewTest, FilesTheReadersRefuseAreNamedBeforeAnyGraphics) {
  const Bytes picture = RandomPicture(8, 6, 2, 3);
  Bytes gifWithLocalTable = ReadFile(Make(8, 6, picture, "", "GIF87:plain.gif"));
  // The image descriptor follows the 2-colour global table; its flags byte
  // says a local table follows.
  ASSERT_EQ(gifWithLocalTable[19], 0x2C);
  gifWithLocalTable[28] |= 0x80;
  WriteFile(Path("local.gif"), gifWithLocalTable);
  BmpFixture topDown;
  topDown.Height = -1;
  topDown.Pixels = {0, 0, 0, 0};
  WriteFile(Path("topdown.bmp"), topDown.Bytes());
  for (const uint16_t bits : {16, 32}) {
    BmpFixture direct;
    direct.Bits = bits;
    direct.Pixels = {0, 0, 0, 0};
    WriteFile(Path("rgb" + std::to_string(bits) + ".bmp"), direct.Bytes());
  }
  Bytes monoPcx(128 + 769, 0);
  monoPcx[0] = 10, monoPcx[3] = 1, monoPcx[65] = 1;
  WriteFile(Path("mono.pcx"), monoPcx);
  const struct {
    std::string File;
    std::string What;
  } cases[] = {
      {Make(8, 6, picture, "-type Palette -compress RLE", "BMP3:rle8.bmp"), "an RLE8-compressed BMP"},
      {Make(8, 6, picture, "-colors 16 -type Palette -compress RLE", "BMP3:rle4.bmp"), "an RLE"},
      {Make(8, 6, picture, "-define bmp:subtype=RGB565", "BMP:bitfields.bmp"), "a BMP with bit fields"},
      {Make(8, 6, picture, "-monochrome", "BMP3:mono.bmp"), "a 1-bit BMP"},
      {Path("rgb16.bmp"), "a 16-bit BMP"},
      {Path("rgb32.bmp"), "a 32-bit BMP"},
      {Make(8, 6, picture, "-type Palette", "BMP2:os2.bmp"), "an OS/2 BMP (12-byte header)"},
      {Path("topdown.bmp"), "a top-down BMP"},
      {Make(8, 6, picture, "", "GIF:new.gif"), "a GIF89a file"},
      {Path("local.gif"), "a GIF with a local colour table"},
      {Make(8, 6, picture, "-type TrueColor", "PCX:rgb.pcx"), "a 24-bit PCX"},
      {Path("mono.pcx"), "a 1-bit PCX"},
  };
  WriteFile(Path("keys.txt"), Text("shot screen\nkey q\n"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const Outcome run = RunApp("imgview", "--readers --headless --script " + Path("keys.txt") + " --shots " +
                                              dir_.Path().string() + " " + c.File);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Errors.rfind("imgview: " + c.File + " is " + c.What, 0), 0u) << run.Errors;
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(Path("screen.png")));
  }
  // A true-colour picture in an 8-bit mode chosen by hand would draw nothing.
  const std::string photo = Make(8, 6, picture, "-type TrueColor -compress None", "BMP3:photo.bmp");
  EXPECT_EQ(Run("--readers " + photo + " --mode 640x480x8"), 2);
}

// Every everyday kind is shown centred, its kind named; the shot equals
// the decoded picture (exactly at 32 bits, within the DAC's six bits in
// 8-bit modes).
TEST_F(ImgviewTest, EveryKindThePicturesReadIsShown) {
  const Bytes picture = RandomPicture(30, 20, 100, 6);
  const struct {
    const char* Target;
    const char* Options;
    const char* Kind;
    int Tolerance;
  } cases[] = {
      {"PNG24:p.png", "", "8-bit RGB PNG", 0},
      {"JPEG:p.jpg", "-quality 95", "baseline JPEG", 0},
      {"GIF:p.gif", "-colors 100", "GIF89a", 3},
      {"BMP:p.bmp", "-type Palette -colors 100", "8-bit RLE8 BMP", 3},
  };
  WriteFile(Path("keys.txt"), Text("shot screen\nkey q\n"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Target);
    const std::string file = Make(30, 20, picture, c.Options, c.Target);
    const Outcome run = RunApp("imgview", "--headless --script " + Path("keys.txt") + " --shots " +
                                              dir_.Path().string() + " " + file);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    EXPECT_NE(run.Output.find(std::string(c.Kind) + ", 30x20"), std::string::npos) << run.Output;
    std::string error;
    const rv::DecodedImage image = rv::DecodeImage(ReadFile(file), error);
    ASSERT_EQ(error, "");
    machine::Picture png;
    ASSERT_TRUE(ReadsPng(Path("screen.png"), png));
    const int left = (png.Width - 30) / 2, top = (png.Height - 20) / 2;
    for (int k = 0; k < 600; ++k) {
      const uint8_t* expected = image.Indexed ? &image.Palette[3 * size_t(image.Samples[size_t(k)])] : &image.Samples[3 * size_t(k)];
      const uint8_t* shown = &png.Rgb[3 * (size_t(top + k / 30) * size_t(png.Width) + size_t(left + k % 30))];
      for (int i = 0; i < 3; ++i) ASSERT_LE(std::abs(shown[i] - expected[i]), c.Tolerance) << k;
    }
    fs::remove(Path("screen.png"));
  }
}

TEST_F(ImgviewTest, APictureLargerThanEveryModeIsScaledDownAndSaysSo) {
  const std::string file = Make(1700, 100, RandomPicture(1700, 100, 30, 2), "", "PNG24:wide.png");
  const Outcome run = RunApp("imgview", "--headless " + file + " --save " + Path("out.bmp"));
  ASSERT_EQ(run.Status, 0) << run.Errors;
  EXPECT_NE(run.Output.find("shown scaled down to 1600x94"), std::string::npos) << run.Output;
  EXPECT_EQ(SavedSize(Path("out.bmp")), (std::pair<int32_t, int32_t>{1600, 1200}));
  // Each shown pixel is the rounded mean of those it stands for: red 1 and
  // 2 side by side, two rows of them, show as 2.
  Bytes pairs;
  for (int k = 0; k < 3200 * 2; ++k) pairs.insert(pairs.end(), {uint8_t(1 + k % 2), 0, 0});
  const std::string pairsFile = Make(3200, 2, pairs, "", "PNG24:pairs.png");
  ASSERT_EQ(Run(pairsFile + " --save " + Path("pairs.bmp")), 0);
  const Bytes saved = ReadFile(Path("pairs.bmp"));
  ASSERT_GT(saved.size(), 54u);
  ASSERT_EQ(saved[28], 24);
  std::set<int> reds;
  for (size_t at = 54; at + 2 < saved.size(); at += 3)
    if (saved[at + 2] != 0) reds.insert(saved[at + 2]);
  EXPECT_EQ(reds, std::set<int>{2});
}

// A folder to save into and a mode the adapter lacks end like every other
// unusable option: one line, status 2, nothing written.
TEST_F(ImgviewTest, AFolderToSaveIntoAndAMissingModeAreOneLine) {
  const std::string file = Make(8, 6, RandomPicture(8, 6, 4, 1), "", "PNG24:small.png");
  fs::create_directory(Path("folder"));
  for (const std::string& arguments : {file + " --save " + Path("folder"), file + " --mode 1234x567x8",
                                       "--readers " + file + " --mode 1234x567x8"}) {
    const Outcome run = RunApp("imgview", "--headless " + arguments);
    EXPECT_EQ(run.Status, 2) << arguments;
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
    EXPECT_EQ(run.Errors.rfind("imgview: ", 0), 0u) << run.Errors;
  }
  EXPECT_FALSE(fs::exists(Path("folder.bmp")));
}

}  // namespace
}  // namespace rvtest
