#include "imagefiles/lzw.h"

namespace {

constexpr uint16_t MaxCodeSize = 12;

}  // namespace

bool NextDataBlock(LzwDecoder& decoder, ByteReader& file) {
  const uint8_t length = NextByte(file);
  const uint32_t got = length == 0 ? 0 : ReadNext(file, std::span(decoder.Block).first(length));
  // A sub-block cut by the file's end gives only the bytes it holds.
  decoder.BlockLength = static_cast<uint16_t>(got);
  decoder.BlockPosition = 1;
  if (got == 0) decoder.DataEnded = true;
  return got != 0;
}

uint16_t NextCode(LzwDecoder& decoder, ByteReader& file) {
  if (decoder.BitsLeft == 0) {
    decoder.CurrentByte = NextDataByte(decoder, file);
    decoder.BitsLeft = 8;
  }
  // Codes are packed least significant bit first.
  uint32_t value = decoder.CurrentByte >> (8 - decoder.BitsLeft);
  while (decoder.BitsLeft < decoder.CodeSize) {
    decoder.CurrentByte = NextDataByte(decoder, file);
    value |= uint32_t{decoder.CurrentByte} << decoder.BitsLeft;
    decoder.BitsLeft = static_cast<uint8_t>(decoder.BitsLeft + 8);
  }
  decoder.BitsLeft = static_cast<uint8_t>(decoder.BitsLeft - decoder.CodeSize);
  return static_cast<uint16_t>(value & decoder.Mask);
}

void ResetCodeWidth(LzwDecoder& decoder, uint8_t rootSize) {
  decoder.NextCode = decoder.FirstFree;
  decoder.CodeSize = static_cast<uint16_t>(rootSize + 1);
  decoder.Mask = static_cast<uint16_t>((1u << decoder.CodeSize) - 1);
}

void AddTableEntry(LzwDecoder& decoder) {
  if (decoder.NextCode >= LzwTableSize) return;  // full: codes stay 12 bits until a clear code
  decoder.Prefix[decoder.NextCode] = decoder.OldCode;
  decoder.Suffix[decoder.NextCode] = decoder.FirstChar;
  ++decoder.NextCode;
  if (decoder.NextCode > decoder.Mask && decoder.CodeSize < MaxCodeSize) {
    ++decoder.CodeSize;
    decoder.Mask = static_cast<uint16_t>(decoder.Mask * 2 + 1);
  }
}

std::span<const uint16_t> StringOf(LzwDecoder& decoder, uint16_t code) {
  // Filled from the top down, so that the string reads forwards from
  // `start`; slot 0 is left for the first pixel of the longest chain.
  size_t start = decoder.Stack.size();
  uint16_t cur = code;
  if (code == decoder.NextCode) {
    cur = decoder.OldCode;
    decoder.Stack[--start] = decoder.FirstChar;
  }
  while (cur >= decoder.FirstFree) {
    if (start == 1) return {};
    decoder.Stack[--start] = decoder.Suffix[cur];
    cur = decoder.Prefix[cur];
  }
  decoder.FirstChar = cur;
  decoder.Stack[--start] = cur;
  return std::span<const uint16_t>(decoder.Stack).subspan(start);
}
