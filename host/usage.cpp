// --help and --version texts.
#include "host/usage.h"

#include <cstdio>

namespace host {

// An empty Arguments, Summary or Examples drops its part along with its heading or newline.
std::string HelpText(const AppHelp& app) {
  const std::string name(app.Name);
  std::string text = "Usage: " + name + " [OPTION]...";
  if (!app.Arguments.empty()) text += " " + std::string(app.Arguments);
  text += "\n";
  // The newline is added here, so a Summary that already ends in one leaves an extra blank line.
  if (!app.Summary.empty()) text += std::string(app.Summary) + "\n";
  text += "\nHost options:\n" + HostOptionsHelp();
  if (!app.Examples.empty()) {
    text += "\nExamples:\n";
    for (const std::string_view example : app.Examples) text += "  " + std::string(example) + "\n";
  }
  return text;
}

// RV_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
std::string VersionText(std::string_view name) { return std::string(name) + " (retrovga) " RV_VERSION "\n"; }

bool AnswerHelpOrVersion(const HostOptions& options, const AppHelp& app) {
  if (!options.Help && !options.Version) return false;
  const std::string text = options.Help ? HelpText(app) : VersionText(app.Name);
  // fputs adds no newline; both texts end in their own.
  std::fputs(text.c_str(), stdout);
  return true;
}

}  // namespace host
