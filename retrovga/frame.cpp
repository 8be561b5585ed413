/*
 * Paces frames on the vertical retrace and keeps a clock that runs on past midnight. WaitRetrace,
 * which ShowPage also ends in, times the frame and polls the input through EndFrame. The times are
 * kept in one shared frameClock.
 */
#include "retrovga/frame.h"

#include <optional>

#include "platform/ports.h"
#include "platform/timer.h"
#include "retrovga/input.h"
#include "video/screen_state.h"

namespace rv {

namespace {

constexpr double SecondsPerDay = 86400.0;

struct FrameClock {
  std::optional<double> Start;    // time of day at the first reading
  double LastTimeOfDay = 0;
  double Days = 0;                // midnights passed since the start
  std::optional<double> LastFrameAt;
  double FrameSeconds = 0;
};

FrameClock frameClock;

bool InRetrace() { return (platform::InPort(platform::PortInputStatus1) & platform::RetraceBit) != 0; }

void EndFrame() {
  const double now = Seconds();
  if (frameClock.LastFrameAt) frameClock.FrameSeconds = now - *frameClock.LastFrameAt;
  frameClock.LastFrameAt = now;
  PollInput();
}

}  // namespace

void WaitRetrace() {
  // Without this first loop, a call made during a retrace would return at once in that same one.
  while (InRetrace()) {
  }
  while (!InRetrace()) {
  }
  EndFrame();
}

void ShowPage(int16_t page) {
  SetViewPage(page);
  WaitRetrace();
}

// The time of day wraps at midnight; the clock goes on.
double Seconds() {
  const double timeOfDay = platform::TimeOfDay();
  if (!frameClock.Start) frameClock.Start = frameClock.LastTimeOfDay = timeOfDay;
  // From 86390 s to 5 s after midnight: 86400 + 5 - 86390 = 15 s. A call counts one midnight at
  // most.
  if (timeOfDay < frameClock.LastTimeOfDay) frameClock.Days += 1;
  frameClock.LastTimeOfDay = timeOfDay;
  return frameClock.Days * SecondsPerDay + timeOfDay - *frameClock.Start;
}

double FrameSeconds() { return frameClock.FrameSeconds; }

void ResetFrameClock() { frameClock = FrameClock{}; }

}  // namespace rv
