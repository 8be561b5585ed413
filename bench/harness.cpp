/*
 * Checks each case and then times it. RunCases builds one case at a time, and RunCase runs every
 * side once against the expected pixel range before any timing, so a side that draws too little
 * never gets a figure. The runnable sides then go to MeasureInterleaved as a list of pointers, and
 * the rates come back in the same order, which is how they are matched to their peers for
 * printing. A failed check or an exception ends that case but not the run.
 */
#include "bench/harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Reset is not called between iterations, so a Run must be repeatable on top of its own result.
double SecondsFor(const std::function<void()>& run, uint64_t iterations) {
  const auto start = Clock::now();
  for (uint64_t i = 0; i < iterations; ++i) run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Iterations that take about one repeat: doubled until a run is long enough
// to time, then scaled.
uint64_t Calibrate(const std::function<void()>& run, double repeatSeconds) {
  uint64_t iterations = 1;
  for (;;) {
    const double seconds = SecondsFor(run, iterations);
    // An eighth of a repeat is long enough to scale from. With 0.05 s the limit is 6.25 ms: a 1 ms
    // run goes 1, 2, 4, 8 iterations, stops at 8 ms and is scaled to 50. The lower limit of 1
    // covers a run longer than a whole repeat.
    if (seconds >= repeatSeconds / 8) {
      const double scaled = static_cast<double>(iterations) * repeatSeconds / seconds;
      return std::max<uint64_t>(1, static_cast<uint64_t>(scaled));
    }
    iterations *= 2;
  }
}

// Bytes above the pixel's own stay zero, so a background for 8-bit pixels must fit in the low byte
// to compare equal. At most 4 bytes fit.
uint32_t LoadStored(const uint8_t* at, uint32_t bytes) {
  uint32_t value = 0;
  std::memcpy(&value, at, bytes);  // little-endian, as the targets store pixels
  return value;
}

// A side without Run is a reference figure and passes. One without Changed passes too, once its
// Run returns.
bool CheckSide(const std::string& caseName, Side& side, const CaseSetup& setup) {
  if (!side.Run) return true;
  if (side.Reset) side.Reset();
  side.Run();
  const uint64_t changed = side.Changed ? side.Changed() : setup.MinChanged;
  if (changed >= setup.MinChanged && changed <= setup.MaxChanged) return true;
  std::fprintf(stderr, "# %s %s: check failed: %llu pixels changed, expected %llu..%llu\n",
               caseName.c_str(), side.Name.c_str(), static_cast<unsigned long long>(changed),
               static_cast<unsigned long long>(setup.MinChanged),
               static_cast<unsigned long long>(setup.MaxChanged));
  return false;
}

// A ratio above 1 means the project is faster. Flushing keeps finished lines if a later case
// crashes.
void PrintLine(const std::string& caseName, double project, const Side& peer, double peerRate) {
  std::printf("%s %.0f %s %.0f %.3f\n", caseName.c_str(), project, peer.Name.c_str(), peerRate,
              project / peerRate);
  std::fflush(stdout);
}

// Works on seconds per run: 100 runs/s with 4 excluded calls at 1000/s is 0.010 - 0.004 = 0.006 s,
// or about 167 runs/s. If nothing is left after the subtraction, the plain rate is returned.
double WithoutExcluded(double rate, double excludedRate, double excludedPerRun) {
  const double seconds = 1.0 / rate - excludedPerRun / excludedRate;
  return seconds > 0 ? 1.0 / seconds : rate;
}

bool RunCase(const Case& c, const Timing& timing) {
  CaseSetup setup = c.Build();
  bool passed = CheckSide(c.Name, setup.Project, setup);
  // CheckSide stands before && so that the remaining peers are still checked and reported after a
  // failure.
  for (Side& peer : setup.Peers) passed = CheckSide(c.Name, peer, setup) && passed;
  if (!passed) return false;

  // Points into setup, so its peers must not be added or moved until timing is done. The project
  // comes first and the excluded work last; the indexing of rates below relies on this.
  std::vector<const std::function<void()>*> runs{&setup.Project.Run};
  for (const Side& peer : setup.Peers) {
    if (peer.Run) runs.push_back(&peer.Run);
  }
  const bool excludes = static_cast<bool>(setup.Project.Excluded);
  if (excludes) runs.push_back(&setup.Project.Excluded);
  const std::vector<double> rates = MeasureInterleaved(runs, timing);
  const double project =
      excludes ? WithoutExcluded(rates[0], rates.back(), setup.Project.ExcludedPerRun()) : rates[0];
  size_t next = 1;
  for (const Side& peer : setup.Peers) {
    PrintLine(c.Name, project, peer, peer.Run ? rates[next++] : peer.FixedRate);
  }
  return true;
}

}  // namespace

uint64_t CountDiffering(const PixelView& view, uint32_t background) {
  uint64_t differing = 0;
  for (uint32_t y = 0; y < view.Height; ++y) {
    const uint8_t* row = view.Base + y * view.Pitch;
    for (uint32_t x = 0; x < view.Width; ++x) {
      if (LoadStored(row + x * view.BytesPerPixel, view.BytesPerPixel) != background) ++differing;
    }
  }
  return differing;
}

std::function<uint64_t()> ChangedPixels(std::function<PixelView()> view, uint32_t background) {
  return [view = std::move(view), background] { return CountDiffering(view(), background); };
}

std::vector<double> MeasureInterleaved(const std::vector<const std::function<void()>*>& runs,
                                       const Timing& timing) {
  std::vector<uint64_t> iterations;
  for (const auto* run : runs) iterations.push_back(Calibrate(*run, timing.RepeatSeconds));
  std::vector<double> best(runs.size(), 0.0);
  for (int round = 0; round < timing.Rounds; ++round) {
    for (size_t i = 0; i < runs.size(); ++i) {
      const double seconds = SecondsFor(*runs[i], iterations[i]);
      // The highest rate is kept, as interference can only slow a round down.
      best[i] = std::max(best[i], static_cast<double>(iterations[i]) / seconds);
    }
  }
  return best;
}

int RunCases(const std::vector<Case>& cases, const Timing& timing) {
  int failed = 0;
  for (const Case& c : cases) {
    try {
      if (!RunCase(c, timing)) ++failed;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "# %s: %s\n", c.Name.c_str(), error.what());
      ++failed;
    }
  }
  return failed;
}

}  // namespace bench
