// Spans, boxes, lines and circles in the current drawing target.
//
// Filled shapes are built from spans, which store the mode's fill value
// (FillValue); outlines pack the colour once (PackPointColour) and store
// BytesPerPixel bytes of it per point. The two differ only when the pixel
// size does not match the mode's depth. Nothing here touches the software
// cursor: hide it first when drawing under it.
#pragma once
#include <cstdint>

// The colour as outlines and text store it: packed for 15 and 16 bits,
// otherwise the value itself, of which PlotPoint keeps BytesPerPixel bytes.
uint32_t PackPointColour(int32_t colour);
// Stores BytesPerPixel bytes of an already packed colour at (x, y) of the
// current target, or nothing when (x, y) is outside it (unsigned compare,
// so negative coordinates are outside) or outside the clip rectangle. The
// per-point step of outlines and text.
void PlotPoint(int16_t x, int16_t y, uint32_t packed);

// Span of row y from xa to xb, both included, in either order; clipped.
void DrawHLine(int16_t y, int16_t xa, int16_t xb, int32_t colour);
// Fills the whole current page or surface (inside the clip rectangle).
void ClearScreen(int32_t colour);
// Filled and outlined rectangles, corners in any order, both included.
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour);
void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour);
// Bresenham line from (x1, y1) to (x2, y2); `style` is a 16-bit dash pattern
// rotated once per point, bit 15 first (FFFFh solid, AAAAh every other).
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t colour, uint16_t style);
// Circle outline and disc of `radius` around (x, y); a negative radius draws
// nothing.
void DrawCircle(int16_t x, int16_t y, int16_t radius, int32_t colour);
void FillCircle(int16_t x, int16_t y, int16_t radius, int32_t colour);
