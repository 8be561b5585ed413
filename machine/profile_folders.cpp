#include "machine/profile_folders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace machine {

namespace {

namespace fs = std::filesystem;

// The folder holding the running program, or the file that holds this
// code (the shared machine library, or the program itself when linked
// statically); empty when it cannot be told.
fs::path ProgramFolder() {
  std::error_code failed;
  const fs::path program = fs::read_symlink("/proc/self/exe", failed);
  return failed ? fs::path() : program.parent_path();
}

fs::path LibraryFolder() {
#if defined(__EMSCRIPTEN__)
  return {};
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ProfileFolders), &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code failed;
  const fs::path library = fs::canonical(info.dli_fname, failed);
  return failed ? fs::path() : library.parent_path();
#endif
}

}  // namespace

std::vector<std::string> ProfileFolders() {
  if (const char* moved = std::getenv(ProfilesVariable); moved != nullptr && *moved != '\0') return {moved};
  std::vector<std::string> folders;
  const auto add = [&folders](const fs::path& folder) {
    const std::string name = folder.lexically_normal().string();
    if (!folder.empty() && std::find(folders.begin(), folders.end(), name) == folders.end()) folders.push_back(name);
  };
  // The installed layout, relative so that a moved tree still holds.
  if (const fs::path program = ProgramFolder(); !program.empty()) add(program / RV_PROFILES_FROM_BIN);
  if (const fs::path library = LibraryFolder(); !library.empty()) add(library / RV_PROFILES_FROM_LIB);
  add(RV_PROFILE_DIR);
  return folders;
}

}  // namespace machine
