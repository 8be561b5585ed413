/*
 * Bounds what a script can cost: one function adds up its waits before it runs, the other gives
 * the process a size-limited current folder, where relative file names land.
 */
#include "fuzz/fuzz_scripts.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <string>

bool WaitsTooLong(std::string_view text, int64_t limit) {
  int64_t total = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (!line.starts_with("wait")) continue;
    line.remove_prefix(4);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    int64_t count = 0;
    // Text that is no number leaves count at 0.
    std::from_chars(line.data(), line.data() + line.size(), count);
    total += std::max<int64_t>(count, 0);
    // With a limit of 4200, waits of 4000 and 300 stop here at 4300; exactly 4200 passes.
    if (total > limit) return true;
  }
  return false;
}

const std::filesystem::path& Scratch(std::string_view name) {
  // Runs on the first call only, so later calls get the same folder whatever name they pass.
  static const std::filesystem::path dir = [name] {
    // SaveBmp of a large surface may ask for gigabytes.
    const rlimit fileSize{64u << 20, 64u << 20};
    setrlimit(RLIMIT_FSIZE, &fileSize);
    std::signal(SIGXFSZ, SIG_IGN);
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::filesystem::path(base) / ("rvfuzz_" + std::string(name) + "_" + std::to_string(getpid()));
  }();
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  return dir;
}
