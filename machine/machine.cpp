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
  Profile MachineProfile;
  TimeMode Time = TimeMode::Virtual;
  Frontend* AttachedFrontend = nullptr;
  std::chrono::steady_clock::time_point RealStart{};
  uint64_t VirtualNow = 0;
  uint64_t Period = 1'000'000'000 / 70;
  uint64_t NextRetrace = 0;
  uint64_t Frames = 0;
  uint64_t TickPeriod = 0;
  uint64_t NextTick = 0;
  void (*TickHandler)() = nullptr;
  bool TickEnabled = false;
  bool Delivering = false;  // an event handler is running: no nested delivery
  uint64_t PulseEnd = 0;    // real time: the retrace bit shows until then
  Waiting LastWaiting = Waiting::Nothing;  // what the last poll waited for
  uint64_t LastPollEnd = 0;
  bool RetraceAwaited = false;  // port 3DAh polled since the last retrace was delivered
};

Core core;

// Outside Core: Boot replaces Core, and a generation must never come back.
// It is the seam's counter, so the logic reads it without a call.
uint64_t& mapGeneration = platform::seam::viewGeneration;

// The vertical sync pulse: long enough for several polls to see it.
constexpr uint64_t RetraceNanoseconds = 60'000;

void DeliverDueEvents() {
  if (core.Delivering) return;
  core.Delivering = true;
  struct Release {
    ~Release() { core.Delivering = false; }
  } release;
  for (;;) {
    const uint64_t now = Now();
    const bool tickDue = core.TickEnabled && core.TickHandler && core.NextTick <= now;
    const bool retraceDue = core.NextRetrace <= now;
    if (!tickDue && !retraceDue) break;
    if (retraceDue && (!tickDue || core.NextRetrace <= core.NextTick)) {
      core.NextRetrace += core.Period;
      ++core.Frames;
      core.RetraceAwaited = false;
      if (core.AttachedFrontend) core.AttachedFrontend->OnRetrace();
      // A poll that slept past the start, or a front end that took its time
      // presenting, would otherwise hide the whole pulse from the program.
      if (core.Time == TimeMode::Real) core.PulseEnd = Now() + RetraceNanoseconds;
    } else {
      core.NextTick += core.TickPeriod;
      core.TickHandler();
    }
  }
}

Upcoming UpcomingNow() {
  const bool ticking = core.TickEnabled && core.TickHandler;
  return {Now(), core.NextRetrace, ticking ? core.NextTick : UINT64_MAX, core.PulseEnd, core.RetraceAwaited};
}

}  // namespace

RequestBook requests;

uint64_t RequestCount(Request request) { return requests.Counts[static_cast<size_t>(request)]; }
void ClearRequestCounts() { requests.Counts.fill(0); }

void EnableRequestLog(bool on) {
  requests.Logging = on;
  requests.Log.clear();
}
const std::vector<LoggedRequest>& RequestLog() { return requests.Log; }
void AppendToLog(Request request, uint32_t a, uint32_t b) { requests.Log.push_back({request, a, b}); }

void Boot(const Profile& profile, const BootOptions& options) {
  // Every device and its memory is made anew: no earlier view survives.
  ++mapGeneration;
  core = Core{};
  requests = RequestBook{};
  core.MachineProfile = profile;
  core.Time = options.Time;
  core.AttachedFrontend = options.Display;
  core.RealStart = std::chrono::steady_clock::now();
  const double hz = profile.RefreshHz > 1.0 ? profile.RefreshHz : 70.0;
  core.Period = static_cast<uint64_t>(1e9 / hz);
  core.NextRetrace = core.Period;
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

const Profile& CurrentProfile() { return core.MachineProfile; }
void AttachFrontend(Frontend* frontend) { core.AttachedFrontend = frontend; }

uint64_t Now() {
  if (core.Time == TimeMode::Virtual) return core.VirtualNow;
  const auto elapsed = std::chrono::steady_clock::now() - core.RealStart;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

uint64_t RefreshPeriod() { return core.Period; }
uint64_t RetraceLength() { return RetraceNanoseconds; }
bool InRetrace() {
  if (core.Time == TimeMode::Real) return Now() < core.PulseEnd;
  return Now() % core.Period < RetraceNanoseconds;
}
uint64_t FrameNumber() { return core.Frames; }

uint64_t WakeTime(Waiting waiting, const Upcoming& upcoming) {
  uint64_t next = std::min(upcoming.NextRetrace, upcoming.NextTick);
  const bool keyLook = waiting == Waiting::KeyPoll || waiting == Waiting::ScanCodePoll;
  if (keyLook && upcoming.RetraceAwaited) next = std::min(next, upcoming.Now + KeyPollSleepLimit);
  if (upcoming.Now < upcoming.PulseEnd) next = std::min(next, upcoming.PulseEnd);
  return next;
}

bool PollSleeps(Waiting last, Waiting now, uint64_t sinceLastPoll) {
  return now != Waiting::Nothing && now == last && sinceLastPoll < BusyLoopGap;
}

void Poll(uint64_t cost, Waiting waiting) {
  if (core.Time == TimeMode::Virtual) {
    core.VirtualNow += cost;
  } else if (const uint64_t now = Now(); PollSleeps(core.LastWaiting, waiting, now - core.LastPollEnd)) {
    const uint64_t next = WakeTime(waiting, UpcomingNow());
    if (next > now) std::this_thread::sleep_for(std::chrono::nanoseconds(next - now));
  }
  core.LastWaiting = waiting;
  if (waiting == Waiting::Retrace) core.RetraceAwaited = true;
  DeliverDueEvents();
  // The clock goes on in real time only; reading it here costs virtual time nothing.
  core.LastPollEnd = Now();
}

void ArmTick(uint64_t periodNs, void (*handler)()) {
  core.TickPeriod = periodNs > 0 ? periodNs : 1;
  core.TickHandler = handler;
  core.NextTick = Now() + core.TickPeriod;
}

void EnableTick(bool on) {
  core.TickEnabled = on;
  // Switching off drops a tick not yet delivered; on again restarts the period.
  if (core.TickPeriod) core.NextTick = Now() + core.TickPeriod;
}

}  // namespace machine
