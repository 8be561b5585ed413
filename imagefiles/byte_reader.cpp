#include "imagefiles/byte_reader.h"

#include <algorithm>
#include <cstring>


namespace {

// Large enough that a 640x480 picture is a few dozen requests, small enough
// for a real-mode buffer.
constexpr size_t ReadAheadBytes = 0x8000;

}  // namespace

ByteReader FileReader(platform::FileHandle file) {
  ByteReader reader;
  reader.File = file;
  reader.Length = std::max<int64_t>(platform::FileLength(file), 0);
  return reader;
}

ByteReader MemoryReader(std::span<const uint8_t> bytes) {
  ByteReader reader;
  reader.Memory = bytes;
  reader.Length = static_cast<int64_t>(bytes.size());
  reader.HeldBytes = reader.Length;
  reader.HeldToEnd = true;
  return reader;
}

void CloseReader(ByteReader& reader) {
  if (reader.File != platform::NoFile) platform::FileClose(reader.File);
  reader.File = platform::NoFile;
}

namespace {

uint32_t ReadFromMemory(const ByteReader& reader, int64_t offset, std::span<uint8_t> into) {
  std::ranges::fill(into, uint8_t{0});
  if (offset < 0 || offset >= reader.Length) return 0;
  const auto start = static_cast<size_t>(offset);
  const size_t count = std::min(into.size(), reader.Memory.size() - start);
  std::copy_n(reader.Memory.begin() + static_cast<std::ptrdiff_t>(start), count, into.begin());
  return static_cast<uint32_t>(count);
}

// Whether the held bytes answer a read of `count` bytes at `offset`: inside
// them, or running past them where the source ends anyway.
bool HeldCovers(const ByteReader& reader, int64_t offset, size_t count) {
  if (offset < reader.HeldStart) return false;
  return reader.HeldToEnd || offset + static_cast<int64_t>(count) <= reader.HeldStart + reader.HeldBytes;
}

// A block of the file from the running position; a block that comes back
// short is where the file ends. Memory readers already hold everything.
void ReadAhead(ByteReader& reader) {
  if (reader.File == platform::NoFile || reader.Position < 0) return;
  reader.Block.resize(ReadAheadBytes);
  reader.HeldStart = reader.Position;
  reader.HeldBytes = platform::FileRead(reader.File, reader.Position, reader.Block);
  reader.HeldToEnd = reader.HeldBytes < static_cast<int64_t>(reader.Block.size());
}

uint32_t CopyHeld(ByteReader& reader, std::span<uint8_t> into) {
  const int64_t at = reader.Position - reader.HeldStart;
  const auto count = static_cast<size_t>(std::clamp<int64_t>(reader.HeldBytes - at, 0, std::ssize(into)));
  const uint8_t* held = reader.File != platform::NoFile ? reader.Block.data() : reader.Memory.data();
  if (count > 0) std::memcpy(into.data(), held + at, count);
  std::fill(into.begin() + static_cast<std::ptrdiff_t>(count), into.end(), uint8_t{0});
  if (count < into.size()) reader.Truncated = true;
  reader.Position += std::ssize(into);
  return static_cast<uint32_t>(count);
}

}  // namespace

uint32_t ReadAt(ByteReader& reader, int64_t offset, std::span<uint8_t> into) {
  const uint32_t got = reader.File != platform::NoFile ? platform::FileRead(reader.File, offset, into)
                                                       : ReadFromMemory(reader, offset, into);
  if (got < into.size()) reader.Truncated = true;
  reader.Position = offset + static_cast<int64_t>(into.size());
  return got;
}

uint32_t ReadNext(ByteReader& reader, std::span<uint8_t> into) {
  if (!HeldCovers(reader, reader.Position, into.size()) && into.size() <= ReadAheadBytes) ReadAhead(reader);
  // Reads larger than a block, and before the start, go to the source as they are.
  if (!HeldCovers(reader, reader.Position, into.size())) return ReadAt(reader, reader.Position, into);
  return CopyHeld(reader, into);
}

uint16_t NextWord(ByteReader& reader) {
  uint8_t bytes[2] = {};
  ReadNext(reader, bytes);
  return WordAt(bytes, 0);
}

void SkipBytes(ByteReader& reader, int64_t count) {
  reader.Position += count;
  if (reader.Position > reader.Length) reader.Truncated = true;
}
