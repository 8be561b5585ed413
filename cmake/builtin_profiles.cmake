# The standard adapter profiles compiled into the machine library, so that
# a program finds them with no folder of profiles at all (a program built
# on a package whose tree was moved). Written at configure time; editing a
# profile configures again.
file(GLOB rv_profile_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/profiles/*.profile)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rv_profile_files})
set(rv_profile_entries "")
foreach(file ${rv_profile_files})
  get_filename_component(name ${file} NAME_WE)
  file(READ ${file} text)
  string(APPEND rv_profile_entries "    {\"${name}\", R\"rv_profile(${text})rv_profile\"},\n")
endforeach()
set(RV_BUILTIN_PROFILES_CPP ${CMAKE_BINARY_DIR}/generated/builtin_profiles.cpp)
file(CONFIGURE OUTPUT ${RV_BUILTIN_PROFILES_CPP} @ONLY CONTENT [=[
// Generated from profiles/*.profile by cmake/builtin_profiles.cmake.
#include <utility>

#include "machine/profile_folders.h"

namespace machine {

std::optional<std::string_view> BuiltInProfile(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> Profiles[] = {
@rv_profile_entries@  };
  for (const auto& [known, text] : Profiles)
    if (known == name) return text;
  return std::nullopt;
}

}  // namespace machine
]=])
