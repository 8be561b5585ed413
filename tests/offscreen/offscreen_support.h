// Machines with chosen EMS and XMS sizes and clean off-screen records.
#pragma once
#include <cstdint>
#include <string>

#include "machine/console.h"
#include "tests/support/machine_test.h"
#include "tests/support/request_log.h"

namespace rvtest {

// The default adapter with `emsKB` of EMS and `xmsKB` of XMS (0: no driver).
inline void BootMemory(uint32_t emsKB, uint32_t xmsKB) {
  auto profile = LoadedProfile();
  ASSERT_TRUE(profile);
  profile->EmsKB = emsKB;
  profile->XmsKB = xmsKB;
  machine::SetConsoleEcho(false);
  BootProfile(*profile);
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
