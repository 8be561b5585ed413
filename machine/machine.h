// The emulated PC as a whole: boot, the clock, the front end that shows the
// machine, and the count of every request the program makes of it.
//
// Time. The machine lives on the program's thread (a window's own thread
// never touches it, docs/architecture.md): every platform wait or poll
// (a read of port 3DAh, a key poll, a key wait) is where time passes: the
// clock advances by the poll's cost in virtual time, or is read from the
// host's clock in real time. Crossing the start of a vertical retrace calls
// the front end (present the frame, deliver input, run the script); a due
// tick is delivered to the program's tick handler.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/profile.h"
#include "platform/realmode.h"

namespace machine {

// Thrown by EndProgram (and by a front end that ends the run); caught by the
// app's main, which exits with the status.
struct ProgramEnd {
  int Status = 0;
};

enum class TimeMode { Virtual, Real };

// Every request the program can make, counted per function.
enum class Request : uint16_t {
  VbeControllerInfo, VbeModeInfo, VbeSetMode, VbeGetMode, VbeSetWindow, VbeGetWindow,
  VbeSetScanLine, VbeGetScanLine, VbeSetDisplayStart, VbeGetDisplayStart,
  BiosSetMode, BiosFontAddress,
  PortIn3DA, PortOutDacReadIndex, PortOutDacWriteIndex, PortOutDacData, PortInDacData,
  PortOther,
  MouseSetPosition, MouseHorizontalRange, MouseVerticalRange, MouseSetHandler, MouseSensitivity,
  EmsPageFrame, EmsPageCounts, EmsAllocate, EmsMapPage, EmsDeallocate, EmsVersion,
  EmsSavePageMap, EmsRestorePageMap, EmsMappablePages, EmsMappablePageCount,
  XmsInstallCheck, XmsGetEntry, XmsQueryFree, XmsFreeBlock, XmsMove, XmsAllocate,
  DosGetVector, DosAllocate, DosFree,
  KeyRead, KeyWait, KeyScanRead,
  TickOff, TickOn, TickSet, TimeOfDay, SeedRandom, RandomFraction,
  FileOpen, FileLength, FileRead, FileWrite, FileTruncate, FileClose,
  TextScreen, TextSize, ConsolePrint, EndProgram,
  Count
};

uint64_t RequestCount(Request request);
void ClearRequestCounts();
inline void CountRequest(Request request);

// Moves on with every counted request and at every boot, and never repeats
// (clearing the counts leaves it alone): host views of machine memory are
// valid until the next request, so a view taken at one generation is still
// valid while the generation is the same.
inline uint64_t MapGeneration() { return platform::seam::viewGeneration; }

// An event log for tests: when enabled, every counted request is appended
// with up to two arguments (the window position of VbeSetWindow, the
// value of a port write, the page of EmsMapPage, ...).
struct LoggedRequest {
  Request What;
  uint32_t A = 0;
  uint32_t B = 0;
};
void EnableRequestLog(bool on);
const std::vector<LoggedRequest>& RequestLog();
inline void LogRequest(Request request, uint32_t a = 0, uint32_t b = 0);

// The counts and the log behind the functions above. Counting is inline
// because a bank selection makes two requests: without a test reading the
// log, a request costs its count and the generation.
struct RequestBook {
  std::array<uint64_t, static_cast<size_t>(Request::Count)> Counts{};
  bool Logging = false;
  std::vector<LoggedRequest> Log;
};
extern RequestBook requests;
void AppendToLog(Request request, uint32_t a, uint32_t b);

inline void CountRequest(Request request) {
  ++requests.Counts[static_cast<size_t>(request)];
  ++platform::seam::viewGeneration;
}

inline void LogRequest(Request request, uint32_t a, uint32_t b) {
  CountRequest(request);
  if (requests.Logging) [[unlikely]] AppendToLog(request, a, b);
}

// What shows the machine: a window, a script, a test.
class Frontend {
 public:
  virtual ~Frontend() = default;
  // The start of a vertical retrace: the display latches a new frame. The
  // front end may present it, push input into the machine, or end the run
  // (throw ProgramEnd).
  virtual void OnRetrace() = 0;
};

struct BootOptions {
  TimeMode Time = TimeMode::Virtual;
  double TimeOfDaySeconds = 12 * 3600.0;  // virtual clock start
  Frontend* Display = nullptr;            // may be null: nothing is shown
};

// Resets every device to its power-on state for this profile.
void Boot(const Profile& profile, const BootOptions& options);
const Profile& CurrentProfile();
void AttachFrontend(Frontend* frontend);

// The clock, in nanoseconds since boot.
uint64_t Now();
uint64_t RefreshPeriod();       // one display refresh
uint64_t RetraceLength();       // bit 3 of 3DAh is set this long from each refresh start
bool InRetrace();
uint64_t FrameNumber();         // refresh periods begun since boot

// What a poll waits for, if anything: a look at the key buffer or the scan
// codes, a wait for a key, or the retrace (a read of port 3DAh, or a
// host's wait for a retrace).
enum class Waiting : uint8_t { Nothing, KeyPoll, ScanCodePoll, KeyWait, Retrace };

// One poll of the program: time passes by `cost` (virtual), or is read
// (real, sleeping when PollSleeps until WakeTime); then due retraces and
// ticks are delivered in time order.
void Poll(uint64_t cost, Waiting waiting);
inline constexpr uint64_t PollCost = 10'000;  // 10 microseconds per poll

// A program waiting polls for one thing again and again with nothing
// between (a loop on port 3DAh, a loop on the key buffer): such a poll
// sleeps. One for something other than the last (the key poll of a frame
// after its wait for the retrace), or after more of the program's own work
// than BusyLoopGap, goes on at once, so that a program never loses the
// frame it is drawing.
inline constexpr uint64_t BusyLoopGap = 50'000;  // nanoseconds
bool PollSleeps(Waiting last, Waiting now, uint64_t sinceLastPoll);

// What a sleeping poll can wake for, in real time (nanoseconds since boot).
struct Upcoming {
  uint64_t Now;
  uint64_t NextRetrace;
  uint64_t NextTick;     // UINT64_MAX: no tick armed
  uint64_t PulseEnd;     // the retrace bit shows until then
  bool RetraceAwaited;   // port 3DAh polled since the last retrace was delivered
};
// A look at the keys sleeps no longer than this while the program also
// waits for the retrace between its looks: a game that looks twice a frame
// and then waits must meet the retrace, where the window's input comes in,
// in that wait and not in a look that drops the key it reads.
inline constexpr uint64_t KeyPollSleepLimit = 1'000'000;
// The earliest moment at which a poll for `waiting` could see something
// new: input comes in at retraces alone, so the next retrace or tick, or
// the end of the retrace pulse; a look at the keys of a program that waits
// for the retrace too, KeyPollSleepLimit at most. A program that looks at
// nothing but the keys (a prompt waiting for an answer) sleeps to the next
// retrace as a wait for one does: no key can come sooner.
uint64_t WakeTime(Waiting waiting, const Upcoming& upcoming);

// Tick delivery (used by the timer service).
void ArmTick(uint64_t periodNs, void (*handler)());
void EnableTick(bool on);

}  // namespace machine
