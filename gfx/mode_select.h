// Choosing a display mode by resolution and colour depth, and going back to
// the text screen.
#pragma once
#include <cstdint>

// RestoreTextMode and RemoveMouseHandler, which programs call beside the
// mode selection.
#include "offscreen/program_end.h"

// Sets the first VESA mode (100h..400h) of width x height in `depth` bits
// (8, 15, 16 or 32; any other depth becomes 8 in the caller's variable), or
// mode 13h for 320x200 at 8 bits when no VESA mode has it; then the 8x16 ROM
// font. Ends the program when there is no VESA BIOS or no such mode.
void SetGraphicsMode(int16_t width, int16_t height, int16_t& depth);

// The fixed resolutions; the three small 320-wide ones select the 8x8 font.
void SetMode320x200(int16_t& depth);
void SetMode320x240(int16_t& depth);
void SetMode320x400(int16_t& depth);
void SetMode320x480(int16_t& depth);
void SetMode400x300(int16_t& depth);
void SetMode512x384(int16_t& depth);
void SetMode640x350(int16_t& depth);
void SetMode640x400(int16_t& depth);
void SetMode640x480(int16_t& depth);
void SetMode800x600(int16_t& depth);
void SetMode1024x768(int16_t& depth);
void SetMode1152x864(int16_t& depth);
void SetMode1280x1024(int16_t& depth);
void SetMode1600x1200(int16_t& depth);

// Pixel format for a depth in bits: 15 -> 1, 16 -> 2, 32 -> 3, else 0; kept
// in Library.PixelFormatCode and given to the video core.
void SelectColourDepth(int16_t depth);

// The end of the program when no VESA BIOS answers: text screen, message,
// key wait, status 1.
[[noreturn]] void EndForMissingVesa();
