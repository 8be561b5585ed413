// The VGA colour table as the image files reach it: one entry at a time,
// 6 bits per component, through the DAC ports.
#pragma once
#include <cstdint>

struct DacColour {
  uint8_t Red = 0, Green = 0, Blue = 0;
};

// Index to 3C8h, then red, green and blue to 3C9h.
void SetDacEntry(uint8_t index, DacColour colour);
// Index to 3C7h, then three reads of 3C9h.
DacColour GetDacEntry(uint8_t index);
