// The console as hosts and tests see it: every printed line, and whether
// lines are echoed to standard output.
#pragma once
#include <string>
#include <vector>

namespace machine {

const std::vector<std::string>& ConsoleLines();
void SetConsoleEcho(bool on);

}  // namespace machine
