// The PCX reader: 8-bit run-length coded pictures, drawn in palette
// indices with the file's closing 256-colour palette in the DAC.
#pragma once
#include <cstdint>
#include <string>

#include "imagefiles/byte_reader.h"

// Draws the file with its top-left pixel at (x, y). A name without a "."
// gets ".PCX"; the caller's variable keeps the completed name.
void LoadPcx(std::string& fileName, int16_t x, int16_t y);
// The same on an open file, which the caller closes.
void DrawPcx(ByteReader& file, int16_t x, int16_t y);

// A palette component as the DAC takes it: floor(c / 4.05), 4.05 in single
// precision (so 255 gives 62 and 81 gives 19).
uint8_t PcxDacComponent(uint8_t component);
