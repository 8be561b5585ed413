// Shared by the image-file tests: a scratch folder per test, pictures made
// by ImageMagick, its own decode as the reference, and what the machine's
// screen and DAC now hold.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gfx/library_procs.h"
#include "gfx/library_state.h"
#include "gfx/mode_select.h"
#include "imagefiles/stop.h"
#include "machine/devices.h"
#include "machine/input.h"
#include "tests/support/machine_test.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_dir.h"
#include "video/font.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"
#include "video/sprites.h"

namespace rvtest {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t Red = 0, Green = 0, Blue = 0;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << int{c.Red} << ", " << int{c.Green} << ", " << int{c.Blue} << ")";
}

// A picture of `colours` random colours in random places, fixed by `seed`.
inline Bytes RandomPicture(int width, int height, int colours, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Rgb> palette(static_cast<size_t>(colours));
  for (Rgb& c : palette) c = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
  Bytes rgb;
  for (int i = 0; i < width * height; ++i) {
    // Every colour appears at least once, so the file holds them all.
    const Rgb& c = palette[i < colours ? size_t(i) : random() % palette.size()];
    rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
  }
  return rgb;
}

inline Bytes ReadFile(const fs::path& path) {
  const std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

inline void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

class ImageFileTest : public MachineTest {
 protected:
  // The folder's name holds no dot, so that name completion sees only the file's.
  std::string Path(const std::string& name) const { return dir_.In(name); }

  // `convert` with the arguments; the test fails when it does.
  void Convert(const std::string& arguments) {
    const std::string command = "convert " + arguments;
    const Outcome run = RunCommandLine(command);
    ASSERT_EQ(run.Status, 0) << command << "\n" << run.Output << run.Errors;
  }

  // A picture given as 8-bit RGB made into `target` ("BMP3:pic.bmp", ...)
  // by ImageMagick with `options`.
  std::string Make(int width, int height, const Bytes& rgb, const std::string& options, const std::string& target) {
    const std::string ppm = Path("source.ppm");
    std::string header = "P6 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
    Bytes file(header.begin(), header.end());
    file.insert(file.end(), rgb.begin(), rgb.end());
    WriteFile(ppm, file);
    const auto colon = target.find(':');
    const std::string name = target.substr(colon + 1);
    Convert(ppm + " " + options + " " + target.substr(0, colon + 1) + Path(name));
    return Path(name);
  }

  // ImageMagick's own decode of a file as 8-bit RGB.
  Bytes Decode(const std::string& path) {
    const std::string out = Path("decoded.rgb");
    Convert(path + " -depth 8 rgb:" + out);
    return ReadFile(out);
  }

  static Rgb DacEntry(uint8_t index) {
    const auto& dac = machine::DacEntries();
    return {dac[3 * index], dac[3 * index + 1], dac[3 * index + 2]};
  }

  // Stored pixel bytes of row y from column 0, `width` pixels.
  static Bytes ScreenRow(int16_t y, int width) {
    Bytes row(size_t(width) * Screen.BytesPerPixel);
    GetRow(y, 0, static_cast<int16_t>(width - 1), row);
    return row;
  }

  static uint32_t StoredPixel(int16_t x, int16_t y) {
    const Bytes pixel = ScreenRow(y, x + 1);
    uint32_t value = 0;
    for (size_t i = 0; i < Screen.BytesPerPixel; ++i) value |= uint32_t{pixel[size_t(x) * Screen.BytesPerPixel + i]} << 8 * i;
    return value;
  }

  // On an 8-bit screen: the DAC colour of every pixel of the picture drawn
  // at (x0, y0) is `convert` of the reference colour.
  template <typename Conversion>
  static void ExpectPaletteScreen(const Bytes& reference, int width, int height, int x0, int y0, Conversion convert) {
    for (int y = 0; y < height; ++y) {
      const Bytes row = ScreenRow(static_cast<int16_t>(y0 + y), x0 + width);
      for (int x = 0; x < width; ++x) {
        const size_t at = 3 * size_t(y * width + x);
        const Rgb file{reference[at], reference[at + 1], reference[at + 2]};
        const Rgb expected{convert(file.Red), convert(file.Green), convert(file.Blue)};
        ASSERT_EQ(DacEntry(row[size_t(x0 + x)]), expected) << "pixel (" << x << ", " << y << ")";
      }
    }
  }

  // The top-left text line of the screen: the cells of `characters`
  // characters in the current font.
  static std::vector<Bytes> TextLine(size_t characters) {
    std::vector<Bytes> rows;
    const int width = int(characters * Screen.CurrentFont.FontWidth);
    for (int16_t y = 0; y < Screen.CurrentFont.FontHeight; ++y) rows.push_back(ScreenRow(y, width));
    return rows;
  }

  // What a run that may end in a reader message left: its status, and the
  // top text line as it was while the reader waited for its key (which is
  // then pressed), or at the end when it did not wait.
  struct Caught {
    int Status = -1;
    bool Waited = false;
    std::vector<Bytes> Line;
  };
  static constexpr size_t CaughtCells = 40;

  template <typename Body>
  static Caught RunCatching(Body body) {
    struct Catcher : machine::Frontend {
      std::vector<Bytes> Line;
      void OnRetrace() override {
        if (!Line.empty()) return;
        Line = TextLine(CaughtCells);
        machine::PushKey(" ");
      }
    } catcher;
    machine::AttachFrontend(&catcher);
    Caught caught;
    caught.Status = RunToEnd(body);
    machine::AttachFrontend(nullptr);
    caught.Waited = !catcher.Line.empty();
    caught.Line = caught.Waited ? catcher.Line : TextLine(CaughtCells);
    return caught;
  }

  // The line `text` gives when PrintText draws it on a fresh screen of the
  // mode `mode` was in.
  static std::vector<Bytes> LineOf(const std::string& text, const LibraryState& mode) {
    int16_t depth = mode.PixelFormatCode == 0 ? 8 : mode.PixelFormatCode == 1 ? 15 : mode.PixelFormatCode == 2 ? 16 : 32;
    SetGraphicsMode(mode.GraphicsWidth, mode.GraphicsHeight, depth);
    if (mode.GraphicsWidth == 320 && mode.GraphicsHeight <= 400) SelectRomFont(0);
    PrintText(0, 0, text, 15, 0);
    return TextLine(CaughtCells);
  }

  // `body` ends in the reader message `expected` (drawn on the graphics
  // screen, the rest of the line blank), with or without the key wait.
  template <typename Body>
  testing::AssertionResult StopsWith(Body body, const std::string& expected, bool waits = true) {
    const LibraryState mode = Library;
    const Caught caught = RunCatching(body);
    if (caught.Status != ImageFileErrorStatus) return testing::AssertionFailure() << "ended with status " << caught.Status;
    if (caught.Waited != waits) return testing::AssertionFailure() << (waits ? "no key wait" : "a key wait");
    if (waits != machine::TextModeActive()) return testing::AssertionFailure() << "wrong screen at the end";
    if (LineOf(expected, mode) != caught.Line) return testing::AssertionFailure() << "another message than '" << expected << "'";
    return testing::AssertionSuccess();
  }

  TempDir dir_{"rv_images"};
};

}  // namespace rvtest
