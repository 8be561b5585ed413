// The GIF image data: variable-length LZW codes in sub-blocks, decoded to
// palette indices and handed to a sink a piece at a time. LoadGif's sink
// draws the pieces; rv::LoadPicture's keeps them in memory. Both take the
// same codes the same way, so a stream decodes to the same pixels in both.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "imagefiles/byte_reader.h"

inline constexpr size_t LzwTableSize = 4096;

// The decoding state of one image.
struct LzwDecoder {
  std::array<uint16_t, LzwTableSize> Prefix{};  // string of c = string of Prefix(c), then Suffix(c)
  std::array<uint16_t, LzwTableSize> Suffix{};
  std::array<uint16_t, LzwTableSize + 1> Stack{};  // a string's pixels in order, at the top end
  uint16_t ClearCode = 0, EndCode = 0, FirstFree = 0;
  uint16_t CodeSize = 0, Mask = 0, NextCode = 0;
  uint16_t OldCode = 0, FirstChar = 0;
  uint32_t Bits = 0;     // read from the data and not yet taken, the next one lowest
  uint8_t BitCount = 0;  // how many of them
  std::array<uint8_t, 255> Block{};
  uint16_t BlockLength = 0;
  uint16_t BlockPosition = 1;  // 1-based
  bool DataEnded = false;      // a 0-length sub-block or the file's end came before the end code
};

// Why decoding stopped.
enum class LzwEnd {
  EndCode,      // the end code
  DataEnded,    // the data ran out first
  BadCode,      // a code beyond the table, or a chain longer than any string
  SinkDone,     // the sink wanted no more
  RootTooLarge  // a root size over 11 leaves no room for codes of at most 12 bits
};

// The next sub-block into Block; false, and DataEnded set, where the data
// ends (a sub-block of length 0 or the end of the file).
bool NextDataBlock(LzwDecoder& decoder, ByteReader& file);
// The next byte of the data; 0 once it has ended. Inline: taken for every
// byte of the image data.
inline uint8_t NextDataByte(LzwDecoder& decoder, ByteReader& file) {
  if (decoder.DataEnded) return 0;
  if (decoder.BlockPosition > decoder.BlockLength && !NextDataBlock(decoder, file)) return 0;
  return decoder.Block[decoder.BlockPosition++ - 1u];
}
// The next code of CodeSize bits; codes are packed least significant bit
// first, and a byte is read only when the bits in hand are too few. Inline,
// as the two below: taken for every code.
inline uint16_t NextCode(LzwDecoder& decoder, ByteReader& file) {
  while (decoder.BitCount < decoder.CodeSize) {
    decoder.Bits |= uint32_t{NextDataByte(decoder, file)} << decoder.BitCount;
    decoder.BitCount = static_cast<uint8_t>(decoder.BitCount + 8);
  }
  const auto code = static_cast<uint16_t>(decoder.Bits & decoder.Mask);
  decoder.Bits >>= decoder.CodeSize;
  decoder.BitCount = static_cast<uint8_t>(decoder.BitCount - decoder.CodeSize);
  return code;
}
// Code sizes back to the root's, the table emptied.
void ResetCodeWidth(LzwDecoder& decoder, uint8_t rootSize);
// The entry OldCode + FirstChar, and a code size wider once it is full.
inline void AddTableEntry(LzwDecoder& decoder) {
  constexpr uint16_t MaxCodeSize = 12;
  if (decoder.NextCode >= LzwTableSize) return;  // full: codes stay 12 bits until a clear code
  decoder.Prefix[decoder.NextCode] = decoder.OldCode;
  decoder.Suffix[decoder.NextCode] = decoder.FirstChar;
  ++decoder.NextCode;
  if (decoder.NextCode > decoder.Mask && decoder.CodeSize < MaxCodeSize) {
    ++decoder.CodeSize;
    decoder.Mask = static_cast<uint16_t>(decoder.Mask * 2 + 1);
  }
}

// The pixels of `code`, first to last, written to the top of Stack; the
// span is empty when the chain would not fit it (a table that loops or
// runs on through stale entries).
std::span<const uint16_t> StringOf(LzwDecoder& decoder, uint16_t code);

// A clear code right after a clear code: LoadGif draws it as a pixel, as
// every first code after a clear; everyday encoders mean a second reset.
enum class RepeatedClear { Pixel, Reset };

// Decodes from the file's running position until the end code, a bad code,
// the end of the data or the sink's Done(). The sink takes
// `void Put(std::span<const uint16_t>)` and answers `bool Done()`. The
// first code after a clear code is handed over as it is, without a range
// test: a sink that must not see codes above the table's roots tests them.
template <typename Sink>
LzwEnd DecodeLzw(LzwDecoder& decoder, ByteReader& file, uint8_t rootSize, Sink& sink,
                 RepeatedClear repeated = RepeatedClear::Pixel) {
  constexpr uint8_t MaxRootSize = 11;
  if (rootSize > MaxRootSize) return LzwEnd::RootTooLarge;
  decoder.ClearCode = static_cast<uint16_t>(1u << rootSize);
  decoder.EndCode = static_cast<uint16_t>(decoder.ClearCode + 1);
  decoder.FirstFree = static_cast<uint16_t>(decoder.ClearCode + 2);
  ResetCodeWidth(decoder, rootSize);
  for (;;) {
    uint16_t code = NextCode(decoder, file);
    if (decoder.DataEnded) return LzwEnd::DataEnded;
    if (code == decoder.EndCode) return LzwEnd::EndCode;
    if (code == decoder.ClearCode) {
      ResetCodeWidth(decoder, rootSize);
      code = NextCode(decoder, file);
      // Ends: once the data has ended, codes read as 0, never a clear code.
      while (repeated == RepeatedClear::Reset && code == decoder.ClearCode) code = NextCode(decoder, file);
      if (decoder.DataEnded) return LzwEnd::DataEnded;
      decoder.OldCode = code;
      decoder.FirstChar = code;
      sink.Put(std::span<const uint16_t>(&code, 1));
    } else {
      if (code > decoder.NextCode) return LzwEnd::BadCode;
      const std::span<const uint16_t> string = StringOf(decoder, code);
      if (string.empty()) return LzwEnd::BadCode;
      sink.Put(string);
      AddTableEntry(decoder);
      decoder.OldCode = code;
    }
    if (code == decoder.EndCode) return LzwEnd::EndCode;
    if (sink.Done()) return LzwEnd::SinkDone;
  }
}
