// The check behind the packaged screenshot tests, run on a program that
// takes no shot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/subprocess.h"
#include "tests/support/temp_dir.h"

namespace {

// The check must tell a shot made by this run from a file that was already there, so the folder
// starts with one that would satisfy any comparison.
TEST(ShotCheck, AShotLeftByAnEarlierRunDoesNotPassForANewOne) {
  const rvtest::TempDir dir{"rv_shot_check"};
  const std::string expected = dir.Write("picture.png", "a picture");
  std::filesystem::create_directories(dir.In("shots"));
  std::filesystem::copy_file(expected, dir.In("shots/picture.png"));

  // The program is true, which succeeds without writing anything. CMake needs the -D definitions
  // ahead of -P for the script to see them.
  const rvtest::Outcome run = rvtest::RunCommandLine(std::string(RV_CMAKE_COMMAND) + " -DPROGRAM=true -DSCRIPT=none" +
                                                     " -DSHOTS=" + dir.In("shots") + " -DEXPECTED=" + expected +
                                                     " -P " + RV_SOURCE_DIR + "/cmake/retrovgaCheckShot.cmake");
  EXPECT_NE(run.Status, 0);
  // The status alone would also be nonzero if the script failed for another reason, so the message
  // is matched too.
  EXPECT_NE(run.Errors.find("took no shot picture.png"), std::string::npos) << run.Errors;
}

}  // namespace
