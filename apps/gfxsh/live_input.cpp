#include "apps/gfxsh/live_input.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "machine/machine.h"

namespace gfxsh {

namespace {

constexpr uint64_t NanosecondsPerMillisecond = 1'000'000;

uint64_t NanosecondsToNextRetrace() {
  const uint64_t next = (machine::FrameNumber() + 1) * machine::RefreshPeriod();
  const uint64_t now = machine::Now();
  return next > now ? next - now : 0;
}

// Rounded up: waking before the retrace would only spin until it.
int MillisecondsToNextRetrace() {
  return static_cast<int>((NanosecondsToNextRetrace() + NanosecondsPerMillisecond - 1) / NanosecondsPerMillisecond);
}

}  // namespace

bool LiveInput::Next(std::string& line) {
  for (;;) {
    machine::Poll(machine::PollCost, machine::Waiting::Nothing);
    if (TakeLine(line)) return true;
    if (ended_) {
      // A last line without a newline still counts, as with getline.
      if (pending_.empty()) return false;
      line = std::move(pending_);
      pending_.clear();
      return true;
    }
    WaitForInput();
  }
}

bool LiveInput::TakeLine(std::string& line) {
  const size_t end = pending_.find('\n');
  if (end == std::string::npos) return false;
  line.assign(pending_, 0, end);
  pending_.erase(0, end + 1);
  return true;
}

// Waits for input at most until the next retrace is due, so the caller's
// poll delivers it on time.
void LiveInput::WaitForInput() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, MillisecondsToNextRetrace()) <= 0) return;  // timed out, or a signal
  char chunk[4096];
  const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
  if (got > 0) {
    pending_.append(chunk, static_cast<size_t>(got));
  } else if (got < 0 && errno == EAGAIN) {
    // An input that cannot be waited for (the browser page's lines) has
    // nothing yet: the machine runs on to its next retrace, where the page
    // gets its turn, instead of asking again at every poll.
    machine::Poll(std::max(machine::PollCost, NanosecondsToNextRetrace()), machine::Waiting::Retrace);
  } else if (got == 0 || errno != EINTR) {
    ended_ = true;  // a read error ends the input as getline's failure would
  }
}

}  // namespace gfxsh
