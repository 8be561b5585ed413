// Booting the machine and running a program on it: the part that every
// host (command line, window, browser) does the same way.
#pragma once
#include <functional>
#include <string>

#include "machine/machine.h"

namespace host {

// The host's own exit statuses, beside those a program ends with.
inline constexpr int UsageStatus = 2;          // options, profile or script unusable
inline constexpr int InternalErrorStatus = 3;  // the program failed with an exception

// One line on stderr.
void ReportError(const std::string& message);

// Seconds since local midnight, where a clock on real time starts.
double LocalTimeOfDay();

// Boots `profile`, runs `program` and detaches the front end. Returns the
// status the program ended with, 0 when it returned, InternalErrorStatus
// (reported) when it threw. A fatal end's message is written to stderr
// too: the program may have shown it only on the emulated screen.
int BootAndRun(const machine::Profile& profile, const machine::BootOptions& boot,
               const std::function<void()>& program);

}  // namespace host
