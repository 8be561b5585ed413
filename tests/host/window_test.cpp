// The window host: its layout arithmetic, and the game played in a real
// SDL2 window on a virtual X server, driven with xdotool.
#ifdef RV_HAVE_SDL
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/layout.h"
#include "tests/host/xvfb.h"
#include "tests/support/gif_read.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using host::Extent;
using host::Placement;

TEST(WindowLayout, ShownShapeIsFourThreeOnlyFor200And400Lines) {
  struct Case {
    Extent Picture;
    bool KeepAspect;
    Extent Shown;
  };
  const Case cases[] = {
      {{320, 200}, true, {320, 240}},   {{640, 400}, true, {640, 480}},   {{320, 400}, true, {533, 400}},
      {{640, 480}, true, {640, 480}},   {{800, 600}, true, {800, 600}},   {{640, 350}, true, {640, 350}},
      {{320, 200}, false, {320, 200}},  {{640, 400}, false, {640, 400}},
  };
  for (const Case& c : cases) {
    const Extent shown = host::ShownExtent(c.Picture, c.KeepAspect);
    EXPECT_EQ(shown.Width, c.Shown.Width) << c.Picture.Width << "x" << c.Picture.Height;
    EXPECT_EQ(shown.Height, c.Shown.Height) << c.Picture.Width << "x" << c.Picture.Height;
  }
}

TEST(WindowLayout, FitsWholeMultiplesCentredAndFractionsOnlyWhenTooSmall) {
  struct Case {
    Extent Shown, Output;
    Placement Placed;
  };
  const Case cases[] = {
      {{320, 240}, {1280, 960}, {0, 0, 1280, 960}},     // exact
      {{320, 240}, {1300, 1000}, {10, 20, 1280, 960}},  // a little spare: centred, not stretched
      {{320, 240}, {1919, 1080}, {319, 60, 1280, 960}}, // wide desktop: pillarbox
      {{320, 200}, {1280, 960}, {0, 80, 1280, 800}},    // no aspect: letterbox
      {{320, 240}, {319, 600}, {0, 180, 319, 239}},     // narrower than one: the fraction that fits
      {{320, 240}, {0, 0}, {0, 0, 0, 0}},               // minimised
  };
  for (const Case& c : cases) {
    const Placement p = host::FitInOutput(c.Shown, c.Output);
    EXPECT_EQ(p.X, c.Placed.X) << c.Output.Width << "x" << c.Output.Height;
    EXPECT_EQ(p.Y, c.Placed.Y) << c.Output.Width << "x" << c.Output.Height;
    EXPECT_EQ(p.Width, c.Placed.Width) << c.Output.Width << "x" << c.Output.Height;
    EXPECT_EQ(p.Height, c.Placed.Height) << c.Output.Width << "x" << c.Output.Height;
  }
}

TEST(WindowLayout, WindowScaleHonoursTheRequestWithinTheDesktop) {
  const Extent game{320, 240};
  EXPECT_EQ(host::WindowScale(game, {1856, 1016}, 0), 4);   // as many as fit
  EXPECT_EQ(host::WindowScale(game, {1856, 1016}, 2), 2);   // --scale 2
  EXPECT_EQ(host::WindowScale(game, {1856, 1016}, 16), 4);  // too big for the desktop
  EXPECT_EQ(host::WindowScale({1600, 1200}, {1856, 1016}, 0), 1);  // never below one
}

TEST(WindowLayout, PointerMapsThroughTheLetterboxOneToOne) {
  const Extent picture{320, 200};
  const Placement placed{10, 20, 1280, 960};  // 4 output pixels a column, 4.8 a row
  struct Case {
    double X, Y;
    int ModeX, ModeY;
  };
  const Case cases[] = {
      {10, 20, 0, 0},       {13.9, 24.7, 0, 0},  {14, 24.8, 1, 1},    // first pixel, then the next
      {1289.9, 979.9, 319, 199},                                        // last pixel
      {5, 10, -2, -3},      {1295, 990, 321, 202},                      // letterbox: outside, for the driver to clamp
  };
  for (const Case& c : cases) {
    int x = 0, y = 0;
    host::OutputToPicture(c.X, c.Y, placed, picture, x, y);
    EXPECT_EQ(x, c.ModeX) << c.X << "," << c.Y;
    EXPECT_EQ(y, c.ModeY) << c.X << "," << c.Y;
  }
}

