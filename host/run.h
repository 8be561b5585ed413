// Running a program under a host: options, profile, boot, front end, and
// the exit status.
#pragma once
#include <functional>

#include "host/options.h"
#include "host/usage.h"

namespace host {

using Program = std::function<void()>;

// Parses the host options (no positional arguments), answers --help and
// --version with `app`, else RunWithOptions. Returns the exit status for main.
int RunProgram(int argc, char** argv, const AppHelp& app, const Program& program);
// The same with a bare help text named after argv[0].
int RunProgram(int argc, char** argv, const Program& program);

// Loads the profile and the script, boots the machine with the front end
// the options ask for, runs `program`, and returns its exit status: that of
// a program end, 0 when the program returns, 2 when the options, profile or
// script are unusable or the window cannot be opened (reported on stderr
// before the program starts).
int RunWithOptions(const HostOptions& options, const Program& program);

}  // namespace host
