// Choosing a display mode by resolution and colour depth, and going back to
// the text screen.
#pragma once
#include <cstdint>

// Finds the VESA mode of width x height in `depth` bits (8, 15, 16 or 32;
// anything else becomes 8 in the caller's variable) and sets it. Ends the
// program when no VESA BIOS or no such mode exists.
void SetGraphicsMode(int16_t width, int16_t height, int16_t& depth);
void SetMode320x200(int16_t& depth);
void SetMode320x240(int16_t& depth);
void SetMode320x400(int16_t& depth);
void SetMode512x384(int16_t& depth);
void SetMode640x350(int16_t& depth);
void SetMode640x400(int16_t& depth);
void SetMode640x480(int16_t& depth);
void SetMode800x600(int16_t& depth);
void SetMode1024x768(int16_t& depth);
void SetMode1152x864(int16_t& depth);
void SetMode1280x960(int16_t& depth);
void SetMode1280x1024(int16_t& depth);
void SetMode1400x1050(int16_t& depth);
void SetMode1600x1200(int16_t& depth);
// 0 8-bit, 1 15-bit, 2 16-bit, 3 32-bit.
void SelectColourDepth(int16_t code);
void RestoreTextMode();
void RemoveMouseHandler();
