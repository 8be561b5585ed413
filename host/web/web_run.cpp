// From the page's arguments to the end of the program.
#include "host/web/web_run.h"

#include <cstdio>
#include <cstdlib>

#include "host/boot.h"
#include "host/web/page.h"
#include "machine/machine.h"

namespace host {

namespace {

// The running program's front end, and whether the page knows it ended.
WebFrontend* runningFrontend = nullptr;
bool pageTold = false;

void TellThePage(int status) {
  pageTold = true;
  // The program's last words (the text screen after "n", a fatal message)
  // stay on the page.
  if (runningFrontend != nullptr) runningFrontend->ShowFinalPicture();
  std::fflush(stdout);
  std::fflush(stderr);
  if (status < 0) rv_page_exited();
  else rv_page_ended(status);
}

// A program that leaves by std::exit never comes back to RunOnPage: the
// page still gets its last picture and its status.
void TellThePageOfAnExit() {
  if (!pageTold) TellThePage(-1);
}

}  // namespace

int RefuseOnPage(const std::string& reason) {
  ReportError(reason);
  rv_page_ended(UsageStatus);
  return UsageStatus;
}

std::optional<machine::Profile> PageProfile(const HostOptions& options) {
  std::string error;
  auto profile = machine::LoadProfile(options.Adapter, error);
  if (!profile) RefuseOnPage(error);
  return profile;
}

int RunOnPage(const machine::Profile& profile, const HostOptions& options, WebFrontend& frontend,
              const std::function<void()>& program) {
  machine::BootOptions boot;
  boot.Time = machine::TimeMode::Virtual;
  boot.TimeOfDaySeconds = options.TimeOfDaySeconds.value_or(LocalTimeOfDay());
  boot.Display = &frontend;
  runningFrontend = &frontend;
  std::atexit(TellThePageOfAnExit);
  const int status = BootAndRun(profile, boot, program);
  TellThePage(status);
  runningFrontend = nullptr;
  return status;
}

}  // namespace host
