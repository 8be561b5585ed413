// The layers only look down: the logic never reaches the machine, a host or
// a display library, and the machine never reaches the logic.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rule {
  const char* Folder;
  std::vector<std::string> Forbidden;  // include prefixes
};

const std::vector<Rule> kRules = {
    {"game", {"machine/", "host/", "SDL", "png.h", "apps/"}},
    {"gfx", {"machine/", "host/", "SDL", "png.h", "apps/", "game/"}},
    {"video", {"machine/", "host/", "SDL", "png.h", "apps/", "game/", "gfx/", "offscreen/", "imagefiles/"}},
    {"offscreen", {"machine/", "host/", "SDL", "png.h", "apps/", "game/"}},
    {"imagefiles", {"machine/", "host/", "SDL", "png.h", "apps/", "game/"}},
    {"platform", {"machine/", "host/", "SDL", "png.h", "apps/", "game/", "gfx/", "video/", "offscreen/", "imagefiles/"}},
    {"machine", {"host/", "SDL", "apps/", "game/", "gfx/", "video/", "offscreen/", "imagefiles/"}},
};

std::vector<std::string> Includes(const fs::path& file) {
  static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<std::string> found;
  std::ifstream in(file);
  std::smatch match;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, match, include)) found.push_back(match[1]);
  return found;
}

TEST(Layering, EveryFolderIncludesOnlyTheLayersBelowIt) {
  for (const Rule& rule : kRules) {
    const fs::path folder = fs::path(RV_SOURCE_DIR) / rule.Folder;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const auto extension = entry.path().extension();
      if (extension != ".cpp" && extension != ".h") continue;
      for (const std::string& included : Includes(entry.path()))
        for (const std::string& forbidden : rule.Forbidden)
          EXPECT_NE(included.rfind(forbidden, 0), 0u) << entry.path() << " includes " << included;
    }
  }
}

}  // namespace
