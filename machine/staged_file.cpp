#include "machine/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace machine {

namespace {

// The path the data should land at: a link's target, or the path itself.
std::string ResolvedTarget(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::realpath(path.c_str(), resolved))
    return resolved;
  return path;
}

}  // namespace

StagedFile StageBeside(const std::string& path) {
  StagedFile staged;
  staged.Target = ResolvedTarget(path);
  struct stat existing {};
  const bool exists = ::stat(staged.Target.c_str(), &existing) == 0;
  if (exists && (!S_ISREG(existing.st_mode) || ::access(staged.Target.c_str(), W_OK) != 0)) return staged;
  const std::filesystem::path target(staged.Target);
  // Hidden, and named after the process, so that runs side by side never
  // share one; O_EXCL never takes over a file already there.
  const std::string stem = (target.parent_path() / ("." + target.filename().string())).string() + "." +
                           std::to_string(::getpid()) + "-";
  // 0666 less the umask, as any created file; an existing file's own mode.
  const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
  for (int attempt = 0; attempt < 100 && staged.Descriptor < 0; ++attempt) {
    staged.Temporary = stem + std::to_string(attempt) + ".part";
    staged.Descriptor = ::open(staged.Temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (staged.Descriptor < 0 && errno != EEXIST) break;
  }
  if (staged.Descriptor >= 0 && exists) ::fchmod(staged.Descriptor, mode);
  if (staged.Descriptor < 0) staged.Temporary.clear();
  return staged;
}

bool MoveIntoPlace(const StagedFile& file) {
  if (::rename(file.Temporary.c_str(), file.Target.c_str()) == 0) return true;
  const int why = errno;  // the rename's reason, for the caller's message
  Discard(file);
  errno = why;
  return false;
}

void Discard(const StagedFile& file) {
  if (!file.Temporary.empty()) ::unlink(file.Temporary.c_str());
}

}  // namespace machine
