// Every test starts from a freshly booted machine and clean library records.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "gfx/library_state.h"
#include "machine/machine.h"
#include "video/mouse.h"
#include "video/screen_state.h"

namespace rvtest {

// Boots the named profile (profiles/<name>.profile) in virtual time.
inline void BootFresh(const std::string& profile = "default", machine::Frontend* frontend = nullptr) {
  std::string error;
  auto loaded = machine::LoadProfile(profile, error);
  ASSERT_TRUE(loaded) << error;
  machine::BootOptions options;
  options.Display = frontend;
  machine::Boot(*loaded, options);
  ResetScreenState();
  ResetMouseState();
  ResetLibraryState();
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
