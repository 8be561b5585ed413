// The BMP reader: uncompressed 4-, 8- and 24-bit Windows bitmaps drawn on
// the current target, adapted to the display's pixel format.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "imagefiles/byte_reader.h"

// Palette entries converted for a 15-, 16- or 32-bit display.
using BmpPalette = std::array<uint32_t, 256>;

// Draws the file with its top-left pixel at (x, y). A name without a "."
// loses its trailing spaces and gets ".bmp"; the caller's variable keeps
// the completed name. An empty name does nothing.
void LoadBmp(std::string& fileName, int16_t x, int16_t y);
// The same on an open file, which the caller closes (unless a reader
// message has ended the program).
void DrawBmp(ByteReader& file, int16_t x, int16_t y);
