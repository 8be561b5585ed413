// host::RunWithOptions in the browser, for a program that drives the host
// itself as gfxsh does (it appends lines to host::Script() and reads its
// input beside the machine) or whose page replays a script: the script
// player runs at each retrace, and the page may stop the program (to run it
// afresh). Only such a program links this file, so the game's page stays
// as it is.
#include <string>
#include <vector>

#include "host/boot.h"
#include "host/run.h"
#include "host/script.h"
#include "host/web/page.h"
#include "host/web/replay.h"
#include "host/web/web_run.h"
#include "host/window.h"
#include "machine/console.h"

namespace host {

namespace {

// The page's front end that also plays the script, after the page's own
// input of the same retrace, and ends the run when the page asks.
class ScriptedPageFrontend final : public WebFrontend {
 public:
  void OnRetrace() override {
    if (rv_page_stop_requested()) throw machine::ProgramEnd{machine::StatusIfEndedNow()};
    WebFrontend::OnRetrace();
    Script().OnRetrace();
  }
};

}  // namespace

// The page shows the program live: its input is read without stopping the
// machine, as in a window.
bool WindowHostAvailable() { return true; }

int RunProgramReplaying(int argc, char** argv, const Program& program) {
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, 0, options, error)) return RefuseOnPage(error);
  return RunWithOptions(options, program);
}

int RunWithOptions(const HostOptions& options, const Program& program) {
  const auto profile = PageProfile(options);
  if (!profile) return UsageStatus;
  std::vector<ScriptLine> lines;
  std::string error;
  if (!options.ScriptFile.empty() && !LoadScript(options.ScriptFile, lines, error)) return RefuseOnPage(error);
  Script().Reset(std::move(lines), options.ShotsDir);
  ScriptedPageFrontend frontend;
  return RunOnPage(*profile, options, frontend, program);
}

}  // namespace host
