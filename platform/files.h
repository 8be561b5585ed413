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

}  // namespace platform
