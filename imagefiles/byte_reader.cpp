#include "imagefiles/byte_reader.h"

#include <algorithm>

#include "imagefiles/stop.h"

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
  return reader;
}

ByteReader OpenImageFile(const std::string& name) {
  const platform::FileHandle file = platform::FileOpen(name);
  if (file == platform::NoFile) EndForFileError("Cannot open " + name);
  return FileReader(file);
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

}  // namespace

uint32_t ReadAt(ByteReader& reader, int64_t offset, std::span<uint8_t> into) {
  const uint32_t got = reader.File != platform::NoFile ? platform::FileRead(reader.File, offset, into)
                                                       : ReadFromMemory(reader, offset, into);
  if (got < into.size()) reader.Truncated = true;
  reader.Position = offset + static_cast<int64_t>(into.size());
  return got;
}

uint32_t ReadNext(ByteReader& reader, std::span<uint8_t> into) { return ReadAt(reader, reader.Position, into); }

uint8_t NextByte(ByteReader& reader) {
  uint8_t byte = 0;
  ReadNext(reader, {&byte, 1});
  return byte;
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
