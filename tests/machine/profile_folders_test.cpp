// Where named profiles are found: the folder a moved tree names, the
// folders beside the program and the library, the built-in copies last.
#include "machine/profile_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "machine/profile.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_dir.h"

namespace rvtest {
namespace {

class ProfileFolders : public testing::Test {
 protected:
  TempDir dir_{"rv_profile_folders"};
  void TearDown() override { unsetenv(machine::ProfilesVariable); }
};

TEST_F(ProfileFolders, TheVariableNamesTheOnlyFolderAndBuiltInCopiesStandBehindIt) {
  dir_.Write("mine.profile", "vesa 2.0\nmemory 1024\nmode 101 640 480 8\n");
  setenv(machine::ProfilesVariable, dir_.Path().c_str(), 1);
  EXPECT_EQ(machine::ProfileFolders(), std::vector<std::string>{dir_.Path().string()});
  std::string error;
  const auto mine = machine::LoadProfile("mine", error);
  ASSERT_TRUE(mine) << error;
  EXPECT_EQ(mine->VideoMemoryKB, 1024u);
  // Not in the folder: the library's own copy of a standard profile.
  const auto standard = machine::LoadProfile("card2mb", error);
  ASSERT_TRUE(standard) << error;
  EXPECT_EQ(standard->VideoMemoryKB, 2048u);
  EXPECT_FALSE(machine::LoadProfile("nosuch", error));
  EXPECT_EQ(error, "no adapter profile 'nosuch' in " + dir_.Path().string() +
                       " (RETROVGA_PROFILES names another folder)");
}

TEST_F(ProfileFolders, WithoutTheVariableTheBuildsFolderComesLastAndOnce) {
  const std::vector<std::string> folders = machine::ProfileFolders();
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders.back(), std::filesystem::path(RV_SOURCE_DIR "/profiles").lexically_normal().string());
  EXPECT_EQ(std::set<std::string>(folders.begin(), folders.end()).size(), folders.size());
}

// A name ending in .profile is a file's path, here one in the current
// folder, not a name to look for in the folders.
TEST_F(ProfileFolders, ANameEndingInDotProfileIsAPath) {
  dir_.Write("here.profile", "vesa 2.0\nmemory 512\nmode 101 640 480 8\n");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Path());
  std::string error;
  const auto here = machine::LoadProfile("here.profile", error);
  std::filesystem::current_path(before);
  ASSERT_TRUE(here) << error;
  EXPECT_EQ(here->VideoMemoryKB, 512u);
}

// The built-in copies are the files of the tree, every one of them.
TEST_F(ProfileFolders, BuiltInCopiesAreTheTreesProfiles) {
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(RV_SOURCE_DIR "/profiles")) {
    const auto text = machine::BuiltInProfile(entry.path().stem().string());
    ASSERT_TRUE(text) << entry.path();
    EXPECT_EQ(*text, ReadText(entry.path())) << entry.path();
    ++seen;
  }
  EXPECT_GT(seen, 0);
  EXPECT_FALSE(machine::BuiltInProfile("nosuch"));
}

}  // namespace
}  // namespace rvtest
