#include "host/close_request.h"

#include "machine/console.h"
#include "machine/input.h"
#include "machine/machine.h"

namespace host {

namespace {

// How long a program that watches the close request has to end itself.
constexpr double CloseGraceSeconds = 2.0;

}  // namespace

void CloseRequest::Ask() {
  machine::RequestClose();
  // Inside a fatal end (its message waiting for a key) the run keeps its status.
  if (!machine::ProgramWatchesClose()) throw machine::ProgramEnd{machine::StatusIfEndedNow()};
  if (!endAtFrame_)
    endAtFrame_ = machine::FrameNumber() + static_cast<uint64_t>(CloseGraceSeconds * 1e9) / machine::RefreshPeriod();
}

void CloseRequest::AtRetrace() const {
  if (endAtFrame_ && machine::FrameNumber() >= *endAtFrame_) throw machine::ProgramEnd{machine::StatusIfEndedNow()};
}

}  // namespace host
