// The benchmark harness: cases with the project's side and its peers, a
// check that every side does its work, and timing in interleaved rounds.
//
// The machines this runs on drift by up to a third over a few seconds, so a
// ratio only means something when both sides are timed in the same process,
// in alternating short repeats, taking the best of each.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Pixels of a drawing target as memory: rows of `Width` pixels of
// `BytesPerPixel` bytes, `Pitch` bytes apart.
struct PixelView {
  const uint8_t* Base = nullptr;
  size_t Pitch = 0;
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t BytesPerPixel = 1;
};

// Pixels of `view` whose stored value differs from `background`.
uint64_t CountDiffering(const PixelView& view, uint32_t background);
// Stops the compiler from dropping stores that nothing reads back.
inline void KeepStores() { asm volatile("" ::: "memory"); }

struct Side {
  std::string Name;
  std::function<void()> Reset;       // the target back to its background
  std::function<void()> Run;         // one operation
  std::function<uint64_t()> Changed; // after Reset and one Run: pixels done
  double FixedRate = 0;              // a reference figure instead of a run
  // Work inside Run that the figure leaves out: `Excluded` is timed with the
  // others and its cost, ExcludedPerRun() times per Run, is taken off.
  std::function<void()> Excluded;
  std::function<double()> ExcludedPerRun;
};

// What one case compares. A side passes its check when, after Reset and one
// Run, Changed() lies in [MinChanged, MaxChanged].
struct CaseSetup {
  Side Project;
  std::vector<Side> Peers;
  uint64_t MinChanged = 1;
  uint64_t MaxChanged = UINT64_MAX;
};

struct Case {
  std::string Name;
  std::function<CaseSetup()> Build;
};

struct Timing {
  double RepeatSeconds = 0.05;
  int Rounds = 20;
};

// Best operations per second of each side, in the order given; the sides
// are calibrated alone, then timed in rounds that alternate between them.
std::vector<double> MeasureInterleaved(const std::vector<const std::function<void()>*>& runs,
                                       const Timing& timing);

// Runs every case: check, time, and one line per peer on stdout. Returns
// the number of cases whose check failed (reported on stderr).
int RunCases(const std::vector<Case>& cases, const Timing& timing);

// Makes a Side's Changed from a view of its target and the background.
std::function<uint64_t()> ChangedPixels(std::function<PixelView()> view, uint32_t background);

}  // namespace bench
