// Every test starts from a freshly booted machine and clean library records.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/library_state.h"
#include "machine/machine.h"
#include "offscreen/offscreen_state.h"
#include "video/mouse.h"
#include "video/screen_state.h"

namespace rvtest {

// profiles/<name>.profile (or a profile file's path); the test fails when
// it does not load.
inline std::optional<machine::Profile> LoadedProfile(const std::string& name = "default") {
  std::string error;
  auto profile = machine::LoadProfile(name, error);
  if (!profile) ADD_FAILURE() << error;
  return profile;
}

// A profile text and the error parsing it under `origin` must give.
struct ProfileErrorCase {
  const char* Text;
  const char* Error;
};

inline void ExpectProfileErrors(std::span<const ProfileErrorCase> cases, std::string_view origin) {
  for (const ProfileErrorCase& c : cases) {
    std::string error;
    EXPECT_FALSE(machine::ParseProfile(c.Text, origin, error)) << c.Text;
    EXPECT_EQ(error, c.Error);
  }
}

// Boots `profile` and gives the library the clean records a program
// starts with.
inline void BootProfile(const machine::Profile& profile, const machine::BootOptions& options = {}) {
  machine::Boot(profile, options);
  ResetScreenState();
  ResetMouseState();
  ResetLibraryState();
  ResetOffscreenState();
}

// Boots the named profile (profiles/<name>.profile) in virtual time.
inline void BootFresh(const std::string& profile = "default", machine::Frontend* frontend = nullptr) {
  const auto loaded = LoadedProfile(profile);
  ASSERT_TRUE(loaded);
  machine::BootOptions options;
  options.Display = frontend;
  BootProfile(*loaded, options);
}

// Runs `body` as the program; returns the status it ended with, or -1 when
// it returned without ending.
template <typename Body>
int RunToEnd(Body body) {
  try {
    body();
  } catch (const machine::ProgramEnd& end) {
    return end.Status;
  }
  return -1;
}

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { BootFresh(); }
};

}  // namespace rvtest