TEST(WindowLayout, PrescaleIsTheSmallestWholeEnlargementCoveringThePlacement) {
  const Extent game{320, 200};
  const Extent aspect = host::PrescaleFactors(game, {0, 0, 1280, 960}, 8192);
  EXPECT_EQ(aspect.Width, 4);
  EXPECT_EQ(aspect.Height, 5);  // 1000 rows smoothed to 960
  const Extent shrunk = host::PrescaleFactors(game, {0, 0, 160, 120}, 8192);
  EXPECT_EQ(shrunk.Width, 1);
  EXPECT_EQ(shrunk.Height, 1);
  const Extent limited = host::PrescaleFactors(game, {0, 0, 3840, 2880}, 2048);
  EXPECT_EQ(limited.Width, 6);
  EXPECT_EQ(limited.Height, 10);
}

TEST(WindowLayout, LargestWindowIsWhatTheRendererDrawsAndTheScreensShow) {
  struct Case {
    int MaxTexture, PixelsPerPoint;
    Extent Screens, Largest;
  };
  const Case cases[] = {
      {16384, 1, {1920, 1080}, {1920, 1080}},    // the screens are the bound
      {16384, 1, {3840 + 1920, 2160}, {5760, 2160}},  // two screens side by side
      {4096, 1, {5760, 2160}, {4096, 2160}},     // the renderer is the bound
      {4096, 2, {5760, 2160}, {2048, 2048}},     // high-DPI: two pixels a point
      {16384, 1, {0, 0}, {16384, 16384}},        // screens unknown
      {16384, 0, {0, 0}, {16384, 16384}},        // ratio unknown
  };
  for (const Case& c : cases) {
    const Extent largest = host::LargestWindow(c.MaxTexture, c.PixelsPerPoint, c.Screens);
    EXPECT_EQ(largest.Width, c.Largest.Width) << c.MaxTexture << " " << c.PixelsPerPoint << " " << c.Screens.Width;
    EXPECT_EQ(largest.Height, c.Largest.Height) << c.MaxTexture << " " << c.PixelsPerPoint << " " << c.Screens.Width;
  }
}

// Only a placement of one whole factor on both axes may skip the smoothing
// pass: anything else would show uneven pixels.
TEST(WindowLayout, NearestAloneOnlyForOneWholeFactorOnBothAxes) {
  struct Case {
    Extent Picture;
    Placement Placed;
    bool Whole;
  };
  const Case cases[] = {
      {{640, 480}, {192, 144, 640, 480}, true},  // 1x, centred
      {{320, 240}, {0, 0, 960, 720}, true},      // 3x
      {{320, 200}, {0, 0, 640, 480}, false},     // 4:3: rows 2.4 high
      {{320, 200}, {0, 0, 640, 600}, false},     // 2x by 3x
      {{320, 240}, {0, 0, 319, 239}, false},     // a fraction
      {{320, 240}, {0, 0, 0, 0}, false},         // minimised
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::IsWholeMultiple(c.Picture, c.Placed), c.Whole) << c.Placed.Width << "x" << c.Placed.Height;
}

// ---------------------------------------------------------------------------
// The real window under Xvfb.

class RealWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!rvtest::OnPath("Xvfb") || !rvtest::OnPath("xdotool"))
      GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup)";
    ASSERT_TRUE(server_.Start(dir_.Path())) << "Xvfb did not start";
  }
  // The server stops, and the folder goes, with the fixture.
  void TearDown() override {
    if (app_ > 0) rvtest::WaitForExit(app_, 0);
  }
  // Starts mines at --scale 2 with its shots in the folder, and `more`
  // options; the id of its window once shown, empty (a failure added) if
  // none appeared.
  std::string OpenMines(const std::vector<std::string>& more = {}) {
    std::vector<std::string> command{std::string(RV_BIN_DIR) + "/mines", "--scale", "2", "--shots",
                                     dir_.Path().string()};
    command.insert(command.end(), more.begin(), more.end());
    app_ = rvtest::Spawn(command, {"DISPLAY=" + server_.Display()});
    if (app_ <= 0) {
      ADD_FAILURE() << "mines did not start";
      return {};
    }
    const auto found = server_.Xdotool("search --sync --onlyvisible --name '^mines$'");
    if (!found) {
      ADD_FAILURE() << "no mines window appeared";
      return {};
    }
    return found->substr(0, found->find('\n'));
  }
  // Ends mines as a signal does, which reaches SDL as its quit event.
  void CloseMines() {
    kill(app_, SIGTERM);
    EXPECT_EQ(rvtest::WaitForExit(app_, rvtest::LoadedMachineSeconds), 0);
    app_ = -1;
  }

  rvtest::TempDir dir_{"rv_window"};
  rvtest::XvfbServer server_;
  pid_t app_ = -1;
};

