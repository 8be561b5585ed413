// host::RunProgram in the browser, so that a program's main is the same
// for every host: the page's query gives the host options, and there is no
// command line to ask for --help on.
#include <string>

#include "host/boot.h"
#include "host/run.h"
#include "host/web/web_run.h"

namespace host {

namespace {

int RunInBrowser(int argc, char** argv, const Program& program) {
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, 0, options, error)) return RefuseOnPage(error);
  // The script player is linked only where it is wanted (retrovga_web_replay).
  if (!options.ScriptFile.empty()) return RefuseOnPage("--script: this page does not replay scripts");
  const auto profile = PageProfile(options);
  if (!profile) return UsageStatus;
  WebFrontend frontend;
  return RunOnPage(*profile, options, frontend, program);
}

}  // namespace

int RunProgram(int argc, char** argv, const AppHelp& /*app*/, const Program& program) {
  return RunInBrowser(argc, argv, program);
}

int RunProgram(int argc, char** argv, const Program& program) { return RunInBrowser(argc, argv, program); }

}  // namespace host
