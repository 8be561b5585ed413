// LibraryState: what the library layer keeps for itself.
#pragma once
#include <cstdint>

struct LibraryState {
  int16_t GraphicsWidth = 0;
  int16_t GraphicsHeight = 0;
  int16_t PixelFormatCode = 0;     // 0 8-bit, 1 15-bit, 2 16-bit, 3 32-bit
};

extern LibraryState Library;
void ResetLibraryState();  // every field back to its initial value
