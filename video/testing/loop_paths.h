// The paths of the pixel engine's wide loops, chosen once at start-up by
// what the processor offers; every path stores the same bytes, and nothing
// outside the engine depends on which one runs. A test hook: the engine's
// tests run every path; programs have no use for it.
#pragma once
#include <cstdint>

enum class LoopPath : uint8_t {
  Portable,  // plain C++: the browser build, and any processor
  Baseline,  // x86-64 with its 16-byte vectors
  Avx2,      // 32-byte vectors
};

// The widest path this processor runs.
LoopPath BestLoopPath();
// Uses `path` from now on; false (nothing changed) when the processor lacks it.
bool UseLoopPath(LoopPath path);
