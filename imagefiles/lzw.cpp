#include "imagefiles/lzw.h"

bool NextDataBlock(LzwDecoder& decoder, ByteReader& file) {
  const uint8_t length = NextByte(file);
  const uint32_t got = length == 0 ? 0 : ReadNext(file, std::span(decoder.Block).first(length));
  // A sub-block cut by the file's end gives only the bytes it holds.
  decoder.BlockLength = static_cast<uint16_t>(got);
  decoder.BlockPosition = 1;
  if (got == 0) decoder.DataEnded = true;
  return got != 0;
}

void ResetCodeWidth(LzwDecoder& decoder, uint8_t rootSize) {
  decoder.NextCode = decoder.FirstFree;
  decoder.CodeSize = static_cast<uint16_t>(rootSize + 1);
  decoder.Mask = static_cast<uint16_t>((1u << decoder.CodeSize) - 1);
}

std::span<const uint16_t> StringOf(LzwDecoder& decoder, uint16_t code) {
  // Filled from the top down, so that the string reads forwards from
  // `start`; slot 0 is left for the first pixel of the longest chain.
  uint16_t* const stack = decoder.Stack.data();
  size_t start = decoder.Stack.size();
  uint16_t cur = code;
  if (code == decoder.NextCode) {
    cur = decoder.OldCode;
    stack[--start] = decoder.FirstChar;
  }
  // A local: the stack's stores could otherwise change it for the compiler.
  const uint16_t firstFree = decoder.FirstFree;
  while (cur >= firstFree) {
    if (start == 1) return {};
    stack[--start] = decoder.Suffix[cur];
    cur = decoder.Prefix[cur];
  }
  decoder.FirstChar = cur;
  stack[--start] = cur;
  return std::span<const uint16_t>(decoder.Stack).subspan(start);
}
