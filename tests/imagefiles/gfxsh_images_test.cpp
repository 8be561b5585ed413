// The image procedures in gfxsh: the completed name comes back.
#include "tests/imagefiles/image_files_support.h"

namespace rvtest {
namespace {

using GfxshImagesTest = ImageFileTest;

// Runs a script of calls through gfxsh and compares the printed names: "pic" gains .bmp, "out  "
// also loses its trailing blanks, and "none" gains an upper-case .PCX.
TEST_F(GfxshImagesTest, LoadAndSavePrintTheCompletedName) {
  Make(8, 4, RandomPicture(8, 4, 40, 3), "-type Palette -compress None", "BMP3:pic.bmp");
  std::ofstream(Path("calls.txt")) << "SetMode320x200 8\nLoadBmp \"" << Path("pic") << "\" 0 0\nSaveBmp \""
                                   << Path("out  ") << "\"\nLoadPcx \"" << Path("none") << "\" 0 0\n";
  const Outcome run = RunApp("gfxsh", "--headless " + Path("calls.txt"));
  EXPECT_EQ(run.Status, 0) << run.Errors;
  EXPECT_EQ(run.Output, "depth -> 8\nfileName -> \"" + Path("pic.bmp") + "\"\nfileName -> \"" + Path("out.bmp") +
                        "\"\nfileName -> \"" + Path("none.PCX") + "\"\n");
  // 54 header bytes, 256 palette entries of 4 bytes and 320 * 200 pixels: 54 + 1024 + 64000.
  EXPECT_EQ(ReadFile(Path("out.bmp")).size(), 65078u);
}

}  // namespace
}  // namespace rvtest
