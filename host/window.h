// The seam for a window host. host/window_stub.cpp says there is none; a
// window host replaces that file with real definitions.
#pragma once
#include <memory>
#include <string>

#include "host/options.h"
#include "machine/machine.h"

namespace host {

bool WindowHostAvailable();
// A front end that shows the machine in a window and feeds it the user's
// input (and the lines of host::Script(), if any). Null when unavailable,
// or with `error` set when no window can be opened.
std::unique_ptr<machine::Frontend> CreateWindowFrontend(const HostOptions& options, std::string& error);

}  // namespace host
