// Pictures in memory: a BMP, GIF, PCX, PNG or JPEG file read for the
// current pixel format without drawing anything, and drawn whole or in
// parts, with or without a colour key, inside the layer's clip rectangle;
// the pixels the file marks see-through are left out.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "retrovga/decoders.h"

namespace rv {

struct Rect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

struct Picture {
  int Width = 0;
  int Height = 0;
  int BytesPerPixel = 0;       // of the pixel format it was made for
  std::vector<uint8_t> Pixels;  // a sprite buffer: width - 1, height - 1, then the stored pixels
  bool HasPalette = false;     // an indexed file: Palette holds its colours
  std::array<uint8_t, 768> Palette{};  // 8-bit red, green, blue per entry
  std::vector<uint8_t> Transparent;    // one a pixel, 1 where it is left out when drawn; empty: none is
  std::string Kind;            // what the file was, in words ("8-bit RLE8 BMP")
  std::string Error;           // why it could not be loaded; empty when it was

  explicit operator bool() const { return Error.empty() && Width > 0; }
};

// Reads the file into a picture for the current pixel format. In 8-bit
// modes an indexed file keeps its indices (UsePalette sets its colours) and
// a true-colour file takes the nearest entries of the current DAC. Other
// modes get each pixel's colour. The picture's Error says what went wrong:
// the file cannot be read, its format is not one of the five, it is
// damaged, cut short or too large; nothing ends the program.
Picture LoadPicture(const std::string& path);
// The same for an image already decoded.
Picture MakePicture(const DecodedImage& image);

// Sets DAC entries 0..255 to the picture's palette (6 bits a component).
void UsePalette(const Picture& picture);

// The stored pixel at (x, y) of the picture, as a colour key (-1 outside).
int32_t KeyOf(const Picture& picture, int x, int y);

// Draws the picture with its top-left pixel at (x, y); the keyed forms
// leave pixels equal to `key` (a stored pixel: KeyOf, KeyFor) unchanged.
// A picture made for another pixel format, or one that failed, draws
// nothing.
void DrawPicture(const Picture& picture, int x, int y);
void DrawPicture(const Picture& picture, int x, int y, int32_t key);
// The part `source` of the picture (clipped to it) with its top-left at (x, y).
void DrawPicturePart(const Picture& picture, int x, int y, Rect source);
void DrawPicturePart(const Picture& picture, int x, int y, Rect source, int32_t key);

// The clip rectangle of the layer's drawing calls, in pixels of the drawing
// target; the target's own edges clip as always. An empty rectangle lets
// nothing through.
void SetClip(Rect clip);
void ClearClip();
std::optional<Rect> Clip();

}  // namespace rv
