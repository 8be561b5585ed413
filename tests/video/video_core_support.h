// Helpers for video-core and mode tests: machines with a custom BIOS mode
// list, and the request log filtered to one kind of request.
#pragma once
#include <string>
#include <vector>

#include "tests/support/machine_test.h"

namespace rvtest {

// Boots a machine described by profile text (the format of profiles/).
inline void BootProfileText(const std::string& text) {
  std::string error;
  auto profile = machine::ParseProfile(text, "test.profile", error);
  ASSERT_TRUE(profile) << error;
  machine::Boot(*profile, {});
  ResetScreenState();
  ResetMouseState();
  ResetLibraryState();
}

// The logged requests of one kind, in order, since the log was enabled.
inline std::vector<machine::LoggedRequest> Logged(machine::Request what) {
  std::vector<machine::LoggedRequest> found;
  for (const auto& entry : machine::RequestLog())
    if (entry.What == what) found.push_back(entry);
  return found;
}

// Starts a fresh log and fresh counts.
inline void StartLog() {
  machine::EnableRequestLog(false);
  machine::EnableRequestLog(true);
  machine::ClearRequestCounts();
}

}  // namespace rvtest
