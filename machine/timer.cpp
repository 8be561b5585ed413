// The timer service: the periodic tick, the time of day, and the random
// source.
//
// The tick goes through the machine's clock: TickSet arms a period and
// restarts it, TickOff drops a tick not yet delivered, TickOn starts a fresh
// period. Setting a period does not switch the tick on by itself.
//
// Random numbers: splitmix64. The seed's bits (as a double) are the
// generator's starting state, so the same seed always gives the same
// sequence; each draw takes the top 24 bits of the next output, giving a
// float in [0, 1) with every value a multiple of 2^-24.
#include <algorithm>
#include <bit>
#include <cmath>

#include "machine/devices.h"
#include "machine/machine.h"
#include "platform/timer.h"

namespace machine {

namespace {

constexpr double SecondsPerDay = 86400.0;
constexpr double NanosecondsPerSecond = 1e9;

struct TimerService {
  double BootTimeOfDay = 0;
  uint64_t RandomState = 0;
};

TimerService timer;

uint64_t SplitMix64(uint64_t& state) {
  state += 0x9E3779B97F4A7C15ull;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void ResetTimerService(double timeOfDaySeconds) { timer = TimerService{timeOfDaySeconds, 0}; }

}  // namespace machine

namespace platform {

using machine::Request;

void TickOff() {
  machine::CountRequest(Request::TickOff);
  machine::EnableTick(false);
}

void TickOn() {
  machine::CountRequest(Request::TickOn);
  machine::EnableTick(true);
}

void TickSet(double periodSeconds, TickHandler handler) {
  machine::CountRequest(Request::TickSet);
  // A period that is not a positive number of seconds never comes due.
  const bool usable = periodSeconds > 0 && std::isfinite(periodSeconds);
  const double nanoseconds = usable ? periodSeconds * machine::NanosecondsPerSecond : 0;
  machine::ArmTick(usable ? static_cast<uint64_t>(std::max(nanoseconds, 1.0)) : 1, usable ? handler : nullptr);
}

double TimeOfDay() {
  machine::CountRequest(Request::TimeOfDay);
  const double elapsed = static_cast<double>(machine::Now()) / machine::NanosecondsPerSecond;
  const double seconds = std::fmod(machine::timer.BootTimeOfDay + elapsed, machine::SecondsPerDay);
  return seconds < 0 ? seconds + machine::SecondsPerDay : seconds;
}

void SeedRandom(double seed) {
  machine::CountRequest(Request::SeedRandom);
  machine::timer.RandomState = std::bit_cast<uint64_t>(seed);
}

float RandomFraction() {
  machine::CountRequest(Request::RandomFraction);
  const uint64_t bits = machine::SplitMix64(machine::timer.RandomState) >> 40;
  return static_cast<float>(bits) * 0x1p-24f;
}

}  // namespace platform
