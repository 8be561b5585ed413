// Running a program in the browser: the host options from the page's
// address, the adapter profile, boot, the browser front end, and the last
// picture once the program ends.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "host/options.h"
#include "host/web/web_frontend.h"
#include "machine/profile.h"

namespace host {

// The profile the options name, or nothing when they cannot run here (the
// reason on stderr, the page told).
std::optional<machine::Profile> PageProfile(const HostOptions& options);

// Boots `profile` with `frontend` (made just before: its clock is paced
// from then on) and runs `program`. Returns the program's exit status, as
// host::RunProgram does; the page learns it too (the canvas's data-status).
int RunOnPage(const machine::Profile& profile, const HostOptions& options, WebFrontend& frontend,
              const std::function<void()>& program);

// Ends the run before the program starts: `reason` on stderr, the page told.
int RefuseOnPage(const std::string& reason);

}  // namespace host
