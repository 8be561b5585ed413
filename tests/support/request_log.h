// The machine's request log and counts, for tests that check which
// requests a call made.
#pragma once
#include <vector>

#include "machine/machine.h"

namespace rvtest {

// Starts a fresh log and fresh counts.
inline void StartRequestLog() {
  machine::EnableRequestLog(true);  // clears what an earlier log held
  machine::ClearRequestCounts();
}

// The logged requests of one kind, in order, since the log was started.
inline std::vector<machine::LoggedRequest> LoggedOf(machine::Request what) {
  std::vector<machine::LoggedRequest> found;
  for (const auto& entry : machine::RequestLog())
    if (entry.What == what) found.push_back(entry);
  return found;
}

}  // namespace rvtest
