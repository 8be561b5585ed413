/*
 * Converts a bitmap header between its 54 file bytes and a BmpHeader, one field at a time at fixed
 * offsets, so the struct's padding never reaches the file. Parsing and layout repeat the same
 * offsets and must change together. Neither checks a value: signature, compression and depth are
 * left to the caller.
 */
#include "imagefiles/bmp_header.h"

#include "imagefiles/byte_reader.h"

BmpHeader ParseBmpHeader(const std::array<uint8_t, BmpHeaderBytes>& bytes) {
  BmpHeader header;
  header.Signature = WordAt(bytes, 0);
  header.FileSize = DwordAt(bytes, 2);
  header.Reserved1 = WordAt(bytes, 6);
  header.Reserved2 = WordAt(bytes, 8);
  header.PixelDataOffset = DwordAt(bytes, 10);
  header.InfoHeaderSize = DwordAt(bytes, 14);
  // Signed fields are read as unsigned and keep their bits: 0xFFFFFFFF becomes -1.
  header.Width = static_cast<int32_t>(DwordAt(bytes, 18));
  header.Height = static_cast<int32_t>(DwordAt(bytes, 22));
  header.Planes = WordAt(bytes, 26);
  header.BitsPerPixel = WordAt(bytes, 28);
  header.Compression = DwordAt(bytes, 30);
  header.ImageSize = DwordAt(bytes, 34);
  header.HorizontalResolution = static_cast<int32_t>(DwordAt(bytes, 38));
  header.VerticalResolution = static_cast<int32_t>(DwordAt(bytes, 42));
  header.ColoursUsed = DwordAt(bytes, 46);
  header.ImportantColours = DwordAt(bytes, 50);
  return header;
}

namespace {

// Low byte first: 0x4D42 at offset 0 stores 0x42, then 0x4D. The offset is not checked and must
// leave room for two bytes.
void PutWord(std::array<uint8_t, BmpHeaderBytes>& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutDword(std::array<uint8_t, BmpHeaderBytes>& bytes, size_t offset, uint32_t value) {
  PutWord(bytes, offset, static_cast<uint16_t>(value & 0xFFFF));
  PutWord(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace

// The fields adjoin without gaps, the last filling bytes 50 to 53, so every byte gets written.
std::array<uint8_t, BmpHeaderBytes> BmpHeaderLayout(const BmpHeader& header) {
  std::array<uint8_t, BmpHeaderBytes> bytes{};
  PutWord(bytes, 0, header.Signature);
  PutDword(bytes, 2, header.FileSize);
  PutWord(bytes, 6, header.Reserved1);
  PutWord(bytes, 8, header.Reserved2);
  PutDword(bytes, 10, header.PixelDataOffset);
  PutDword(bytes, 14, header.InfoHeaderSize);
  PutDword(bytes, 18, static_cast<uint32_t>(header.Width));
  PutDword(bytes, 22, static_cast<uint32_t>(header.Height));
  PutWord(bytes, 26, header.Planes);
  PutWord(bytes, 28, header.BitsPerPixel);
  PutDword(bytes, 30, header.Compression);
  PutDword(bytes, 34, header.ImageSize);
  PutDword(bytes, 38, static_cast<uint32_t>(header.HorizontalResolution));
  PutDword(bytes, 42, static_cast<uint32_t>(header.VerticalResolution));
  PutDword(bytes, 46, header.ColoursUsed);
  PutDword(bytes, 50, header.ImportantColours);
  return bytes;
}
