// From the command line to the exit status.
#include "host/run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "host/boot.h"
#include "host/headless/headless.h"
#include "host/movie.h"
#include "host/recorder.h"
#include "host/script.h"
#include "host/window.h"
#include "machine/machine.h"

namespace host {

namespace {

// Headless runs start at noon unless told otherwise, so that a script
// gives the same run every time.
constexpr double HeadlessTimeOfDay = 12 * 3600.0;

// The window front end when one is wanted and this build has one; null
// otherwise. False (reported) when one was wanted but cannot be opened.
bool OpenWindowFrontend(const HostOptions& options, std::unique_ptr<machine::Frontend>& window) {
  if (options.Headless) return true;
  if (!WindowHostAvailable()) {
    ReportError("the window host is not available: running headless");
    return true;
  }
  std::string error;
  window = CreateWindowFrontend(options, error);
  if (!window) ReportError(error);
  return window != nullptr;
}

// What a headless replay of a recording must be told to start the same way.
std::string ReplayOptions(const HostOptions& options, double timeOfDay) {
  char seconds[32];
  // Seventeen significant digits bring a double back exactly, so the replay starts at the very
  // same time of day.
  std::snprintf(seconds, sizeof seconds, "%.17g", timeOfDay);
  return std::string("--time-of-day ") + seconds + " --adapter " + options.Adapter;
}

}  // namespace

int RunProgram(int argc, char** argv, const AppHelp& app, const Program& program) {
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, 0, options, error)) {
    ReportError(error);
    return UsageStatus;
  }
  if (AnswerHelpOrVersion(options, app)) return 0;
  return RunWithOptions(options, program);
}

int RunProgram(int argc, char** argv, const Program& program) {
  const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "app";
  return RunProgram(argc, argv, AppHelp{.Name = name}, program);
}

int RunWithOptions(const HostOptions& options, const Program& program) {
  std::string error;
  const auto profile = machine::LoadProfile(options.Adapter, error);
  if (!profile) {
    ReportError(error);
    return UsageStatus;
  }
  std::vector<ScriptLine> lines;
  if (!options.ScriptFile.empty() && !LoadScript(options.ScriptFile, lines, error)) {
    ReportError(error);
    return UsageStatus;
  }
  Script().Reset(std::move(lines), options.ShotsDir);

  machine::BootOptions boot;
  int movieScale = 1;
  std::unique_ptr<machine::Frontend> frontend;
  if (!OpenWindowFrontend(options, frontend)) return UsageStatus;
  if (frontend && !options.RecordFile.empty()) {
    boot.Time = machine::TimeMode::Virtual;
    boot.TimeOfDaySeconds = options.TimeOfDaySeconds.value_or(LocalTimeOfDay());
    frontend = PaceToRealTime(std::move(frontend));
    if (!Recorder().Start(options.RecordFile, ReplayOptions(options, boot.TimeOfDaySeconds), error)) {
      ReportError(error);
      return UsageStatus;
    }
  } else if (frontend) {
    boot.Time = machine::TimeMode::Real;
    boot.TimeOfDaySeconds = options.TimeOfDaySeconds.value_or(LocalTimeOfDay());
  } else {
    // Without a window, --scale is the size of the movie's pixels.
    movieScale = std::max(1, options.Scale);
    frontend = std::make_unique<HeadlessFrontend>();
    boot.Time = machine::TimeMode::Virtual;
    boot.TimeOfDaySeconds = options.TimeOfDaySeconds.value_or(HeadlessTimeOfDay);
  }
  if (!options.MovieFile.empty()) {
    if (!Movie().Open(options.MovieFile, error)) {
      ReportError(error);
      return UsageStatus;
    }
    frontend = FilmRetraces(std::move(frontend), movieScale);
  }
  boot.Display = frontend.get();
  int status = BootAndRun(*profile, boot, program);
  // An output that could not be written fails a run that had not failed.
  const auto reportFailure = [&status](const std::string& why) {
    ReportError(why);
    if (status == 0) status = UsageStatus;
  };
  if (!Recorder().Stop(error)) reportFailure(error);
  if (!FinishMovie(error)) reportFailure(error);
  return status;
}

}  // namespace host
