// What the targets that run a program on a script share: a scratch folder
// per process for the files it writes, and a bound on the time its waits
// cost.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

// True when the `wait` lines of `text` add up to more than `limit` refresh
// periods: waiting costs real time in proportion, so such inputs are
// skipped and a timeout stays a finding.
bool WaitsTooLong(std::string_view text, int64_t limit);

// The folder /dev/shm/rvfuzz_NAME_PID (or under /tmp), made again on every
// call and made the current folder: a scripts/fuzz run ending beside this
// one clears the temporary files of every target. Files written there stop
// at 64 MB, where a write fails instead of raising a signal.
const std::filesystem::path& Scratch(std::string_view name);
