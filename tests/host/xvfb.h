// A virtual X server for the tests that open real windows, and the
// process plumbing they share: running tools with a time limit, starting
// an app with its own environment and standard streams, waiting for it.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace rvtest {

// How long a test waits for a window, a shot or an exit before it calls
// that a failure. Waits end as soon as the thing happens, so only a hang
// pays this; a machine with many times more work than cores can take many
// seconds to start a program or write a file.
constexpr int LoadedMachineSeconds = 60;

inline bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command with a time limit; its standard output, or nothing
// when it failed.
inline std::optional<std::string> RunCommand(const std::string& command, int seconds = 10) {
  const std::string limited = "timeout " + std::to_string(seconds) + " " + command;
  FILE* pipe = popen(limited.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string output;
  char chunk[256];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return output;
}

// Where a spawned process's standard streams go; -1 or empty: inherited.
struct SpawnStreams {
  int Input = -1;
  std::string OutputFile;
  std::string ErrorFile;
};

// Starts `arguments` with this process's environment, DISPLAY replaced by
// the entries of `extraEnvironment`. Returns the pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                   const SpawnStreams& streams = {}) {
  std::vector<std::string> environment(extraEnvironment);
  for (char** entry = environ; *entry; ++entry)
    if (std::string(*entry).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*entry);
  auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (std::string& s : strings) list.push_back(s.data());
    list.push_back(nullptr);
    return list;
  };
  std::vector<std::string> argv(arguments);
  std::vector<char*> argPointers = pointers(argv);
  std::vector<char*> envPointers = pointers(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (streams.Input >= 0) posix_spawn_file_actions_adddup2(&actions, streams.Input, STDIN_FILENO);
  constexpr int Create = O_WRONLY | O_CREAT | O_TRUNC;
  if (!streams.OutputFile.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, streams.OutputFile.c_str(), Create, 0644);
  if (!streams.ErrorFile.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, streams.ErrorFile.c_str(), Create, 0644);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, argPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// The exit status, or -1 when it did not end within `seconds` (it is then
// killed) or ended by a signal.
inline int WaitForExit(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An Xvfb on a display of its own choosing, stopped with the object.
class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    WaitForExit(pid_, 5);
  }

  // Starts the server, using `workDir` for the display number it writes;
  // false when it did not come up.
  bool Start(const std::filesystem::path& workDir) {
    const std::string number = (workDir / "display").string();
    pid_ = Spawn({"sh", "-c", "exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >" + number +
                                  " 2>/dev/null"},
                 {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(LoadedMachineSeconds);
    while (pid_ > 0 && display_.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::string line;
      if (std::getline(std::ifstream(number), line) && !line.empty()) display_ = ":" + line;
    }
    return !display_.empty();
  }

  // ":N", for DISPLAY.
  const std::string& Display() const { return display_; }

  std::optional<std::string> Xdotool(const std::string& arguments) const {
    return RunCommand("env DISPLAY=" + display_ + " xdotool " + arguments, LoadedMachineSeconds);
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace rvtest
