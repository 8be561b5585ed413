// Machines with chosen EMS and XMS sizes, clean off-screen records, and the
// request log filtered by kind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/console.h"
#include "offscreen/offscreen_state.h"
#include "tests/support/machine_test.h"

namespace rvtest {

// The default adapter with `emsKB` of EMS and `xmsKB` of XMS (0: no driver).
inline void BootMemory(uint32_t emsKB, uint32_t xmsKB) {
  std::string error;
  auto profile = machine::LoadProfile("default", error);
  ASSERT_TRUE(profile) << error;
  profile->EmsKB = emsKB;
  profile->XmsKB = xmsKB;
  machine::SetConsoleEcho(false);
  machine::Boot(*profile, {});
  ResetScreenState();
  ResetMouseState();
  ResetLibraryState();
  ResetOffscreenState();
}

inline void StartRequestLog() {
  machine::EnableRequestLog(false);
  machine::EnableRequestLog(true);
  machine::ClearRequestCounts();
}

inline std::vector<machine::LoggedRequest> LoggedOf(machine::Request what) {
  std::vector<machine::LoggedRequest> found;
  for (const auto& entry : machine::RequestLog())
    if (entry.What == what) found.push_back(entry);
  return found;
}

inline std::string LastConsoleLine() {
  const auto& lines = machine::ConsoleLines();
  return lines.empty() ? std::string() : lines.back();
}

class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override { BootMemory(4096, 16384); }
  void TearDown() override { machine::EnableRequestLog(false); }
};

}  // namespace rvtest
