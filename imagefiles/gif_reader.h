// The GIF87a reader: the first image of the file, placed where its image
// descriptor puts it, drawn pixel by pixel in palette indices.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "imagefiles/byte_reader.h"
#include "imagefiles/decoded_pixels.h"

inline constexpr size_t LzwTableSize = 4096;

// The decoding state of one call.
struct LzwDecoder {
  std::array<uint16_t, LzwTableSize> Prefix{};  // string of c = string of Prefix(c), then Suffix(c)
  std::array<uint16_t, LzwTableSize> Suffix{};
  std::array<uint16_t, LzwTableSize + 1> Stack{};  // a string's pixels in order, at the top end
  uint16_t ClearCode = 0, EndCode = 0, FirstFree = 0;
  uint16_t CodeSize = 0, Mask = 0, NextCode = 0;
  uint16_t OldCode = 0, FirstChar = 0;
  uint8_t CurrentByte = 0;
  uint8_t BitsLeft = 0;  // unread bits of CurrentByte, from the top
  std::array<uint8_t, 255> Block{};
  uint16_t BlockLength = 0;
  uint16_t BlockPosition = 1;  // 1-based
  bool DataEnded = false;      // a 0-length sub-block or the file's end came before the end code
};

// Where the next pixel goes, and the interlace passes.
struct GifOutput {
  int32_t X = 0, Y = 0;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int16_t MaxX = 0, MaxY = 0;
  bool Interlaced = false;
  int16_t Pass = 0;
  int16_t Step = 8;
  bool RowsDone = false;
  DecodedPixels Pixels;  // drawn pixels not yet stored
};

// Draws the first image. Nothing is drawn at or right of column maxX, and
// decoding ends once the output reaches row maxY. A name not ending in
// ".GIF" (any case) gets ".GIF"; the caller's variable keeps it.
void LoadGif(std::string& fileName, int16_t maxX, int16_t maxY);
// The same on an open file, which the caller closes.
void DrawGif(ByteReader& file, int16_t maxX, int16_t maxY);

// The steps of the decoder, for tests on hand-made data.
//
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
// The next code of CodeSize bits.
uint16_t NextCode(LzwDecoder& decoder, ByteReader& file);
void NextGifRow(GifOutput& output);
// Sets up the decoder for a root size m (up to 11; a larger one decodes
// nothing) and decodes until the end
// code, a code beyond the table, the last row or the end of the data.
void DecodeGifImage(LzwDecoder& decoder, GifOutput& output, ByteReader& file, uint8_t rootSize);
