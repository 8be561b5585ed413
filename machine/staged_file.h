// Output files written under a temporary name beside their target and moved
// over it only once complete, so that a failed write (a full disk, a
// signal) leaves the target as it was instead of half written.
#pragma once
#include <string>

namespace machine {

struct StagedFile {
  int Descriptor = -1;    // open for reading and writing, empty
  std::string Temporary;  // its name now, beside Target
  std::string Target;     // the name it takes at MoveIntoPlace
};

// A new, empty file beside `path` (a link is followed: the file lands where
// it pointed) with the permissions a file created at `path` would get, or
// those of the file there. Descriptor -1 when `path` is not a plain file
// name to create or replace (a device, a folder, a missing folder, a file
// that cannot be written): the caller opens `path` itself then, as before.
StagedFile StageBeside(const std::string& path);

// Renames the staged file (its descriptor already closed) to its target;
// false, with the staged file removed, when that fails.
bool MoveIntoPlace(const StagedFile& file);
// Removes the staged file (its descriptor already closed).
void Discard(const StagedFile& file);

}  // namespace machine
