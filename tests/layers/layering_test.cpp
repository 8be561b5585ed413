// The layers only look down (docs/architecture.md): the logic never reaches
// the machine, a host or a display library, the machine never reaches the
// logic, and each logic layer includes only the layers below it. The layer
// targets make a call upward fail to link; this also catches includes that
// use only types or inline code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rule {
  const char* Folder;
  std::vector<std::string> Forbidden;  // include prefixes
};

// Bottom to top: platform, video, offscreen, gfx, imagefiles, game.
const std::vector<Rule> Rules = {
    {"platform", {"retrovga/", "machine/", "host/", "SDL", "png.h", "apps/", "game/", "imagefiles/", "gfx/", "offscreen/", "video/"}},
    {"video", {"retrovga/", "machine/", "host/", "SDL", "png.h", "apps/", "game/", "imagefiles/", "gfx/", "offscreen/"}},
    {"offscreen", {"retrovga/", "machine/", "host/", "SDL", "png.h", "apps/", "game/", "imagefiles/", "gfx/"}},
    {"gfx", {"retrovga/", "machine/", "host/", "SDL", "png.h", "apps/", "game/", "imagefiles/"}},
    {"imagefiles", {"retrovga/", "machine/", "host/", "SDL", "png.h", "apps/", "game/"}},
    {"retrovga", {"machine/", "host/", "SDL", "apps/", "game/"}},
    {"game", {"retrovga/", "machine/", "host/", "SDL", "png.h", "apps/"}},
    {"machine", {"retrovga/", "host/", "SDL", "apps/", "game/", "imagefiles/", "gfx/", "offscreen/", "video/"}},
    {"host", {"game/", "apps/"}},
};

// The video core's own loops and views: no folder but video/ reaches them.
constexpr const char* VideoInternal = "video/internal/";
const char* const OtherFolders[] = {"platform", "offscreen", "gfx",   "imagefiles", "retrovga", "game", "machine",
                                     "host",     "apps",      "bench", "fuzz",       "tests"};

// The name in `#include <name>` or `#include "name"` (spaces allowed around
// the #), or nothing. Read by hand: std::regex alone takes longer to compile
// than the rest of this file.
std::string IncludedName(std::string_view line) {
  auto skipSpaces = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipSpaces();
  if (!line.starts_with('#')) return "";
  line.remove_prefix(1);
  skipSpaces();
  if (!line.starts_with("include")) return "";
  line.remove_prefix(7);
  skipSpaces();
  if (line.empty() || (line.front() != '<' && line.front() != '"')) return "";
  line.remove_prefix(1);
  const size_t end = line.find_first_of(">\"");
  if (end == 0 || end == std::string_view::npos) return "";
  return std::string(line.substr(0, end));
}

std::vector<std::string> Includes(const fs::path& file) {
  std::vector<std::string> found;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (std::string name = IncludedName(line); !name.empty()) found.push_back(std::move(name));
  return found;
}

// Every include of a source file under `folder` that starts with one of
// `forbidden`, as "file includes name".
std::vector<std::string> ForbiddenIncludes(const char* folder, const std::vector<std::string>& forbidden) {
  std::vector<std::string> found;
  const fs::path root = fs::path(RV_SOURCE_DIR) / folder;
  EXPECT_TRUE(fs::is_directory(root)) << root;
  if (!fs::is_directory(root)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto extension = entry.path().extension();
    if (extension != ".cpp" && extension != ".h") continue;
    for (const std::string& included : Includes(entry.path()))
      for (const std::string& prefix : forbidden)
        if (included.rfind(prefix, 0) == 0) found.push_back(entry.path().string() + " includes " + included);
  }
  return found;
}

TEST(Layering, EveryFolderIncludesOnlyTheLayersBelowIt) {
  for (const Rule& rule : Rules)
    for (const std::string& fault : ForbiddenIncludes(rule.Folder, rule.Forbidden)) ADD_FAILURE() << fault;
}

TEST(Layering, OnlyTheVideoCoreIncludesItsInternals) {
  for (const char* folder : OtherFolders)
    for (const std::string& fault : ForbiddenIncludes(folder, {VideoInternal})) ADD_FAILURE() << fault;
}

}  // namespace
