// Files (stub).
#include "platform/files.h"
#include "machine/devices.h"
namespace machine {
void ResetFiles() {}
}  // namespace machine
namespace platform {
FileHandle FileOpen(std::string_view) { return NoFile; }
int64_t FileLength(FileHandle) { return 0; }
uint32_t FileRead(FileHandle, int64_t, std::span<uint8_t> into) { for (auto& b : into) b = 0; return 0; }
bool FileWrite(FileHandle, int64_t, std::span<const uint8_t>) { return false; }
bool FileTruncate(FileHandle, int64_t) { return false; }
void FileClose(FileHandle) {}
}  // namespace platform
