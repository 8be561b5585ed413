/*
 * Ends each frame at the start of a vertical retrace, seen by polling the status port, then times
 * the frame and drains the keyboard. The timing rests on one shared frameClock, which starts
 * itself at the first reading.
 */
#include "retrovga/frame.h"

#include <optional>

#include "platform/ports.h"
#include "platform/timer.h"
#include "retrovga/input.h"
#include "video/screen_state.h"

namespace rv {

namespace {

constexpr double kSecondsPerDay = 86400.0;

struct FrameClock {
  std::optional<double> start;    // time of day at the first reading
  double lastTimeOfDay = 0;
  double days = 0;                // midnights passed since the start
  std::optional<double> lastFrameAt;
  double frameSeconds = 0;
};

FrameClock frameClock;

bool InRetrace() { return (platform::InPort(platform::PortInputStatus1) & platform::RetraceBit) != 0; }

void EndFrame() {
  const double now = Seconds();
  if (frameClock.lastFrameAt) frameClock.frameSeconds = now - *frameClock.lastFrameAt;
  frameClock.lastFrameAt = now;
  PollInput();
}

}  // namespace

void WaitRetrace() {
  // Without this first wait, a call made during a retrace would return at once, and one retrace
  // could end two frames.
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
  if (!frameClock.start) frameClock.start = frameClock.lastTimeOfDay = timeOfDay;
  // A reading below the last one means midnight passed: from 86399 to 1 gives 86400 + 1 - 86399 =
  // 2 seconds. Two midnights between readings would count as one.
  if (timeOfDay < frameClock.lastTimeOfDay) frameClock.days += 1;
  frameClock.lastTimeOfDay = timeOfDay;
  return frameClock.days * kSecondsPerDay + timeOfDay - *frameClock.start;
}

double FrameSeconds() { return frameClock.frameSeconds; }

void ResetFrameClock() { frameClock = FrameClock{}; }

}  // namespace rv
