// A page that replays a script: host::RunProgram as the browser host's,
// but taking --script (the page's `?script=NAME`) and playing it at each
// retrace. retrovga_web_replay links a RunProgram of the program's own
// that calls this one.
#pragma once
#include "host/run.h"

namespace host {

int RunProgramReplaying(int argc, char** argv, const Program& program);

}  // namespace host
