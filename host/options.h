// The options every app accepts. Programs take none of their own; a few
// apps (gfxsh) take positional arguments, so how many is the caller's to say.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
  bool Headless = false;
  std::string ScriptFile;                   // empty: no script
  std::string ShotsDir = ".";
  std::string Adapter = "default";          // profile name or file
  std::optional<double> TimeOfDaySeconds;   // unset: the host's default
  int Scale = 0;                            // window only; 0: the window host chooses
  bool Fullscreen = false;
  bool KeepAspect = true;                   // --no-aspect clears it
  std::string RecordFile;                   // window only; empty: no recording
  std::string MovieFile;                    // empty: no movie
  bool Stats = false;                       // window only: print the refresh delivered on exit
  bool Help = false;                        // --help: the app prints its usage instead of running
  bool Version = false;                     // --version: likewise, the version
  std::vector<std::string> Positionals;
};

// Parses argv[1..argc). At most `maxPositionals` non-option arguments are
// accepted. On failure returns false and sets `error` to one line naming
// the offending argument.
bool ParseHostOptions(int argc, const char* const* argv, size_t maxPositionals, HostOptions& options,
                      std::string& error);

// One line per option, "  --name VALUE   what it does", for --help.
std::string HostOptionsHelp();

}  // namespace host
