// The console (stub).
#include "machine/console.h"
#include "platform/console.h"
#include "machine/devices.h"
#include "machine/machine.h"
namespace machine {
namespace { std::vector<std::string> lines; }
void ResetConsole() {}
const std::vector<std::string>& ConsoleLines() { return lines; }
void SetConsoleEcho(bool) {}
}  // namespace machine
namespace platform {
void SelectTextScreen() {}
void SetTextSize(int, int) {}
void PrintLine(std::string_view) {}
void EndProgram(int status) { throw machine::ProgramEnd{status}; }
}  // namespace platform
