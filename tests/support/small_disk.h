// A small file system for the disk-full cases: a tmpfs of a few pages
// mounted on a fresh folder, unmounted with the object. Mounting needs
// root (or the capability); where it cannot be made, SKIP_WITHOUT_DISK
// skips the test with a message.
#pragma once
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace rvtest {

class SmallDisk {
 public:
  SmallDisk(const std::string& prefix, size_t kilobytes) : folder_(prefix) {
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (::mount("tmpfs", folder_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
      mounted_ = true;
    else
      why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& WhyNot() const { return why_; }
  std::string In(const std::string& name) const { return folder_.In(name); }
  const TempDir& Folder() const { return folder_; }

  // The names in the folder, sorted: what a failed write left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  TempDir folder_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace rvtest

#define SKIP_WITHOUT_DISK(disk) \
  if (!(disk).Mounted()) GTEST_SKIP() << "no small tmpfs for the disk-full case (mount: " << (disk).WhyNot() << ")"
