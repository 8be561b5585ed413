// A scratch folder for the running test, and whole-file reads and writes.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rvtest {

// The contents of a file as text; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

// A fresh, empty folder named after the test that makes it, removed with
// the object. The test's name and the process id keep the folders of tests
// that run at the same time apart; the name holds no dot, so that a
// file's extension is the only one in its path.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix) : path_(std::filesystem::temp_directory_path() / FolderName(prefix)) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;  // a destructor must not throw
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The path of `name` in the folder.
  std::string In(const std::string& name) const { return (path_ / name).string(); }
  // Writes `text` to `name` in the folder; returns its path.
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = In(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

 private:
  static std::string FolderName(const std::string& prefix) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "_";
    if (test) name += std::string(test->test_suite_name()) + "_" + test->name() + "_";
    name += std::to_string(getpid());
    // Parameterised tests are named "Suite/Name/0".
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
  }

  std::filesystem::path path_;
};

}  // namespace rvtest
