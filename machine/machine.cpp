// The machine's core: boot, the clock with its retrace and tick events, and
// the request counters.
#include "machine/machine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "machine/devices.h"
#include "platform/realmode.h"

namespace machine {

namespace {

struct Core {
  Profile profile;
  TimeMode time = TimeMode::Virtual;
  Frontend* frontend = nullptr;
  std::chrono::steady_clock::time_point realStart{};
  uint64_t virtualNow = 0;
  uint64_t period = 1'000'000'000 / 70;
  uint64_t nextRetrace = 0;
  uint64_t frames = 0;
  uint64_t tickPeriod = 0;
  uint64_t nextTick = 0;
  void (*tickHandler)() = nullptr;
  bool tickEnabled = false;
  bool delivering = false;  // an event handler is running: no nested delivery
  uint64_t pulseEnd = 0;    // real time: the retrace bit shows until then
  Waiting lastWaiting = Waiting::Nothing;  // what the last poll waited for
  uint64_t lastPollEnd = 0;
};

Core core;

// Outside Core: Boot replaces Core, and a generation must never come back.
// It is the seam's counter, so the logic reads it without a call.
uint64_t& mapGeneration = platform::seam::viewGeneration;

// The vertical sync pulse: long enough for several polls to see it.
constexpr uint64_t kRetraceLength = 60'000;

void DeliverDueEvents() {
  if (core.delivering) return;
  core.delivering = true;
  struct Release {
    ~Release() { core.delivering = false; }
  } release;
  for (;;) {
    const uint64_t now = Now();
    const bool tickDue = core.tickEnabled && core.tickHandler && core.nextTick <= now;
    const bool retraceDue = core.nextRetrace <= now;
    if (!tickDue && !retraceDue) break;
    if (retraceDue && (!tickDue || core.nextRetrace <= core.nextTick)) {
      core.nextRetrace += core.period;
      ++core.frames;
      if (core.frontend) core.frontend->OnRetrace();
      // A poll that slept past the start, or a front end that took its time
      // presenting, would otherwise hide the whole pulse from the program.
      if (core.time == TimeMode::Real) core.pulseEnd = Now() + kRetraceLength;
    } else {
      core.nextTick += core.tickPeriod;
      core.tickHandler();
    }
  }
}

// A look at the keys sleeps no longer than this: a program that looks twice
// a frame and then waits for the retrace must meet the retrace, where the
// window's input comes in, in that wait and not in a look at the keys
// (a key would go to the wrong reader).
constexpr uint64_t kKeyPollSleepLimit = 1'000'000;

// In real time, the earliest moment at which a poll could see something new.
// Input comes in at retraces alone, so a program waiting for the retrace
// or a key sleeps once a retrace, and once more until the pulse ends if it
// waits for that.
uint64_t NextChange(Waiting waiting) {
  const uint64_t now = Now();
  uint64_t next = core.nextRetrace;
  if (waiting == Waiting::KeyPoll || waiting == Waiting::ScanCodePoll) next = std::min(next, now + kKeyPollSleepLimit);
  if (core.tickEnabled && core.tickHandler) next = std::min(next, core.nextTick);
  if (now < core.pulseEnd) next = std::min(next, core.pulseEnd);
  return next;
}

}  // namespace

RequestBook Requests;

uint64_t RequestCount(Request request) { return Requests.Counts[static_cast<size_t>(request)]; }
void ClearRequestCounts() { Requests.Counts.fill(0); }

void EnableRequestLog(bool on) {
  Requests.Logging = on;
  Requests.Log.clear();
}
const std::vector<LoggedRequest>& RequestLog() { return Requests.Log; }
void AppendToLog(Request request, uint32_t a, uint32_t b) { Requests.Log.push_back({request, a, b}); }

void Boot(const Profile& profile, const BootOptions& options) {
  // Every device and its memory is made anew: no earlier view survives.
  ++mapGeneration;
  core = Core{};
  Requests = RequestBook{};
  core.profile = profile;
  core.time = options.Time;
  core.frontend = options.Display;
  core.realStart = std::chrono::steady_clock::now();
  const double hz = profile.RefreshHz > 1.0 ? profile.RefreshHz : 70.0;
  core.period = static_cast<uint64_t>(1e9 / hz);
  core.nextRetrace = core.period;
  ResetAdapter(profile);
  ResetMemoryMap(profile);
  ResetEms(profile.EmsKB);
  ResetXms(profile.XmsKB);
  ResetMouse();
  ResetKeyboard();
  ResetTimerService(options.TimeOfDaySeconds);
  ResetFiles();
  ResetConsole();
}

const Profile& CurrentProfile() { return core.profile; }
void AttachFrontend(Frontend* frontend) { core.frontend = frontend; }

uint64_t Now() {
  if (core.time == TimeMode::Virtual) return core.virtualNow;
  const auto elapsed = std::chrono::steady_clock::now() - core.realStart;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

uint64_t RefreshPeriod() { return core.period; }
uint64_t RetraceLength() { return kRetraceLength; }
bool InRetrace() {
  if (core.time == TimeMode::Real) return Now() < core.pulseEnd;
  return Now() % core.period < kRetraceLength;
}
uint64_t FrameNumber() { return core.frames; }

bool PollSleeps(Waiting last, Waiting now, uint64_t sinceLastPoll) {
  return now != Waiting::Nothing && now == last && sinceLastPoll < BusyLoopGap;
}

void Poll(uint64_t cost, Waiting waiting) {
  if (core.time == TimeMode::Virtual) {
    core.virtualNow += cost;
  } else if (const uint64_t now = Now(); PollSleeps(core.lastWaiting, waiting, now - core.lastPollEnd)) {
    const uint64_t next = NextChange(waiting);
    if (next > now) std::this_thread::sleep_for(std::chrono::nanoseconds(next - now));
  }
  core.lastWaiting = waiting;
  DeliverDueEvents();
  // The clock goes on in real time only; reading it here costs virtual time nothing.
  core.lastPollEnd = Now();
}

void ArmTick(uint64_t periodNs, void (*handler)()) {
  core.tickPeriod = periodNs > 0 ? periodNs : 1;
  core.tickHandler = handler;
  core.nextTick = Now() + core.tickPeriod;
}

void EnableTick(bool on) {
  core.tickEnabled = on;
  // Switching off drops a tick not yet delivered; on again restarts the period.
  if (core.tickPeriod) core.nextTick = Now() + core.tickPeriod;
}

}  // namespace machine
