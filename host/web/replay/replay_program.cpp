// host::RunProgram for a page that replays a script (retrovga_web_replay):
// compiled into the program itself, it stands in for the browser host's
// own, which refuses --script so that other pages go without the script
// player.
#include "host/web/replay.h"

namespace host {

int RunProgram(int argc, char** argv, const AppHelp& /*app*/, const Program& program) {
  return RunProgramReplaying(argc, argv, program);
}

int RunProgram(int argc, char** argv, const Program& program) { return RunProgramReplaying(argc, argv, program); }

}  // namespace host
