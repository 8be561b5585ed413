// Files. Opening a name that names no file creates an empty one; a read
// beyond the end of a file yields zero bytes without an error.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

using FileHandle = int32_t;
inline constexpr FileHandle NoFile = -1;

FileHandle FileOpen(std::string_view name);   // NoFile when it cannot be opened or created
// For reading only, and never created: NoFile when there is no such file.
FileHandle FileOpenExisting(std::string_view name);
int64_t FileLength(FileHandle file);
// Bytes read; the rest of `into` is filled with 0.
uint32_t FileRead(FileHandle file, int64_t offset, std::span<uint8_t> into);
bool FileWrite(FileHandle file, int64_t offset, std::span<const uint8_t> from);
bool FileTruncate(FileHandle file, int64_t length);
void FileClose(FileHandle file);

// For a file written whole: an empty file that takes the place of `name`
// only at FileCommit, so that a write that fails on the way leaves `name`
// as it was (FileClose instead removes it). Where `name` is no plain file
// (a device) it is opened as FileOpen opens it, and FileCommit closes it.
FileHandle FileOpenReplacement(std::string_view name);
// Closes the file and puts it in its place; false when that fails (and the
// replacement is gone).
bool FileCommit(FileHandle file);

}  // namespace platform
