// Running a program in the browser: the host options from the page's
// address, the adapter profile, boot, the browser front end, and the last
// picture once the program ends.
#pragma once
#include <functional>

namespace host {

// Returns the program's exit status, as host::RunProgram does; the page
// learns it too (the canvas's data-status).
int RunInBrowser(int argc, char** argv, const std::function<void()>& program);

}  // namespace host
