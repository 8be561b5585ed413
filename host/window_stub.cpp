// No window host in a build without SDL2 (host/sdl/ has the real one).
#ifndef RV_HAVE_SDL
#include "host/window.h"

namespace host {

bool WindowHostAvailable() { return false; }
std::unique_ptr<machine::Frontend> CreateWindowFrontend(const HostOptions&, std::string&) { return nullptr; }

}  // namespace host
#endif