// The pixel (px + 10, py + 10) of square (c, r) is the raised tile's face
// while covered and the pressed tile's once open; "F" is drawn in blue.
constexpr int SquarePitch = 13;
constexpr uint8_t CoveredFace = (24 << 2) | (24 >> 4);  // DAC entry 23
constexpr uint8_t FlagBlue = (42 << 2) | (42 >> 4);     // DAC entry 1

bool SquareIsCovered(const machine::Picture& picture, int c, int r) {
  return rvtest::PixelAt(picture, SquarePitch * c + 10, SquarePitch * r + 10)[0] == CoveredFace;
}

bool SquareHasFlag(const machine::Picture& picture, int c, int r) {
  for (int y = SquarePitch * r; y < SquarePitch * (r + 1); ++y)
    for (int x = SquarePitch * c; x < SquarePitch * (c + 1); ++x)
      if (rvtest::PixelAt(picture, x, y) == rvtest::PixelRgb{0, 0, FlagBlue}) return true;
  return false;
}

// The xdotool words that move the pointer over square (c, r) of `window` at
// --scale 2 with the 4:3 correction: a window pixel is half a column and
// 1/2.4 of a row.
std::string PointAtSquare(const std::string& window, int c, int r) {
  return "mousemove --window " + window + " " + std::to_string((SquarePitch * c + 6) * 2) + " " +
         std::to_string(static_cast<int>((SquarePitch * r + 6) * 2.4)) + " sleep 0.2 ";
}

