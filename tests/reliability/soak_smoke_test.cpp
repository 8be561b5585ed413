// A short run of the game soak: twenty random games on a double-buffered
// adapter, on one that falls back to a single page, on one with split read
// and write windows and on a 2 MB card without window B.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Outcome {
  int Status = -1;
  std::string Output;
};

Outcome RunSoak(const std::string& arguments) {
  const std::string command = std::string(RV_BIN_DIR) + "/minesoak " + arguments;
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) outcome.Output.append(chunk, n);
  const int wait = pclose(pipe);
  outcome.Status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  return outcome;
}

TEST(SoakSmoke, TwentyRandomGamesKeepTheFieldsRules) {
  for (const char* profile : {"default", "vga", "split", "card2mb"}) {
    SCOPED_TRACE(profile);
    const Outcome outcome = RunSoak(std::string("20 7 ") + profile);
    EXPECT_EQ(outcome.Status, 0) << outcome.Output;
    EXPECT_NE(outcome.Output.find(": 20 games ("), std::string::npos) << outcome.Output;
    EXPECT_NE(outcome.Output.find(" 0 violations"), std::string::npos) << outcome.Output;
  }
}

}  // namespace
