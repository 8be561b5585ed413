// Files, on the host's file system by name.
//
// Opening creates a missing file; a file that cannot be written is opened
// read-only, and its writes then fail. Reads and writes go to an offset and
// leave no file position behind. Handles are small numbers from 5 up, the
// lowest free one first, as DOS hands them out after its five standard
// handles; a handle that names no open file is refused without harm. A
// replacement is written under a temporary name and renamed at its commit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "machine/devices.h"
#include "machine/machine.h"
#include "machine/staged_file.h"
#include "platform/files.h"

namespace machine {

namespace {

using platform::FileHandle;

constexpr FileHandle FirstHandle = 5;

struct OpenFile {
  int Descriptor = -1;
  bool Writable = false;
  StagedFile Staged;  // a replacement: its names; else no Temporary
};

std::vector<OpenFile> files;  // index = handle - FirstHandle

OpenFile* FileOf(FileHandle handle) {
  if (handle < FirstHandle) return nullptr;
  const auto index = static_cast<size_t>(handle - FirstHandle);
  if (index >= files.size() || files[index].Descriptor < 0) return nullptr;
  return &files[index];
}

FileHandle AddFile(OpenFile file) {
  auto free = std::find_if(files.begin(), files.end(), [](const OpenFile& f) { return f.Descriptor < 0; });
  if (free == files.end()) free = files.insert(files.end(), file);
  else *free = file;
  return FirstHandle + static_cast<FileHandle>(free - files.begin());
}

OpenFile OpenReadOnly(const std::string& name) {
  const int readOnly = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  // A directory opens read-only on the host but is no file to read.
  struct stat status {};
  if (readOnly >= 0 && (::fstat(readOnly, &status) != 0 || S_ISDIR(status.st_mode))) {
    ::close(readOnly);
    return {};
  }
  return {readOnly, false};
}

OpenFile OpenOrCreate(const std::string& name) {
  const int readWrite = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (readWrite >= 0) return {readWrite, true};
  return OpenReadOnly(name);
}

OpenFile OpenReplacement(const std::string& name) {
  StagedFile staged = StageBeside(name);
  if (staged.Descriptor < 0) return OpenOrCreate(name);
  const int descriptor = staged.Descriptor;
  return {descriptor, true, std::move(staged)};
}

// Closes the descriptor; a replacement not committed is removed.
void CloseFile(OpenFile& file) {
  ::close(file.Descriptor);
  Discard(file.Staged);
  file = {};
}

// The handle of the file `opener` opens by that name, logged as the request.
FileHandle OpenHandle(std::string_view name, OpenFile (*opener)(const std::string&)) {
  const std::string path(name);
  // A NUL inside the name would open some other, shorter name.
  const bool usable = !path.empty() && path.find('\0') == std::string::npos;
  const OpenFile file = usable ? opener(path) : OpenFile{};
  const FileHandle handle = file.Descriptor >= 0 ? AddFile(file) : platform::NoFile;
  LogRequest(Request::FileOpen, static_cast<uint32_t>(handle));
  return handle;
}

void CloseAll() {
  for (OpenFile& file : files)
    if (file.Descriptor >= 0) CloseFile(file);
  files.clear();
}

}  // namespace

void ResetFiles() { CloseAll(); }

}  // namespace machine

namespace platform {

using machine::Request;

FileHandle FileOpen(std::string_view name) { return machine::OpenHandle(name, machine::OpenOrCreate); }

FileHandle FileOpenExisting(std::string_view name) { return machine::OpenHandle(name, machine::OpenReadOnly); }

int64_t FileLength(FileHandle file) {
  machine::LogRequest(Request::FileLength, static_cast<uint32_t>(file));
  const machine::OpenFile* open = machine::FileOf(file);
  struct stat status {};
  if (!open || ::fstat(open->Descriptor, &status) != 0) return -1;
  return status.st_size;
}

uint32_t FileRead(FileHandle file, int64_t offset, std::span<uint8_t> into) {
  machine::LogRequest(Request::FileRead, static_cast<uint32_t>(file), static_cast<uint32_t>(into.size()));
  const machine::OpenFile* open = machine::FileOf(file);
  size_t done = 0;
  while (open && offset >= 0 && done < into.size()) {
    const ssize_t got = ::pread(open->Descriptor, into.data() + done, into.size() - done,
                                static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got <= 0) break;  // the end of the file, or an error: the rest reads as zero
    done += static_cast<size_t>(got);
  }
  std::fill(into.begin() + static_cast<std::ptrdiff_t>(done), into.end(), uint8_t{0});
  return static_cast<uint32_t>(done);
}

bool FileWrite(FileHandle file, int64_t offset, std::span<const uint8_t> from) {
  machine::LogRequest(Request::FileWrite, static_cast<uint32_t>(file), static_cast<uint32_t>(from.size()));
  const machine::OpenFile* open = machine::FileOf(file);
  if (!open || !open->Writable || offset < 0) return false;
  size_t done = 0;
  while (done < from.size()) {
    const ssize_t put = ::pwrite(open->Descriptor, from.data() + done, from.size() - done,
                                 static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

bool FileTruncate(FileHandle file, int64_t length) {
  machine::LogRequest(Request::FileTruncate, static_cast<uint32_t>(file), static_cast<uint32_t>(length));
  const machine::OpenFile* open = machine::FileOf(file);
  if (!open || !open->Writable || length < 0) return false;
  return ::ftruncate(open->Descriptor, static_cast<off_t>(length)) == 0;
}

void FileClose(FileHandle file) {
  machine::LogRequest(Request::FileClose, static_cast<uint32_t>(file));
  machine::OpenFile* open = machine::FileOf(file);
  if (open) machine::CloseFile(*open);
}

FileHandle FileOpenReplacement(std::string_view name) {
  return machine::OpenHandle(name, machine::OpenReplacement);
}

// Logged as the close it is: where the file lands is the host's matter.
bool FileCommit(FileHandle file) {
  machine::LogRequest(Request::FileClose, static_cast<uint32_t>(file));
  machine::OpenFile* open = machine::FileOf(file);
  if (!open) return false;
  const machine::StagedFile staged = open->Staged;
  const bool closed = ::close(open->Descriptor) == 0;
  *open = {};
  if (staged.Temporary.empty()) return closed;
  if (!closed) {
    machine::Discard(staged);
    return false;
  }
  return machine::MoveIntoPlace(staged);
}

}  // namespace platform
