// Running a command line as a user would, and what it left: its exit
// status, standard output and standard error.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace rvtest {

struct Outcome {
  int Status = -1;     // the exit status; -1 when it ended otherwise (a signal) or did not start
  std::string Output;  // standard output
  std::string Errors;  // standard error
};

// Runs `commandLine` through the shell and waits for it to end.
inline Outcome RunCommandLine(const std::string& commandLine) {
  Outcome outcome;
  std::string errorFile = (std::filesystem::temp_directory_path() / "rv_stderr_XXXXXX").string();
  const int errorFd = mkstemp(errorFile.data());
  if (errorFd < 0) return outcome;
  close(errorFd);
  // Braces, so that the redirection covers every command of the line.
  const std::string command = "{ " + commandLine + "\n} 2>" + errorFile;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) outcome.Output.append(chunk, n);
    const int wait = pclose(pipe);
    outcome.Status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  }
  outcome.Errors = ReadText(errorFile);
  std::remove(errorFile.c_str());
  return outcome;
}

// Runs the built program `app` (build/bin/<app>) with `arguments`, which
// the shell splits.
inline Outcome RunApp(const std::string& app, const std::string& arguments) {
  return RunCommandLine(std::string(RV_BIN_DIR) + "/" + app + " " + arguments);
}

}  // namespace rvtest
