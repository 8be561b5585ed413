// The built apps, run as a user runs them.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/png.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int Status = -1;
  std::string Output;  // standard output
  std::string Errors;  // standard error
};

class HostApps : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("rv_apps_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string File(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }

  Outcome Run(const std::string& app, const std::string& arguments) {
    const std::string errors = (dir_ / "stderr.txt").string();
    const std::string command = std::string(RV_BIN_DIR) + "/" + app + " " + arguments + " 2>" + errors;
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) outcome.Output.append(chunk, n);
    const int wait = pclose(pipe);
    outcome.Status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    std::ifstream in(errors);
    outcome.Errors.assign(std::istreambuf_iterator<char>(in), {});
    return outcome;
  }

  fs::path dir_;
};

TEST_F(HostApps, VesamodesListsTheDefaultProfile) {
  const Outcome run = Run("vesamodes", "--headless --adapter default");
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(run.Output.starts_with("640x400 8 Bits (100h)\n640x480 8 Bits (101h)\n")) << run.Output;
}

TEST_F(HostApps, VesamodesWithoutVesaEndsWithStatus1AfterAKey) {
  const std::string script = File("space.txt", "key space\n");
  const Outcome run = Run("vesamodes", "--headless --adapter novesa --script " + script);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Output, "VESA not supported\n");
}

TEST_F(HostApps, GfxshNumberFormatsResultsAndInOutArguments) {
  const std::string file = File("calls.gfx",
                                "SetMode320x200 24\n"
                                "PutPixel 1 0 &H1F\n"
                                "PutPixel 2 0 0x1F\n"
                                "PutPixel 3 0 1Fh\n"
                                "PutPixel 4 0 -1\n"
                                "PutPixel 5 0 &HFFFF\n"
                                "a = GetPixel 1 0\n"
                                "GetPixel 0x2 0\n"
                                "GetPixel 3 $a\n"
                                "GetPixel 4 0\n"
                                "GetPixel 5 0\n"
                                "VesaModeName 1\n");
  const Outcome run = Run("gfxsh", "--headless " + file);
  EXPECT_EQ(run.Errors, "");
  EXPECT_EQ(run.Status, 0);
  // 8-bit pixels keep the low byte of the colour; $a is 31, off the screen.
  EXPECT_EQ(run.Output,
            "depth -> 8\n"
            "a -> 31\n"
            "GetPixel -> 31\n"
            "GetPixel -> 0\n"
            "GetPixel -> 255\n"
            "GetPixel -> 255\n"
            "VesaModeName -> \"640x480 8 Bits (101h)\"\n");
}

TEST_F(HostApps, GfxshReportsBadLinesRunsTheRestAndEndsWithStatus2) {
  const std::string file = File("bad.gfx",
                                "NoSuchCall 1\n"
                                "PutPixel 1 2\n"
                                "PutPixel 1 2 1.5\n"
                                "PutPixel 70000 0 1\n"
                                "GetPixel 0 $missing\n"
                                "wait x\n"
                                "buffer @b 65537\n"
                                "VesaPresent\n");
  const Outcome run = Run("gfxsh", "--headless " + file);
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Output, "VesaPresent -> -1\n");
  EXPECT_EQ(run.Errors, file + ":1: unknown procedure 'NoSuchCall'\n" +
                            file + ":2: PutPixel takes 3 arguments (x y colour), not 2\n" +
                            file + ":3: PutPixel argument 3 (colour): expected a 32-bit integer, got 1.5\n" +
                            file + ":4: PutPixel argument 1 (x): expected a 16-bit integer, got 70000\n" +
                            file + ":5: GetPixel argument 2 (y): no variable 'missing'\n" +
                            file + ":6: wait needs a count of refresh periods, not 'x'\n" +
                            file + ":7: a buffer holds 1 to 65536 bytes, not '65537'\n");
}

// A buffer made for a 1x1 capture grows when a later call needs 3x3.
TEST_F(HostApps, GfxshBuffersGrowForTheCall) {
  const std::string file = File("buffer.gfx",
                                "SetMode320x200 8\n"
                                "PutPixel 2 2 9\n"
                                "GetSprite 0 0 0 0 @s\n"
                                "GetSprite 0 0 2 2 @s\n"
                                "PutSprite 100 100 @s\n"
                                "GetPixel 102 102\n");
  const Outcome run = Run("gfxsh", "--headless " + file);
  EXPECT_EQ(run.Errors, "");
  EXPECT_EQ(run.Output, "depth -> 8\nGetPixel -> 9\n");
}

// Host lines act in file order: the shot sees the first pixel, not the second.
TEST_F(HostApps, GfxshHostLinesShareTheTimelineOfTheCalls) {
  const std::string file = File("shot.gfx",
                                "SetMode320x200 8\n"
                                "PutPixel 3 4 15\n"
                                "shot first\n"
                                "PutPixel 5 4 15\n");
  const Outcome run = Run("gfxsh", "--headless --shots " + dir_.string() + " " + file);
  ASSERT_EQ(run.Status, 0) << run.Errors;
  machine::Picture shot;
  std::string error;
  ASSERT_TRUE(host::ReadPng((dir_ / "first.png").string(), shot, error)) << error;
  ASSERT_EQ(shot.Width, 320);
  EXPECT_EQ(shot.Rgb[(4 * 320 + 3) * 3], 0xFF);
  EXPECT_EQ(shot.Rgb[(4 * 320 + 5) * 3], 0);
}

}  // namespace
