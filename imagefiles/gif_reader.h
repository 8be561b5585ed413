// The GIF87a reader: the first image of the file, placed where its image
// descriptor puts it, drawn pixel by pixel in palette indices.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "imagefiles/byte_reader.h"
#include "imagefiles/decoded_pixels.h"
#include "imagefiles/lzw.h"

// Where the next pixel goes, and the interlace passes.
struct GifOutput {
  int32_t X = 0, Y = 0;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int16_t MaxX = 0, MaxY = 0;
  bool Interlaced = false;
  int16_t Pass = 0;
  int16_t Step = 8;
  bool RowsDone = false;
  std::vector<uint16_t> Row;  // the current row's pixels from Left up to X
  DecodedPixels Pixels;       // drawn pixels not yet stored
};

// Draws the first image. Nothing is drawn at or right of column maxX, and
// decoding ends once the output reaches row maxY. A name not ending in
// ".GIF" (any case) gets ".GIF"; the caller's variable keeps it.
void LoadGif(std::string& fileName, int16_t maxX, int16_t maxY);
// The same on an open file, which the caller closes.
void DrawGif(ByteReader& file, int16_t maxX, int16_t maxY);

// The steps of the decoder, for tests on hand-made data.
void NextGifRow(GifOutput& output);
// Decodes the image data into the output rows (DecodeLzw) and stores them.
void DecodeGifImage(LzwDecoder& decoder, GifOutput& output, ByteReader& file, uint8_t rootSize);
