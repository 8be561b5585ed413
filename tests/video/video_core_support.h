// Helpers for video-core and mode tests: machines with a custom BIOS mode
// list; the request log helpers come along.
#pragma once
#include <string>

#include "tests/support/machine_test.h"
#include "tests/support/request_log.h"

namespace rvtest {

// Boots a machine described by profile text (the format of profiles/).
inline void BootProfileText(const std::string& text) {
  std::string error;
  auto profile = machine::ParseProfile(text, "test.profile", error);
  ASSERT_TRUE(profile) << error;
  BootProfile(*profile);
}

}  // namespace rvtest
