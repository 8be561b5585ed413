// Where a named adapter profile (`--adapter NAME`) is looked for, so that a
// program finds the profiles wherever its tree was installed or moved.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

// The environment variable naming the folder of a moved tree's profiles.
inline constexpr const char* ProfilesVariable = "RETROVGA_PROFILES";

// The folders searched, in order: the one RETROVGA_PROFILES names (alone,
// when it is set); else share/retrovga/profiles beside the program, then
// beside the machine library (a shared one may live elsewhere), then the
// folder fixed when the library was built. No folder twice.
std::vector<std::string> ProfileFolders();

// The text of a standard profile built into the library, for a program
// that finds no folder holding it; nothing for an unknown name.
std::optional<std::string_view> BuiltInProfile(std::string_view name);

}  // namespace machine
