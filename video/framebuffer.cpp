// Pixel formats, single pixels and the EMS drawing target.
#include "video/framebuffer.h"

#include "platform/ems_driver.h"
#include "video/pixel_engine.h"

namespace {

bool InsideTarget(int16_t x, int16_t y) {
  // Unsigned comparison: negative coordinates are outside too.
  return static_cast<uint16_t>(x) < Screen.Width && static_cast<uint16_t>(y) < Screen.Height;
}

bool SupportedFormat() {
  switch (Screen.BitsPerPixel) {
    case 8:
    case 15:
    case 16:
    case 32: return true;
    default: return false;
  }
}

// The bytes a single pixel is stored in, by the mode's depth. The pixel size
// of SetPixelFormat only places it; the two differ only when a caller set a
// format that does not match the mode.
uint32_t DepthBytes() {
  switch (Screen.BitsPerPixel) {
    case 8: return 1;
    case 32: return 4;
    default: return 2;
  }
}

bool DepthMatchesPixelSize() { return DepthBytes() == Screen.BytesPerPixel; }

// Byte by byte, stepping the bank as a run does: the rare mismatched case.
template <typename Step>
void ForEachDepthByte(PixelAddress at, Step step) {
  for (uint32_t i = 0; i < DepthBytes(); ++i) {
    if (uint8_t* byte = SelectTargetByte(at)) step(*byte, i);
    AdvanceAddress(at, 1);
  }
}

}  // namespace

int32_t UnpackPixel(uint32_t stored) {
  const uint32_t word = stored & 0xFFFF;
  switch (Screen.BitsPerPixel) {
    case 8: return static_cast<int32_t>(stored & 0xFF);
    case 15: return static_cast<int32_t>((word >> 10) << 16 | ((word >> 5) & 0x1F) << 8 | (word & 0x1F));
    case 16: return static_cast<int32_t>((word >> 11) << 16 | ((word >> 5) & 0x3F) << 8 | (word & 0x1F));
    case 32: return static_cast<int32_t>(stored);
    default: return -1;
  }
}

void PutPixel(int16_t x, int16_t y, int32_t colour) {
  if (!InsideDrawingArea(x, y) || !SupportedFormat()) return;
  const PixelAddress at = AddressOf(x, y);
  const uint32_t stored = PackColour(colour);
  if (!DepthMatchesPixelSize()) {
    ForEachDepthByte(at, [stored](uint8_t& byte, uint32_t i) { byte = static_cast<uint8_t>(stored >> (8 * i)); });
    return;
  }
  BankCursor cursor;
  StorePixelAt(cursor, at, stored);
}

int32_t GetPixel(int16_t x, int16_t y) {
  if (!InsideTarget(x, y) || !SupportedFormat()) return -1;
  const PixelAddress at = AddressOf(x, y);
  if (!DepthMatchesPixelSize()) {
    uint32_t stored = 0;
    ForEachDepthByte(at, [&stored](uint8_t& byte, uint32_t i) { stored |= uint32_t{byte} << (8 * i); });
    return UnpackPixel(stored);
  }
  uint8_t pixel[4];
  ReadRun(at, pixel, 1);
  return UnpackPixel(LoadPixel(pixel));
}

void SetEmsTarget(int16_t handle, int16_t width, int16_t height) {
  // A line of 0 or of 64 KB and more has no 16-bit BytesPerLine: such a
  // surface cannot be addressed, and the target stays what it was.
  const uint32_t lineBytes = uint32_t{static_cast<uint16_t>(width)} << Screen.PixelShift;
  if (lineBytes == 0 || lineBytes > 0xFFFF) return;
  uint16_t frame = 0;
  if (platform::EmsGetPageFrame(frame) != platform::EmsStatus::Ok) return;
  Screen.DrawSegment = frame;
  Screen.EmsTargetHandle = static_cast<uint16_t>(handle);
  ForgetEmsBank();
  Screen.EmsTargetPages = UnknownEmsPages;
  Screen.PageOffsetX = Screen.PageOffsetY = 0;
  Screen.Width = static_cast<uint16_t>(width);
  Screen.BytesPerLine = static_cast<uint16_t>(lineBytes);
  Screen.Height = static_cast<uint16_t>(height);
}
