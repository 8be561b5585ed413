// No window host in this build.
#include "host/window.h"

namespace host {

bool WindowHostAvailable() { return false; }
std::unique_ptr<machine::Frontend> CreateWindowFrontend(const HostOptions&) { return nullptr; }

}  // namespace host
