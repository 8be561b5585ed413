// From the page's arguments to the end of the program.
#include "host/web/web_run.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include "host/options.h"
#include "host/web/page.h"
#include "host/web/web_frontend.h"
#include "machine/machine.h"

namespace host {

namespace {

constexpr int kUsageStatus = 2;
constexpr int kInternalErrorStatus = 3;

double LocalTimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

int Refuse(const std::string& reason) {
  std::fprintf(stderr, "%s\n", reason.c_str());
  rv_page_ended(kUsageStatus);
  return kUsageStatus;
}

int RunBooted(const std::function<void()>& program) {
  try {
    program();
  } catch (const machine::ProgramEnd& end) {
    return end.Status;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "internal error: %s\n", failure.what());
    return kInternalErrorStatus;
  }
  return 0;
}

}  // namespace

int RunInBrowser(int argc, char** argv, const std::function<void()>& program) {
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, 0, options, error)) return Refuse(error);
  // There is no file system to read a script from or write shots to.
  if (!options.ScriptFile.empty()) return Refuse("--script: not available in the browser");
  const auto profile = machine::LoadProfile(options.Adapter, error);
  if (!profile) return Refuse(error);

  WebFrontend frontend;
  machine::BootOptions boot;
  boot.Time = machine::TimeMode::Virtual;
  boot.TimeOfDaySeconds = options.TimeOfDaySeconds.value_or(LocalTimeOfDay());
  boot.Display = &frontend;
  machine::Boot(*profile, boot);
  const int status = RunBooted(program);
  machine::AttachFrontend(nullptr);
  // The program's last words (the text screen after "n", a fatal message)
  // stay on the page.
  frontend.ShowFinalPicture();
  std::fflush(stdout);
  rv_page_ended(status);
  return status;
}

}  // namespace host
