// Frame-buffer addressing: pixel addresses, banks, the pixel formats, and
// runs of pixels with the bank-crossing rule. Every drawing operation of the
// video core reaches its pixels through here.
#pragma once
#include <cstdint>
#include <cstring>

#include "video/screen_state.h"

struct PixelAddress {
  uint16_t Bank = 0;
  uint16_t Offset = 0;
};

// (x, y) of the current target, with the page offsets, in 16-bit unsigned
// arithmetic; the 32-bit product row x BytesPerLine carries into the bank.
// Inline: every point of an outline computes one.
inline PixelAddress AddressOf(int16_t x, int16_t y) {
  const auto row = static_cast<uint16_t>(y + Screen.PageOffsetY);
  const auto column = static_cast<uint16_t>(static_cast<uint16_t>(x + Screen.PageOffsetX) << Screen.PixelShift);
  const uint32_t linear = uint32_t{row} * Screen.BytesPerLine + column;
  return {static_cast<uint16_t>(linear >> 16), static_cast<uint16_t>(linear & 0xFFFF)};
}

// Makes `bank` of the current target reachable: the screen's VESA window
// (SetVesaBank) or the EMS surface's four pages (MapEmsBank).
void SelectBank(uint16_t bank);
void SetVesaBank(uint16_t bank);
void MapEmsBank(uint16_t bank);

// Host view of `length` bytes at DrawSegment:offset of the selected bank, or
// nullptr where the target has no memory there (an unmapped EMS page).
// Valid until the next request made of the machine.
uint8_t* TargetBytes(uint16_t offset, uint32_t length);

// A real-mode view kept across calls. It is taken again only when the
// machine has had a request since (every request may move a window or remap
// the page frame) or another range is asked for, so holding it is exactly as
// valid as asking for it each time.
struct HeldView {
  uint64_t Generation = UINT64_MAX;  // never a real generation: nothing held
  platform::FarAddress At{};
  uint32_t Length = 0;
  uint8_t* Bytes = nullptr;  // nullptr: those bytes have no single view
};
uint8_t* HoldRealView(HeldView& held, platform::FarAddress at, uint32_t length);

// `bytes` of whole pixels from `from`, leaving the pixels equal to `key` as
// they were when `key` >= 0: what WriteRun stores inside one bank.
void CopyPixels(uint8_t* to, const uint8_t* from, uint32_t bytes, int32_t key);

// Colour value <-> stored pixel for the current BitsPerPixel.
uint32_t PackColour(int32_t colour);
int32_t UnpackPixel(uint32_t stored);
// The stored pixel repeated to 32 bits (byte x4, word x2, or the value).
uint32_t FillValue(int32_t colour);
// BytesPerPixel bytes (at most four); inline, being the step of every
// per-pixel loop.
inline void StorePixel(uint8_t* at, uint32_t stored) {
  switch (Screen.BytesPerPixel) {
    case 1: *at = static_cast<uint8_t>(stored); return;
    case 2: std::memcpy(at, &stored, 2); return;
    case 4: std::memcpy(at, &stored, 4); return;
    default: std::memcpy(at, &stored, Screen.BytesPerPixel < 4 ? Screen.BytesPerPixel : 4u);
  }
}
// Unsigned, BytesPerPixel bytes (at most four).
inline uint32_t LoadPixel(const uint8_t* at) {
  uint32_t stored = 0;
  switch (Screen.BytesPerPixel) {
    case 1: return *at;
    case 2: std::memcpy(&stored, at, 2); return stored;
    case 4: std::memcpy(&stored, at, 4); return stored;
    default: std::memcpy(&stored, at, Screen.BytesPerPixel < 4 ? Screen.BytesPerPixel : 4u); return stored;
  }
}

// Runs of `count` pixels on one line from `start`, left to right, selecting
// banks as they are crossed. A run inside one bank moves as a block; a run
// that crosses goes pixel by pixel. `start` is updated past the run.
void FillRun(PixelAddress& start, uint32_t count, uint32_t fill);
// Writes from `source`; with `key` >= 0 source pixels equal to it are skipped.
void WriteRun(PixelAddress& start, const uint8_t* source, uint32_t count, int32_t key);
void ReadRun(PixelAddress& start, uint8_t* destination, uint32_t count);
// Adds `bytes` to an address, stepping the bank when the offset wraps.
void AdvanceAddress(PixelAddress& address, uint32_t bytes);

// One pixel of the current target; outside it nothing is stored.
void PutPixel(int16_t x, int16_t y, int32_t colour);
int32_t GetPixel(int16_t x, int16_t y);
// Later drawing goes to the width x height surface in that EMS allocation.
void SetEmsTarget(int16_t handle, int16_t width, int16_t height);
