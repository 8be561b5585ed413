// One reader for the image decoders, over a platform file or over bytes in
// memory, so that a decoder can be tried on a hand-made fixture.
//
// Policy: bytes past the end read as zero, as the platform's files give
// them; the first such read sets the sticky `Truncated` flag, which the
// decoders consult wherever running on through zeros could loop or draw
// what the file never held.
//
// Reads at the running position (ReadNext, NextByte, NextWord) are served
// from a block of the file read ahead, so that a decoder taking a byte at a
// time makes one file request per block, not per byte. Reads at an offset
// (ReadAt) always go to the source: they are the readers' own block reads.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/files.h"

struct ByteReader {
  platform::FileHandle File = platform::NoFile;  // NoFile: reads from Memory
  std::span<const uint8_t> Memory;
  int64_t Length = 0;
  int64_t Position = 0;    // where ReadNext and NextByte read
  bool Truncated = false;  // a read went past the end
  // The source's bytes from HeldStart on: the read-ahead block of a file
  // (HeldBytes of it are the file's), or the whole of Memory. HeldToEnd:
  // the source ends where they end, so any byte further on reads as zero.
  std::vector<uint8_t> Block;
  int64_t HeldStart = 0;
  int64_t HeldBytes = 0;
  bool HeldToEnd = false;
};

// A reader over an open file, or over bytes in memory.
ByteReader FileReader(platform::FileHandle file);
ByteReader MemoryReader(std::span<const uint8_t> bytes);
void CloseReader(ByteReader& reader);

// Fills `into` from `offset` on, zeros past the end; leaves Position after
// it. Returns the number of bytes the source really held.
uint32_t ReadAt(ByteReader& reader, int64_t offset, std::span<uint8_t> into);
uint32_t ReadNext(ByteReader& reader, std::span<uint8_t> into);
uint16_t NextWord(ByteReader& reader);  // little-endian
void SkipBytes(ByteReader& reader, int64_t count);

// Inline: the PCX and GIF readers take most of their input a byte at a time.
inline uint8_t NextByte(ByteReader& reader) {
  const int64_t at = reader.Position - reader.HeldStart;
  if (at >= 0 && at < reader.HeldBytes) {
    ++reader.Position;
    return reader.File != platform::NoFile ? reader.Block[static_cast<size_t>(at)]
                                           : reader.Memory[static_cast<size_t>(at)];
  }
  uint8_t byte = 0;
  ReadNext(reader, {&byte, 1});
  return byte;
}

// Little-endian fields of a header already read.
inline uint16_t WordAt(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}
inline uint32_t DwordAt(std::span<const uint8_t> bytes, size_t offset) {
  return WordAt(bytes, offset) | static_cast<uint32_t>(WordAt(bytes, offset + 2)) << 16;
}
