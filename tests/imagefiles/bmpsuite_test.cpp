// The public-domain BMP test suite: good classic files draw their picture;
// every other file ends in a reader message or a clean return.
//
// With RV_BMPSUITE_REPORT=FILE set, the outcome of each file is written to
// FILE as a Markdown table (docs/imagefiles.md keeps the last one).
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include "gfx/mode_select.h"
#include "imagefiles/bmp_header.h"
#include "imagefiles/bmp_reader.h"
#include "tests/imagefiles/image_files_support.h"

namespace rvtest {
namespace {

// Kept in the tree (its README says where it comes from and which files are
// left out), so every checkout runs it.
const fs::path Suite = fs::path(RV_SOURCE_DIR) / "tests" / "fixtures" / "bmpsuite";

// The uncompressed 4-, 8- and 24-bit files with the classic header in g/.
const std::set<std::string> Classic = {
    "g/pal4.bmp",    "g/pal4gs.bmp",   "g/pal8.bmp",     "g/pal8-0.bmp", "g/pal8gs.bmp", "g/pal8nonsquare.bmp",
    "g/pal8w124.bmp", "g/pal8w125.bmp", "g/pal8w126.bmp", "g/rgb24.bmp",  "g/rgb24pal.bmp",
};
// Files that draw right too: the larger information headers (their palette
// follows the header, wherever it ends), a gap before the pixel data, a
// palette larger than the pixels need, a linked colour profile's file name
// after the pixels. (q/pal8os2v2-40sz and
// q/pal8oversizepal are drawn as well, but ImageMagick refuses them, so
// there is no reference to compare with.)
const std::set<std::string> AlsoDrawn = {
    "g/pal8v4.bmp", "g/pal8v5.bmp", "q/pal8offs.bmp", "q/rgb24largepal.bmp", "q/rgb24lprof.bmp",
};

std::vector<std::string> SuiteFiles() {
  std::vector<std::string> files;
  for (const char* folder : {"g", "q", "b", "x"})
    for (const auto& entry : fs::directory_iterator(Suite / folder))
      files.push_back(std::string(folder) + "/" + entry.path().filename().string());
  std::ranges::sort(files);
  return files;
}

class BmpSuiteTest : public ImageFileTest {
 protected:
  // 24-bit files are drawn on a 32-bit display, all others on 8 bits.
  static void SetModeFor(const Bytes& file) {
    int16_t depth = file.size() > 29 && file[28] == 24 ? 32 : 8;
    SetMode640x480(depth);
  }

  // Every pixel equals ImageMagick's decode after the reader's conversion.
  void ExpectPicture(const std::string& path, const BmpHeader& header) {
    const Bytes reference = Decode(path);
    const int width = header.Width, height = header.Height;
    ASSERT_EQ(reference.size(), size_t(3 * width * height));
    if (Library.PixelFormatCode == 0) {
      ExpectPaletteScreen(reference, width, height, 0, 0, [](uint8_t c) { return uint8_t((c & 0xF8) / 4); });
      return;
    }
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* c = &reference[3 * size_t(y * width + x)];
        ASSERT_EQ(StoredPixel(int16_t(x), int16_t(y)), c[2] | c[1] << 8 | c[0] << 16 | 0x20u << 24) << x << ", " << y;
      }
  }
};

TEST_F(BmpSuiteTest, EveryFileDrawsOrEndsInAMessage) {
  // A file of the lists that went missing would take its comparison with it.
  for (const auto* names : {&Classic, &AlsoDrawn})
    for (const std::string& name : *names) ASSERT_TRUE(fs::is_regular_file(Suite / name)) << Suite / name;
  std::vector<std::pair<std::string, std::string>> outcomes;
  for (const std::string& name : SuiteFiles()) {
    SCOPED_TRACE(name);
    const std::string path = (Suite / name).string();
    // A copy, so that a reader never touches the corpus.
    const std::string copy = Path("case.bmp");
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    const Bytes bytes = ReadFile(copy);
    BootFresh();
    SetModeFor(bytes);
    const LibraryState mode = Library;
    const Caught caught = RunCatching([&] {
      std::string fileName = copy;
      LoadBmp(fileName, 0, 0);
    });
    std::string outcome;
    if (caught.Status == -1) {
      outcome = "returned";
      if (Classic.contains(name) || AlsoDrawn.contains(name)) {
        std::array<uint8_t, BmpHeaderBytes> header{};
        std::copy_n(bytes.begin(), header.size(), header.begin());
        ExpectPicture(copy, ParseBmpHeader(header));
        outcome = "drawn, equal to ImageMagick's decode";
      }
    } else {
      ASSERT_EQ(caught.Status, ImageFileErrorStatus);
      ASSERT_TRUE(caught.Waited);
      for (const char* message : {"Unknown type.", "Bit type not supported"})
        if (LineOf(message, mode) == caught.Line) outcome = std::string("\"") + message + "\"";
      ASSERT_FALSE(outcome.empty()) << "a message other than the reader's";
      ASSERT_FALSE(Classic.contains(name)) << "a good classic file refused";
    }
    outcomes.emplace_back(name, outcome);
  }
  if (const char* report = std::getenv("RV_BMPSUITE_REPORT")) {
    std::ofstream out(report);
    out << "| file | outcome |\n| --- | --- |\n";
    for (const auto& [name, outcome] : outcomes) out << "| " << name << " | " << outcome << " |\n";
  }
}

}  // namespace
}  // namespace rvtest
