// The headless front end.
#include "host/headless/headless.h"

#include <cmath>

#include "host/script.h"
#include "machine/console.h"

namespace host {

namespace {

// 2 seconds in refresh periods (140 at 70 Hz).
uint64_t EndAfterRetraces() {
  return static_cast<uint64_t>(std::llround(2e9 / static_cast<double>(machine::RefreshPeriod())));
}

}  // namespace

void HeadlessFrontend::OnRetrace() {
  ScriptPlayer& script = Script();
  script.OnRetrace();
  if (script.Exhausted() && script.QuietRetraces() >= EndAfterRetraces())
    throw machine::ProgramEnd{machine::StatusIfEndedNow()};
}

}  // namespace host
