// gfxsh in a real window on a virtual X server, fed through a pipe as a
// person at a terminal or another program would feed it: each call shows
// in the window while gfxsh waits for the next line, and closing the
// window or ending the input ends it.
#ifdef RV_HAVE_SDL
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/png.h"
#include "tests/host/xvfb.h"

namespace {

namespace fs = std::filesystem;

constexpr int ModeWidth = 320;
constexpr int ModeHeight = 200;

struct Rgb {
  uint8_t R, G, B;
  bool operator==(const Rgb&) const = default;
};
// Default palette entries 0, 2 and 4.
constexpr Rgb Black{0, 0, 0};
constexpr Rgb Green{0, 170, 0};
constexpr Rgb Red{170, 0, 0};

// A pixel of the 320x200 mode and the colour the window must show there.
struct Expected {
  int X, Y;
  Rgb Colour;
};

std::string Describe(const Rgb& c) {
  return std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B);
}

std::string ReadFile(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

class GfxshWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!rvtest::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup)";
    ASSERT_TRUE(rvtest::OnPath("xdotool") && rvtest::OnPath("import"))
        << "xdotool and ImageMagick's import are needed (scripts/setup)";
    dir_ = fs::temp_directory_path() / ("rv_gfxsh_window_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_TRUE(server_.Start(dir_)) << "Xvfb did not start";
    // A gfxsh that died must fail the test, not kill the test binary on a write.
    previousSigpipe_ = signal(SIGPIPE, SIG_IGN);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    input_ = ends[1];
    app_ = rvtest::Spawn({std::string(RV_BIN_DIR) + "/gfxsh", "--scale", "2"}, {"DISPLAY=" + server_.Display()},
                         {ends[0], Output().string(), (dir_ / "stderr").string()});
    close(ends[0]);
    ASSERT_GT(app_, 0);
  }

  void TearDown() override {
    if (input_ >= 0) close(input_);
    if (app_ > 0) rvtest::WaitForExit(app_, 0);
    if (previousSigpipe_ != SIG_ERR) signal(SIGPIPE, previousSigpipe_);
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  fs::path Output() const { return dir_ / "stdout"; }

  void Send(const std::string& text) {
    ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size())) << "gfxsh is gone";
  }

  void EndInput() {
    close(input_);
    input_ = -1;
  }

  // The window shows only once gfxsh has let a retrace through.
  void FindWindow() {
    const auto found = server_.Xdotool("search --sync --onlyvisible --name '^gfxsh$'");
    ASSERT_TRUE(found) << "no gfxsh window appeared; stderr: " << ReadFile(dir_ / "stderr");
    window_ = found->substr(0, found->find('\n'));
  }

  // What the window shows on screen, grabbed from the X server rather than
  // from the machine, so that only a presented picture counts.
  std::optional<machine::Picture> GrabWindow() const {
    const fs::path path = dir_ / "window.png";
    if (!rvtest::RunCommand("env DISPLAY=" + server_.Display() + " import -window " + window_ + " " + path.string()))
      return std::nullopt;
    machine::Picture picture;
    std::string error;
    if (!host::ReadPng(path.string(), picture, error) || picture.Width == 0) return std::nullopt;
    return picture;
  }

  // Mode pixels map to the middle of their block of window pixels (the
  // window is a whole multiple of the mode, 4:3 included).
  static Rgb ShownAt(const machine::Picture& window, int x, int y) {
    const size_t wx = static_cast<size_t>((2 * x + 1) * window.Width / (2 * ModeWidth));
    const size_t wy = static_cast<size_t>((2 * y + 1) * window.Height / (2 * ModeHeight));
    const uint8_t* p = &window.Rgb[(wy * static_cast<size_t>(window.Width) + wx) * 3];
    return {p[0], p[1], p[2]};
  }

  // Grabs the window until it shows every expected colour (a loaded machine
  // can take seconds); the last mismatch otherwise.
  testing::AssertionResult WindowShows(const std::vector<Expected>& expected) const {
    std::string mismatch = "the window could not be grabbed";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(rvtest::LoadedMachineSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (const auto window = GrabWindow()) {
        mismatch.clear();
        for (const Expected& e : expected) {
          const Rgb shown = ShownAt(*window, e.X, e.Y);
          if (!(shown == e.Colour))
            mismatch += " (" + std::to_string(e.X) + "," + std::to_string(e.Y) + ") is " + Describe(shown) +
                        ", not " + Describe(e.Colour) + ";";
        }
        if (mismatch.empty()) return testing::AssertionSuccess();
      }
      usleep(100'000);
    }
    return testing::AssertionFailure() << mismatch;
  }

  rvtest::XvfbServer server_;
  fs::path dir_;
  int input_ = -1;
  pid_t app_ = -1;
  std::string window_;
  sighandler_t previousSigpipe_ = SIG_ERR;
};

TEST_F(GfxshWindow, ShowsEachCallWhileWaitingForTheNextLineAndEndsWhenClosed) {
  Send("SetMode320x200 8\nFillBox 100 50 199 119 4\n");
  FindWindow();
  ASSERT_TRUE(WindowShows({{150, 85, Red}, {100, 50, Red}, {20, 20, Black}, {40, 170, Black}}));
  // Results are out while gfxsh waits, and a pipe gets no prompt.
  EXPECT_EQ(ReadFile(Output()), "depth -> 8\n");

  Send("FillBox 20 150 59 189 2\n");
  EXPECT_TRUE(WindowShows({{40, 170, Green}, {150, 85, Red}}));

  // The window's close reaches SDL as its quit event, as SIGTERM does; a
  // signal is what a test can send without a window manager. The pipe is
  // still open: gfxsh is waiting for its next line.
  kill(app_, SIGTERM);
  EXPECT_EQ(rvtest::WaitForExit(app_, rvtest::LoadedMachineSeconds), 0);
  app_ = -1;
}

TEST_F(GfxshWindow, EndOfInputEndsTheRunAfterALastLineWithoutNewline) {
  Send("SetMode320x200 8\nVesaPresent");
  EndInput();
  EXPECT_EQ(rvtest::WaitForExit(app_, rvtest::LoadedMachineSeconds), 0) << ReadFile(dir_ / "stderr");
  app_ = -1;
  EXPECT_EQ(ReadFile(Output()), "depth -> 8\nVesaPresent -> -1\n");
}

}  // namespace
#endif  // RV_HAVE_SDL
