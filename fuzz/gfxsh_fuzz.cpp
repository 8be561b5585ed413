// gfxsh scripts on any bytes: the shell's parser, every procedure with
// whatever arguments the lines give, host lines, on every kind of drawing
// target. Byte 0 chooses the set-up the script starts from, the rest is the
// script. The shell runs as the program does (its own main, headless), in
// a scratch folder of the process's own: inputs holding a '/' are skipped,
// so no file a script names (SaveBmp, shot, LoadBmp) lies outside it.
// A crash, a sanitizer report or a timeout is a finding; the shell's own
// errors and the library's fatal ends are clean outcomes.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

int GfxshMain(int argc, char** argv);

namespace {

// Set-ups: screen pages in every depth, EMS surfaces inside, beyond and
// without an allocation, virtual screens, a line too long for a 16-bit
// pitch, and a pixel format that does not match the mode.
constexpr std::array<std::string_view, 10> SetUps{{
    "SetMode320x200 8\n",
    "SetMode640x480 16\nSetDrawPage 1\n",
    "SetMode800x600 32\nh = EmsAlloc 120000\nSetEmsTarget $h 200 150\n",
    "SetMode320x240 8\nh = EmsAlloc 1\nSetEmsTarget $h 4000 3000\n",
    "SetMode1024x768 8\nSetEmsTarget 77 &HFFFF &HFFFF\n",
    "SetMode640x480 15\nh = EmsAlloc 600000\nDefineVirtualScreen $h 640 400 1\nDrawToVirtualScreen 1\n",
    "SetMode640x480 16\nh = EmsAlloc 100000\nDefineVirtualScreen $h 32768 2 1\nDrawToVirtualScreen 1\n",
    "SetPixelFormat 3\nSetVideoMode &H101\n",
    "SetPixelFormat 0\nSetVideoMode &H118\n",
    "SetMode1280x1024 32\nSetDrawPage 1\n",
}};

// A wait costs real time in proportion (an hour of refreshes, the longest
// one line may ask for, about 0.1 s here): inputs whose waits add up to more
// than a minute are skipped, so that a timeout stays a finding.
bool WaitsTooLong(std::string_view text) {
  constexpr int64_t kMaxWaits = 70 * 60;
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
    std::from_chars(line.data(), line.data() + line.size(), count);
    total += std::max<int64_t>(count, 0);
    if (total > kMaxWaits) return true;
  }
  return false;
}

// Made again for every input: a scripts/fuzz run ending beside this one
// clears the temporary files of every target.
const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    // SaveBmp of a large surface may ask for gigabytes: files end at 64 MB,
    // where a write fails (and the writer ends the program) instead of
    // raising a signal.
    const rlimit fileSize{64u << 20, 64u << 20};
    setrlimit(RLIMIT_FSIZE, &fileSize);
    std::signal(SIGXFSZ, SIG_IGN);
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::filesystem::path(base) / ("rvfuzz_gfxsh_" + std::to_string(getpid()));
  }();
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (text.find('/') != std::string_view::npos || WaitsTooLong(text)) return 0;
  const std::string script = (Scratch() / "script.gfx").string();
  FILE* out = std::fopen(script.c_str(), "wb");
  if (!out) std::abort();
  const std::string_view setUp = SetUps[data[0] % SetUps.size()];
  std::fwrite(setUp.data(), 1, setUp.size(), out);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);

  std::string shots = Scratch().string();
  std::array<std::string, 5> words{"gfxsh", "--headless", "--shots", shots, script};
  std::array<char*, 5> argv{};
  for (size_t i = 0; i < words.size(); ++i) argv[i] = words[i].data();
  GfxshMain(static_cast<int>(argv.size()), argv.data());
  return 0;
}
