// From the page's arguments to the end of the program.
#include "host/web/web_run.h"

#include <cstdio>
#include <string>

#include "host/boot.h"
#include "host/options.h"
#include "host/web/page.h"
#include "host/web/web_frontend.h"
#include "machine/machine.h"

namespace host {

namespace {

int Refuse(const std::string& reason) {
  ReportError(reason);
  rv_page_ended(kUsageStatus);
  return kUsageStatus;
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
  const int status = BootAndRun(*profile, boot, program);
  // The program's last words (the text screen after "n", a fatal message)
  // stay on the page.
  frontend.ShowFinalPicture();
  std::fflush(stdout);
  rv_page_ended(status);
  return status;
}

}  // namespace host
