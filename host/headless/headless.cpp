// The headless front end.
#include "host/headless/headless.h"

#include <array>
#include <cmath>

#include "host/script.h"
#include "machine/console.h"

namespace host {

namespace {

constexpr std::array<int, 3> EndingSignals = {SIGTERM, SIGINT, SIGHUP};

// Set by the handler, which may do nothing else safely; read at retraces.
volatile std::sig_atomic_t endSignalArrived = 0;

extern "C" void NoteEndSignal(int) { endSignalArrived = 1; }

// 2 seconds in refresh periods (140 at 70 Hz).
uint64_t EndAfterRetraces() {
  return static_cast<uint64_t>(std::llround(2e9 / static_cast<double>(machine::RefreshPeriod())));
}

}  // namespace

HeadlessFrontend::HeadlessFrontend() {
  endSignalArrived = 0;
  struct sigaction action {};
  action.sa_handler = NoteEndSignal;
  sigemptyset(&action.sa_mask);
  // The handler runs once: a second signal finds the default again and ends
  // a run that no longer reaches its retraces.
  action.sa_flags = SA_RESETHAND;
  for (size_t i = 0; i < EndingSignals.size(); ++i) sigaction(EndingSignals[i], &action, &previous_[i]);
}

HeadlessFrontend::~HeadlessFrontend() {
  for (size_t i = 0; i < EndingSignals.size(); ++i) sigaction(EndingSignals[i], &previous_[i], nullptr);
}

void HeadlessFrontend::OnRetrace() {
  if (endSignalArrived && !close_.Asked()) close_.Ask();
  close_.AtRetrace();
  ScriptPlayer& script = Script();
  script.OnRetrace();
  if (script.Exhausted() && script.QuietRetraces() >= EndAfterRetraces())
    throw machine::ProgramEnd{machine::StatusIfEndedNow()};
}

}  // namespace host
