// From the command line to the exit status.
#include "host/run.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>

#include "host/headless/headless.h"
#include "host/recorder.h"
#include "host/script.h"
#include "host/window.h"
#include "machine/machine.h"

namespace host {

namespace {

constexpr int kUsageStatus = 2;
constexpr int kInternalErrorStatus = 3;
// Headless runs start at noon unless told otherwise, so that a script
// gives the same run every time.
constexpr double kHeadlessTimeOfDay = 12 * 3600.0;

double LocalTimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

void ReportError(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

// The window front end when one is wanted and can be made; otherwise null.
std::unique_ptr<machine::Frontend> WindowFrontend(const HostOptions& options) {
  if (options.Headless) return nullptr;
  std::unique_ptr<machine::Frontend> window;
  if (WindowHostAvailable()) window = CreateWindowFrontend(options);
  if (!window) ReportError("the window host is not available: running headless");
  return window;
}

// What a headless replay of a recording must be told to start the same way.
std::string ReplayOptions(const HostOptions& options, double timeOfDay) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.17g", timeOfDay);
  return std::string("--time-of-day ") + seconds + " --adapter " + options.Adapter;
}

int RunBooted(const Program& program) {
  try {
    program();
  } catch (const machine::ProgramEnd& end) {
    return end.Status;
  } catch (const std::exception& failure) {
    ReportError(std::string("internal error: ") + failure.what());
    return kInternalErrorStatus;
  }
  return 0;
}

}  // namespace

int RunProgram(int argc, char** argv, const AppHelp& app, const Program& program) {
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, 0, options, error)) {
    ReportError(error);
    return kUsageStatus;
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
    return kUsageStatus;
  }
  std::vector<ScriptLine> lines;
  if (!options.ScriptFile.empty() && !LoadScript(options.ScriptFile, lines, error)) {
    ReportError(error);
    return kUsageStatus;
  }
  Script().Reset(std::move(lines), options.ShotsDir);

  machine::BootOptions boot;
  std::unique_ptr<machine::Frontend> frontend = WindowFrontend(options);
  if (frontend && !options.RecordFile.empty()) {
    boot.Time = machine::TimeMode::Virtual;
    boot.TimeOfDaySeconds = options.TimeOfDaySeconds.value_or(LocalTimeOfDay());
    frontend = PaceToRealTime(std::move(frontend));
    if (!Recorder().Start(options.RecordFile, ReplayOptions(options, boot.TimeOfDaySeconds), error)) {
      ReportError(error);
      return kUsageStatus;
    }
  } else if (frontend) {
    boot.Time = machine::TimeMode::Real;
    boot.TimeOfDaySeconds = options.TimeOfDaySeconds.value_or(LocalTimeOfDay());
  } else {
    frontend = std::make_unique<HeadlessFrontend>();
    boot.Time = machine::TimeMode::Virtual;
    boot.TimeOfDaySeconds = options.TimeOfDaySeconds.value_or(kHeadlessTimeOfDay);
  }
  boot.Display = frontend.get();
  machine::Boot(*profile, boot);
  const int status = RunBooted(program);
  machine::AttachFrontend(nullptr);
  Recorder().Stop();
  return status;
}

}  // namespace host