// The app writes the file while the test polls: a half-written one does
// not read yet and is tried again. A loaded machine can take seconds.
std::optional<machine::Picture> AwaitShot(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(rvtest::LoadedMachineSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    machine::Picture picture;
    if (rvtest::ReadsPng(path.string(), picture) && picture.Width == 320 && picture.Height == 200) return picture;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

// Sends `input` and then F12, and returns the shot. The host applies all
// the input of one retrace at once, so on a loaded machine F12 can be shot
// before the game has answered what came just ahead of it: F12 is sent
// again, for the next numbered shot, until one shows `answered` or the
// time is up (the last shot then). `shotsTaken` counts the shot files.
std::optional<machine::Picture> ShotAnswering(const rvtest::XvfbServer& server, const fs::path& dir,
                                              int& shotsTaken, const std::string& input,
                                              const std::function<bool(const machine::Picture&)>& answered) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(rvtest::LoadedMachineSeconds);
  std::string keys = input + "key F12";
  for (;;) {
    if (!server.Xdotool(keys)) return std::nullopt;
    char name[32];
    std::snprintf(name, sizeof name, "screenshot-%04d.png", ++shotsTaken);
    const auto shot = AwaitShot(dir / name);
    if (!shot || answered(*shot) || std::chrono::steady_clock::now() > deadline) return shot;
    keys = "sleep 0.2 key F12";
  }
}

TEST_F(RealWindow, MinesIsTypedAtAndClickedAndShotWithF12ThenClosed) {
  const std::string window = OpenMines();
  ASSERT_FALSE(window.empty());

  // --scale 2 with the 4:3 correction of 320x200.
  const auto geometry = server_.Xdotool("getwindowgeometry " + window);
  ASSERT_TRUE(geometry);
  EXPECT_NE(geometry->find("Geometry: 640x480"), std::string::npos) << *geometry;

  ASSERT_TRUE(server_.Xdotool("windowfocus --sync " + window));
  // "f" over square (7, 2) first, so that the click cannot end the game
  // before it; F12 is the host's and never reaches the game.
  int shots = 0;
  const auto before = ShotAnswering(server_, dir_.Path(), shots, PointAtSquare(window, 7, 2) + "key f sleep 0.2 ",
                                    [](const machine::Picture& shot) { return SquareHasFlag(shot, 7, 2); });
  ASSERT_TRUE(before) << "no first screenshot";
  const auto after =
      ShotAnswering(server_, dir_.Path(), shots, PointAtSquare(window, 3, 4) + "mousedown 1 sleep 0.1 mouseup 1 sleep 0.2 ",
                    [](const machine::Picture& shot) { return !SquareIsCovered(shot, 3, 4); });
  ASSERT_TRUE(after) << "no second screenshot";

  EXPECT_TRUE(SquareHasFlag(*before, 7, 2));
  EXPECT_TRUE(SquareIsCovered(*before, 3, 4));
  EXPECT_FALSE(SquareIsCovered(*after, 3, 4)) << "the clicked square is not open";
  EXPECT_TRUE(SquareHasFlag(*after, 7, 2));

  // Closing the window, Ctrl+C and SIGTERM all reach SDL as its quit event;
  // a signal is what a test can send without a window manager.
  CloseMines();
}

// --movie films the window session on the real clock: the movie ends as
// the session did, and an F12 shot shows one of its frames.
TEST_F(RealWindow, MovieFilmsTheWindowSession) {
  const std::string movie = dir_.In("session.gif");
  const std::string window = OpenMines({"--movie", movie});
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(server_.Xdotool("windowfocus --sync " + window));
  ASSERT_TRUE(
      server_.Xdotool(PointAtSquare(window, 3, 4) + "mousedown 1 sleep 0.1 mouseup 1 sleep 0.3 key F12 sleep 0.2"));
  const auto shot = AwaitShot(dir_.Path() / "screenshot-0001.png");
  ASSERT_TRUE(shot) << "no screenshot";
  CloseMines();

  rvtest::MovieFile read;
  std::string error;
  ASSERT_TRUE(rvtest::ReadMovie(movie, read, error)) << error;
  ASSERT_GE(read.Frames.size(), 2u);
  EXPECT_EQ(read.Width, 320);
  bool shown = false;
  for (const rvtest::MovieFrame& frame : read.Frames) {
    EXPECT_GE(frame.Delay, 2);
    shown = shown || frame.Shown.Rgb == shot->Rgb;
  }
  EXPECT_TRUE(shown) << "no frame shows what F12 saw";
}

// Another program may resize the window past anything the GL driver can
// draw (a software renderer crashed at 32767 squared); the window goes
// back to what the screen (1280x1024 here) can show and keeps working.
TEST_F(RealWindow, AResizePastTheScreensIsUndoneAndTheGameGoesOn) {
  const std::string window = OpenMines();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(server_.Xdotool("windowsize " + window + " 32767 32767"));
  std::optional<std::string> geometry;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(rvtest::LoadedMachineSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    geometry = server_.Xdotool("getwindowgeometry " + window);
    if (geometry && geometry->find("Geometry: 1280x1024") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(geometry);
  EXPECT_NE(geometry->find("Geometry: 1280x1024"), std::string::npos) << *geometry;
  ASSERT_TRUE(server_.Xdotool("windowfocus --sync " + window + " key F12"));
  EXPECT_TRUE(AwaitShot(dir_.Path() / "screenshot-0001.png")) << "no screenshot after the resize";
  CloseMines();
}

// SDL's own choice would fall back to its invisible offscreen driver and
// the game would run unseen until the time limit.
TEST(WindowHost, WithoutADisplayOneLineNamesHeadlessAndTheStatusIs2) {
  const auto output = rvtest::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER " +
                                         std::string(RV_BIN_DIR) + "/mines 2>&1; echo status $?");
  ASSERT_TRUE(output);
  EXPECT_TRUE(output->ends_with("\nstatus 2\n")) << *output;
  EXPECT_NE(output->find("--headless"), std::string::npos) << *output;
  EXPECT_EQ(std::count(output->begin(), output->end(), '\n'), 2) << *output;
}

}  // namespace
#endif  // RV_HAVE_SDL
