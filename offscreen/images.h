// Pictures kept outside conventional memory: EmsImages in an EMS
// allocation (also usable as virtual screens to draw into) and XmsImages in
// an XMS block, with the four row-transfer engines between them and the
// drawing target.
//
// Image layout: MaxX + 1 pixels per row, rows one after another from byte 0
// with no gap, pixels of the current BytesPerPixel. The caller allocates at
// least (MaxX + 1) x (MaxY + 1) x BytesPerPixel bytes; the sizes are kept in
// the table block under the image's handle.
//
// Nothing outside an allocation or a buffer is touched: a page or a move the
// driver refuses leaves its row untransferred. Handle 0 names no image.
#pragma once
#include <cstdint>
#include <span>

#include "platform/realmode.h"

// Conventional memory where the XMS engines stage a row: its real-mode
// address for the driver's moves and its bytes for the pixel work.
struct ScratchBuffer {
  platform::FarAddress Address{};
  std::span<uint8_t> Bytes;
};

// Records an EmsImage of width x height as virtual screen n.
void DefineVirtualScreen(uint16_t handle, int16_t width, int16_t height, int16_t n);
// Makes virtual screen n the drawing target; SetDrawPage returns to the screen.
void DrawToVirtualScreen(int16_t n);

// Captures the area whose top-left corner is (x1, y1) and whose size is the
// distance to (x2, y2): a second corner left of or above the first still
// extends the area right and down from (x1, y1).
void CaptureEmsImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t handle);
// Captures into the image at (ix, iy); the image's size becomes the far
// corner of that area, whatever it was (earlier rows are not moved).
void CaptureEmsImageAt(int16_t ix, int16_t iy, uint16_t handle, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Draws the whole image with its top-left pixel at (x, y).
void PutEmsImage(int16_t x, int16_t y, uint16_t handle);
// The rectangle (x1, y1)-(x2, y2) of the image, corners in any order.
void PutEmsImagePart(int16_t x, int16_t y, uint16_t handle, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// The same for an XmsImage: capture of the rectangle, drawing of all of it.
void CaptureXmsImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t handle);
void PutXmsImage(int16_t x, int16_t y, uint16_t handle);

// The engines. The EMS ones map the image's 16 KB pages one at a time into
// physical page 0 and move each row in as many pieces as the pages it spans.
void EmsImageToScreen(int16_t tx, int16_t ty, uint16_t handle, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                      int16_t maxX, int16_t maxY);
void ScreenToEmsImage(int16_t sx, int16_t sy, uint16_t handle, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                      int16_t maxX, int16_t maxY);
// The XMS ones move a row straight between the block and the target when it
// lies in one bank and (for puts) no colour key is set, else through the
// scratch buffer, which must hold the visible part of a row.
void XmsImageToScreen(const ScratchBuffer& scratch, int16_t x, int16_t y, uint16_t handle, int16_t maxX,
                      int16_t maxY);
void ScreenToXmsImage(const ScratchBuffer& scratch, int16_t x, int16_t y, uint16_t handle, int16_t maxX,
                      int16_t maxY);
