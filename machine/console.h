// The console as hosts and tests see it: every printed line, and whether
// lines are echoed to standard output.
#pragma once
#include <string>
#include <vector>

namespace machine {

const std::vector<std::string>& ConsoleLines();
// The status a front end ends the run with: the fatal end's the program is
// in (platform::BeginFatalEnd), else 0.
int StatusIfEndedNow();
// The message of the fatal end under way (platform::BeginFatalEnd); empty
// when none.
const std::string& FatalMessage();
void SetConsoleEcho(bool on);

}  // namespace machine
