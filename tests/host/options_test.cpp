/*
 * Feeds made-up command lines to the host's option parser and checks the resulting options or the
 * exact error text. Nearly every test goes through one helper that builds an argument vector and
 * returns the verdict, the options and the error together, so a test is mostly a table of
 * arguments and results. One group uses real files in a temporary folder, because whether two
 * options name the same file can depend on links and the working directory. The last test goes
 * through the program runner instead, to show that a parse error becomes an exit status and the
 * program body is not entered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "host/options.h"
#include "host/run.h"
#include "tests/support/temp_dir.h"

namespace {

struct Parsed {
  bool Ok;
  host::HostOptions Options;
  std::string Error;
};

// Takes the list by value, so putting the program name in slot 0 leaves the caller's table
// untouched. The pointers are not copied as text: the strings behind them must live until the call
// returns. With the default limit of 0, a single positional is already an error.
Parsed Parse(std::vector<const char*> args, size_t maxPositionals = 0) {
  args.insert(args.begin(), "app");
  Parsed parsed{false, {}, {}};
  parsed.Ok = host::ParseHostOptions(static_cast<int>(args.size()), args.data(), maxPositionals, parsed.Options,
                                     parsed.Error);
  return parsed;
}

TEST(HostOptions, DefaultsWithoutArguments) {
  const Parsed parsed = Parse({});
  ASSERT_TRUE(parsed.Ok);
  EXPECT_FALSE(parsed.Options.Headless);
  EXPECT_EQ(parsed.Options.ShotsDir, ".");
  EXPECT_EQ(parsed.Options.Adapter, "default");
  EXPECT_FALSE(parsed.Options.TimeOfDaySeconds);
  EXPECT_TRUE(parsed.Options.KeepAspect);
}

TEST(HostOptions, EveryOptionInBothSpellings) {
  const Parsed spaced = Parse({"--headless", "--script", "s.txt", "--shots", "out", "--adapter", "vga",
                               "--time-of-day", "3600.5", "--scale", "3", "--fullscreen", "--no-aspect"});
  const Parsed joined = Parse({"--headless", "--script=s.txt", "--shots=out", "--adapter=vga", "--time-of-day=3600.5",
                               "--scale=3", "--fullscreen", "--no-aspect"});
  for (const Parsed& parsed : {spaced, joined}) {
    ASSERT_TRUE(parsed.Ok) << parsed.Error;
    EXPECT_TRUE(parsed.Options.Headless);
    EXPECT_EQ(parsed.Options.ScriptFile, "s.txt");
    EXPECT_EQ(parsed.Options.ShotsDir, "out");
    EXPECT_EQ(parsed.Options.Adapter, "vga");
    EXPECT_EQ(parsed.Options.TimeOfDaySeconds, 3600.5);
    EXPECT_EQ(parsed.Options.Scale, 3);
    EXPECT_TRUE(parsed.Options.Fullscreen);
    // KeepAspect starts out true, so this option shows itself by turning the field false.
    EXPECT_FALSE(parsed.Options.KeepAspect);
  }
}

TEST(HostOptions, ScaleTakesItsWholeRange) {
  // Both ends of the range are accepted here; their neighbours 0 and 17 are refused in
  // ErrorsNameTheArgument.
  for (const auto& [text, scale] : {std::pair{"1", 1}, std::pair{"16", 16}}) {
    const Parsed parsed = Parse({"--scale", text});
    ASSERT_TRUE(parsed.Ok) << parsed.Error;
    EXPECT_EQ(parsed.Options.Scale, scale);
  }
}

TEST(HostOptions, PositionalsUpToTheCallersLimit) {
  const Parsed one = Parse({"--headless", "file.gfx"}, 1);
  ASSERT_TRUE(one.Ok);
  EXPECT_EQ(one.Options.Positionals, std::vector<std::string>{"file.gfx"});
  EXPECT_FALSE(Parse({"a.gfx", "b.gfx"}, 1).Ok);
}

TEST(HostOptions, ErrorsNameTheArgument) {
  // Near misses that must stay apart: "--script" has no value, while "--script=" has an empty one
  // and gets another message. "-1" after --time-of-day is read as its value, not as an option, and
  // 86400 (24 * 3600) is the first second out of range.
  const struct {
    std::vector<const char*> Args;
    std::string Error;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--bogus=1"}, "unknown option --bogus"},
      {{"--headless=yes"}, "option --headless takes no value"},
      {{"--script"}, "option --script needs a value"},
      {{"--script="}, "option --script takes a file name, not ''"},
      {{"--scale", "0"}, "option --scale takes 1 to 16, not '0'"},
      {{"--scale", "17"}, "option --scale takes 1 to 16, not '17'"},
      {{"--scale", "2x"}, "option --scale takes 1 to 16, not '2x'"},
      {{"--time-of-day", "86400"}, "option --time-of-day takes seconds since midnight, at least 0 and below 86400, not '86400'"},
      {{"--time-of-day", "-1"}, "option --time-of-day takes seconds since midnight, at least 0 and below 86400, not '-1'"},
      {{"game.gfx"}, "unexpected argument 'game.gfx'"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.Args);
    EXPECT_FALSE(parsed.Ok) << c.Args[0];
    EXPECT_EQ(parsed.Error, c.Error);
  }
}

// An output naming an input would empty it before it is read.
TEST(HostOptions, OutputsThatNameAnInputAreRefused) {
  const rvtest::TempDir dir("rv_options");
  // The tables below keep raw pointers into these strings, so they must stay alive and unchanged
  // until the last Parse.
  const std::string script = dir.Write("s.txt", "wait 1\n"), link = dir.In("link.txt");
  std::filesystem::create_symlink(script, link);
  const std::string relative = std::filesystem::relative(script).string();
  // Same file, different text: comparing the arguments as plain strings would miss this one.
  const std::string spelled = dir.In("sub/../s.txt");
  // The order on the command line does not matter: with --movie given before --script, the message
  // still blames --movie. Two outputs may not share a file either, and the names are matched even
  // where this test creates no such file.
  const struct {
    std::vector<const char*> Args;
    std::string Error;
  } cases[] = {
      {{"--script", script.c_str(), "--movie", script.c_str()}, "option --movie names the same file as --script: '" + script + "'"},
      {{"--script", script.c_str(), "--record", link.c_str()}, "option --record names the same file as --script: '" + link + "'"},
      {{"--script", relative.c_str(), "--movie", script.c_str()}, "option --movie names the same file as --script: '" + script + "'"},
      {{"--movie", "m.gif", "--script", "./m.gif"}, "option --movie names the same file as --script: 'm.gif'"},
      {{"--movie", "out.gif", "--record", "out.gif"}, "option --record names the same file as --movie: 'out.gif'"},
      {{"--adapter", "card.profile", "--movie", "card.profile"}, "option --movie names the same file as --adapter: 'card.profile'"},
      {{"--movie", spelled.c_str(), script.c_str()}, "option --movie names the same file as the argument: '" + spelled + "'"},
  };
  for (const auto& c : cases) {
    // The limit of 1 lets the last case's positional through, so that it fails for the clash and
    // not as an unexpected argument.
    const Parsed parsed = Parse(c.Args, 1);
    EXPECT_FALSE(parsed.Ok) << c.Error;
    EXPECT_EQ(parsed.Error, c.Error);
  }
  // The script still has its text, so none of the refused parses emptied it.
  EXPECT_EQ(rvtest::ReadText(script), "wait 1\n");
  // Other files, and an adapter that is a profile name, are fine.
  EXPECT_TRUE(Parse({"--script", script.c_str(), "--movie", dir.In("m.gif").c_str()}).Ok);
  // Equal text alone is no clash: "default" passes here, while "card.profile" above is treated as
  // a file.
  EXPECT_TRUE(Parse({"--adapter", "default", "--movie", "default"}).Ok);
}

TEST(HostOptions, BadOptionEndsWithStatus2BeforeTheProgram) {
  const char* argv[] = {"app", "--headless", "--nope"};
  bool ran = false;
  // Capturing has to start before the run, since the message is written during it.
  testing::internal::CaptureStderr();
  const int status = host::RunProgram(3, const_cast<char**>(argv), [&] { ran = true; });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "unknown option --nope\n");
  EXPECT_EQ(status, 2);
  EXPECT_FALSE(ran);
}

}  // namespace
