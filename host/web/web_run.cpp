// From the page's arguments to the end of the program.
#include "host/web/web_run.h"

#include <cstdio>

#include "host/boot.h"
#include "host/web/page.h"
#include "machine/machine.h"

namespace host {

int RefuseOnPage(const std::string& reason) {
  ReportError(reason);
  rv_page_ended(kUsageStatus);
  return kUsageStatus;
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
  const int status = BootAndRun(profile, boot, program);
  // The program's last words (the text screen after "n", a fatal message)
  // stay on the page.
  frontend.ShowFinalPicture();
  std::fflush(stdout);
  rv_page_ended(status);
  return status;
}

}  // namespace host
