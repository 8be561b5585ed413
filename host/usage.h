// What an app says of itself: --help (usage, host options, examples) and
// --version.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"

namespace host {

struct AppHelp {
  std::string_view Name{};                  // the command
  std::string_view Arguments{};             // after "[OPTION]..." in the usage line; may be empty
  std::string_view Summary{};               // what the app does, whole lines
  std::vector<std::string_view> Examples{}; // command lines
};

std::string HelpText(const AppHelp& app);
// "NAME (retrovga) VERSION", VERSION being the project's.
std::string VersionText(std::string_view name);

// Prints the help or the version on standard output when the options ask for
// one (help first when both do): true then, and the app exits with status 0.
bool AnswerHelpOrVersion(const HostOptions& options, const AppHelp& app);

}  // namespace host
