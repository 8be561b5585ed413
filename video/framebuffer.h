// The pixel formats, single pixels and the EMS drawing target. Addresses,
// banks and runs of pixels are the pixel engine's (video/pixel_engine.h).
#pragma once
#include <cstdint>

#include "video/pixel_engine.h"
#include "video/screen_state.h"

// Colour value <-> stored pixel for the current BitsPerPixel.
uint32_t PackColour(int32_t colour);
int32_t UnpackPixel(uint32_t stored);
// The stored pixel repeated to 32 bits (byte x4, word x2, or the value).
uint32_t FillValue(int32_t colour);
// One pixel of the current target; outside it nothing is stored.
void PutPixel(int16_t x, int16_t y, int32_t colour);
int32_t GetPixel(int16_t x, int16_t y);
// Later drawing goes to the width x height surface in that EMS allocation.
void SetEmsTarget(int16_t handle, int16_t width, int16_t height);
