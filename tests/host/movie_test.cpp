// --movie: the animated GIF of a run, read back with giflib.
#include "host/movie.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <filesystem>

#include "tests/support/gif_read.h"
#include "tests/support/png_read.h"
#include "tests/support/small_disk.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_dir.h"

namespace rvtest {
namespace {

constexpr uint64_t Ms = 1'000'000;

uint8_t Expand6(uint8_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

// A DAC whose entries all differ, and pictures drawn in its indices.
std::array<uint8_t, 768> TestDac() {
  std::array<uint8_t, 768> dac{};
  for (size_t i = 0; i < 256; ++i) dac[3 * i] = uint8_t(i % 64), dac[3 * i + 1] = uint8_t(i / 64), dac[3 * i + 2] = 7;
  return dac;
}

machine::Picture Indexed(uint16_t width, uint16_t height, const std::vector<uint8_t>& indices,
                         const std::array<uint8_t, 768>& dac) {
  machine::Picture picture{width, height, {}};
  for (const uint8_t i : indices)
    picture.Rgb.insert(picture.Rgb.end(), {Expand6(dac[3 * i]), Expand6(dac[3 * i + 1]), Expand6(dac[3 * i + 2])});
  return picture;
}

class MovieTest : public testing::Test {
 protected:
  TempDir dir_{"rv_movie"};

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  MovieFile Read(const std::string& path) {
    MovieFile movie;
    std::string error;
    EXPECT_TRUE(ReadMovie(path, movie, error)) << error;
    return movie;
  }
};

// A picture becomes a frame when it differs from the last one and 2 cs
// have passed; the frame holds the changed rectangle, in the DAC's colours.
TEST_F(MovieTest, FramesHoldWhatChangedWithTheirDelays) {
  const auto dac = TestDac();
  std::vector<uint8_t> indices(8 * 4, 3);
  const machine::Picture a = Indexed(8, 4, indices, dac);
  indices[1 * 8 + 2] = 200, indices[2 * 8 + 5] = 201;
  const machine::Picture b = Indexed(8, 4, indices, dac);
  indices[0] = 9;
  const machine::Picture c = Indexed(8, 4, indices, dac);
  host::MovieWriter movie;
  std::string error;
  const std::string path = dir_.In("m.gif");
  ASSERT_TRUE(movie.Open(path, error)) << error;
  const uint64_t t0 = 5 * Ms;  // the clock need not start at 0
  movie.Take(a, dac.data(), t0);
  movie.Take(b, dac.data(), t0 + 10 * Ms);  // 1 cs after the last frame: too soon
  movie.Take(b, dac.data(), t0 + 20 * Ms);  // exactly 2 cs after: a frame of its own
  movie.Take(b, dac.data(), t0 + 50 * Ms);  // unchanged
  movie.Take(c, dac.data(), t0 + 74 * Ms);  // 7.4 cs from the start: 7
  ASSERT_TRUE(movie.Close(t0 + 200 * Ms, error)) << error;

  const MovieFile read = Read(path);
  EXPECT_EQ(read.Width, 8);
  EXPECT_EQ(read.Height, 4);
  EXPECT_EQ(read.GlobalColours, 256);
  ASSERT_EQ(read.Frames.size(), 3u);
  const struct {
    int Delay, Left, Top, Width, Height;
    const machine::Picture& Shown;
  } expected[] = {{2, 0, 0, 8, 4, a}, {5, 2, 1, 4, 2, b}, {13, 0, 0, 1, 1, c}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const MovieFrame& frame = read.Frames[i];
    EXPECT_EQ(frame.Delay, expected[i].Delay);
    EXPECT_EQ((std::array{frame.Left, frame.Top, frame.Width, frame.Height}),
              (std::array{expected[i].Left, expected[i].Top, expected[i].Width, expected[i].Height}));
    EXPECT_FALSE(frame.LocalColours);
    EXPECT_EQ(frame.Shown.Rgb, expected[i].Shown.Rgb);
  }
}

// A GIF delay holds at most 655.35 s: a picture held longer goes on in
// one-pixel frames that change nothing, and the delays add up to the run.
TEST_F(MovieTest, ALongHeldPictureIsSplitOverFramesThatAddUpToItsTime) {
  const auto dac = TestDac();
  std::vector<uint8_t> indices(8 * 4, 3);
  const machine::Picture a = Indexed(8, 4, indices, dac);
  indices[9] = 200;
  const machine::Picture b = Indexed(8, 4, indices, dac);
  constexpr uint64_t Second = 1000 * Ms;
  struct Case {
    uint64_t HeldCs;
    std::vector<int> Delays;  // of the first picture's frames
  };
  const Case cases[] = {
      {65535, {65535}},
      {65536, {32768, 32768}},
      {200000, {50000, 50000, 50000, 50000}},
      {200001, {50001, 50000, 50000, 50000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.HeldCs);
    host::MovieWriter movie;
    std::string error;
    const std::string path = dir_.In("long.gif");
    ASSERT_TRUE(movie.Open(path, error)) << error;
    movie.Take(a, dac.data(), 0);
    movie.Take(b, dac.data(), c.HeldCs * 10 * Ms);
    ASSERT_TRUE(movie.Close(c.HeldCs * 10 * Ms + Second, error)) << error;
    const MovieFile read = Read(path);
    ASSERT_EQ(read.Frames.size(), c.Delays.size() + 1);
    for (size_t i = 0; i < c.Delays.size(); ++i) {
      EXPECT_EQ(read.Frames[i].Delay, c.Delays[i]) << i;
      EXPECT_EQ(read.Frames[i].Shown.Rgb, a.Rgb) << "nothing changes before the second picture";
    }
    EXPECT_EQ(read.Frames.back().Shown.Rgb, b.Rgb);
    EXPECT_EQ(read.Frames.back().Delay, 100);
  }
}

// Direct colour: up to 256 colours exactly, more through the median cut,
// the same file every time; a picture of another size is cut or padded.
TEST_F(MovieTest, DirectColourAndOtherSizes) {
  machine::Picture few{16, 16, {}}, many{16, 16, {}};
  for (int i = 0; i < 256; ++i) {
    few.Rgb.insert(few.Rgb.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    many.Rgb.insert(many.Rgb.end(), {uint8_t(i), uint8_t(i * 3), uint8_t(i * 11)});
  }
  many.Rgb[0] = 1;  // 257 colours with the first pixel's new one
  many.Rgb.insert(many.Rgb.end(), {0, 0, 0});
  many.Rgb.resize(few.Rgb.size());
  machine::Picture narrow{4, 20, std::vector<uint8_t>(4 * 20 * 3, 255)};
  const auto write = [&](const std::string& name) {
    host::MovieWriter movie;
    std::string error;
    EXPECT_TRUE(movie.Open(dir_.In(name), error)) << error;
    movie.Take(few, nullptr, 0);
    movie.Take(many, nullptr, 50 * Ms);
    movie.Take(narrow, nullptr, 100 * Ms);
    EXPECT_TRUE(movie.Close(150 * Ms, error)) << error;
    return ReadText(dir_.In(name));
  };
  const std::string first = write("a.gif");
  EXPECT_EQ(write("b.gif"), first);
  const MovieFile read = Read(dir_.In("a.gif"));
  ASSERT_EQ(read.Frames.size(), 3u);
  EXPECT_EQ(read.Frames[0].Shown.Rgb, few.Rgb);
  EXPECT_TRUE(read.Frames[1].LocalColours);
  double error = 0;
  for (size_t i = 0; i < many.Rgb.size(); ++i) error += std::abs(read.Frames[1].Shown.Rgb[i] - many.Rgb[i]);
  EXPECT_LT(error / double(many.Rgb.size()), 4.0);  // the median cut keeps colours close
  const machine::Picture& cut = read.Frames[2].Shown;
  EXPECT_EQ(PixelAt(cut, 3, 15), (PixelRgb{255, 255, 255}));
  EXPECT_EQ(PixelAt(cut, 4, 0), (PixelRgb{0, 0, 0}));
}

// A full disk: the failure is reported and neither a cut movie nor the
// file it was written under is left; an older movie of the name stays.
TEST_F(MovieTest, AFullDiskLeavesNoCutMovie) {
  const SmallDisk disk("rv_movie_full", 8);
  SKIP_WITHOUT_DISK(disk);
  machine::Picture noise{320, 200, std::vector<uint8_t>(320 * 200 * 3)};
  uint32_t state = 1;
  for (uint8_t& byte : noise.Rgb) byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  const std::string path = disk.In("m.gif");
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "over an older movie" : "a new name");
    if (older) std::ofstream(path) << "old";
    host::MovieWriter movie;
    std::string error;
    ASSERT_TRUE(movie.Open(path, error)) << error;
    movie.Take(noise, nullptr, 0);
    EXPECT_FALSE(movie.Close(100 * Ms, error));
    EXPECT_EQ(error.rfind("cannot write the movie " + path + ": ", 0), 0u) << error;
    EXPECT_EQ(disk.Names(), older ? std::vector<std::string>{"m.gif"} : std::vector<std::string>{});
    if (older) EXPECT_EQ(ReadText(path), "old");
  }
}

// A headless run ended by SIGTERM, SIGINT or SIGHUP ends as the window's
// close does: the movie is finished (its trailer written, every frame read
// back) and put under its name, and nothing else is left in the folder.
TEST_F(MovieTest, AHeadlessRunEndedByASignalFinishesItsMovie) {
  const std::string script = dir_.Write("long.txt", "move 40 40\nwait 252000\n");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const std::string movie = dir_.In("signal.gif");
    std::filesystem::remove(movie);
    const std::string program = std::string(RV_BIN_DIR) + "/mines";
    std::vector<std::string> words{program, "--headless", "--script", script, "--movie", movie};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // The movie is being written (beside its name) once the handlers are in.
    const auto started = std::chrono::steady_clock::now();
    while (Names().size() < 2 && std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // some frames
    ASSERT_EQ(kill(child, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string bytes = ReadText(movie);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), ';') << "the GIF trailer";
    EXPECT_GE(Read(movie).Frames.size(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"long.txt", "signal.gif"}));
  }
}

// The game run headless: the same file every time, every frame at a
// retrace, and the frame shown at a shot's retrace is the shot.
TEST_F(MovieTest, AHeadlessRunFilmsItsRetraces) {
  const std::string script = dir_.Write("play.txt",
                                        "wait 20\nmove 40 40\nwait 10\npress left\nwait 2\nrelease left\n"
                                        "wait 30\nshot calm\nmove 90 90\nwait 3\nkey f\nwait 10\n");
  const auto run = [&](const std::string& movie) {
    const Outcome outcome = RunApp("mines", "--headless --script " + script + " --shots " + dir_.Path().string() +
                                                " --movie " + dir_.In(movie));
    EXPECT_EQ(outcome.Status, 0) << outcome.Errors;
    return ReadText(dir_.In(movie));
  };
  const std::string first = run("a.gif");
  EXPECT_EQ(run("b.gif"), first);
  const MovieFile movie = Read(dir_.In("a.gif"));
  ASSERT_GE(movie.Frames.size(), 3u);
  EXPECT_EQ(movie.Width, 320);
  EXPECT_EQ(movie.Height, 200);
  // Frame starts are retraces k (70 a second) from the first, in centiseconds.
  const auto retraceAt = [](int centiseconds) {
    for (int k = 0; k < 70 * 60; ++k)
      if (std::lround(k * 100.0 / 70) == centiseconds) return k;
    return -1;
  };
  machine::Picture shot;
  ASSERT_TRUE(ReadsPng(dir_.In("calm.png"), shot));
  // The shot ran at the retrace after 20 + 10 + 2 + 30 retraces had passed.
  const int shotTime = static_cast<int>(std::lround(62 * 100.0 / 70));
  int start = 0;
  const machine::Picture* shown = nullptr;
  for (const MovieFrame& frame : movie.Frames) {
    EXPECT_GE(frame.Delay, 2);
    EXPECT_GE(retraceAt(start), 0) << start;
    if (start <= shotTime) shown = &frame.Shown;
    start += frame.Delay;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Rgb, shot.Rgb);
  // A missing folder is made, as --shots makes its own; one under a file cannot be.
  EXPECT_EQ(RunApp("mines", "--headless --movie " + dir_.In("new/folder/m.gif")).Status, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_.In("new/folder/m.gif")));
  EXPECT_EQ(RunApp("mines", "--headless --movie " + dir_.In("a.gif/m.gif")).Status, 2);
}

// The README's pictures come out of the script kept beside them.
TEST_F(MovieTest, TheReadmePicturesAreMadeByTheirScript) {
  const std::string docs = std::string(RV_SOURCE_DIR) + "/docs/";
  const Outcome run = RunApp("mines", "--headless --time-of-day 3600 --script " + docs + "mines-demo.script --shots " +
                                          dir_.Path().string() + " --movie " + dir_.In("mines.gif") + " --scale 2");
  ASSERT_EQ(run.Status, 0) << run.Errors;
  EXPECT_EQ(ReadText(dir_.In("mines.gif")), ReadText(docs + "mines.gif"));
  machine::Picture made, kept;
  ASSERT_TRUE(ReadsPng(dir_.In("mines.png"), made));
  ASSERT_TRUE(ReadsPng(docs + "mines.png", kept));
  EXPECT_EQ(made.Rgb, kept.Rgb);
}

// Headless, --scale N films each display pixel as an N x N square: the same
// frames with the same delays, each pixel repeated; shots keep their size.
TEST_F(MovieTest, HeadlessScaleEnlargesTheMoviesPixels) {
  const std::string script = std::string(RV_SOURCE_DIR) + "/docs/mines-demo.script";
  const std::string common = "--headless --time-of-day 3600 --script " + script + " --shots " + dir_.Path().string();
  ASSERT_EQ(RunApp("mines", common + " --movie " + dir_.In("one.gif")).Status, 0);
  ASSERT_EQ(RunApp("mines", common + " --movie " + dir_.In("three.gif") + " --scale 3").Status, 0);
  const MovieFile one = Read(dir_.In("one.gif"));
  const MovieFile three = Read(dir_.In("three.gif"));
  EXPECT_EQ(three.Width, 3 * one.Width);
  EXPECT_EQ(three.Height, 3 * one.Height);
  ASSERT_EQ(three.Frames.size(), one.Frames.size());
  for (size_t i = 0; i < one.Frames.size(); ++i) {
    const machine::Picture& small = one.Frames[i].Shown;
    const machine::Picture& large = three.Frames[i].Shown;
    EXPECT_EQ(three.Frames[i].Delay, one.Frames[i].Delay) << "frame " << i;
    bool same = large.Width == 3 * small.Width && large.Height == 3 * small.Height;
    for (size_t y = 0; same && y < large.Height; ++y)
      for (size_t x = 0; same && x < large.Width; ++x) {
        const uint8_t* big = &large.Rgb[(y * large.Width + x) * 3];
        same = std::equal(big, big + 3, &small.Rgb[((y / 3) * small.Width + x / 3) * 3]);
      }
    EXPECT_TRUE(same) << "frame " << i << " is not the 1x frame with each pixel repeated";
  }
  machine::Picture shot;
  ASSERT_TRUE(ReadsPng(dir_.In("mines.png"), shot));
  EXPECT_EQ(shot.Width, 320);
}

}  // namespace
}  // namespace rvtest
