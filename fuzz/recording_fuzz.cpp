// Recorded input files (what --record writes: a host script) on any bytes,
// played headless against the game as a replay does: the script parser and
// player, and the game under whatever moves, presses, keys, holds and shots
// they give. Shots land in a scratch folder of the process's own; inputs
// holding a '/' are skipped, and so are those whose waits add up to more
// than ten seconds of refreshes (the game draws a whole frame at each).
// A crash, a sanitizer report or a timeout is a finding; a script the
// parser refuses is a clean outcome.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_scripts.h"
#include "game/mines.h"
#include "host/run.h"

namespace {

constexpr int64_t MaxWaits = 70 * 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find('/') != std::string_view::npos || WaitsTooLong(text, MaxWaits)) return 0;
  const std::filesystem::path& scratch = Scratch("recording");
  const std::string script = (scratch / "recording.txt").string();
  FILE* out = std::fopen(script.c_str(), "wb");
  if (!out) std::abort();
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);

  host::HostOptions options;
  options.Headless = true;
  options.ScriptFile = script;
  options.ShotsDir = scratch.string();
  options.TimeOfDaySeconds = 3600;
  host::RunWithOptions(options, MinesProgram);
  return 0;
}
