// Frame-buffer addressing: pixel addresses, bank selection and the pixel
// formats. Runs of pixels and everything else that crosses banks is the
// pixel engine's (video/pixel_engine.h).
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

// AddressOf for runs that count one byte per pixel whatever the mode (the
// shaded spans): the column is not shifted by PixelShift.
inline PixelAddress ByteAddressOf(int16_t x, int16_t y) {
  const auto row = static_cast<uint16_t>(y + Screen.PageOffsetY);
  const auto column = static_cast<uint16_t>(x + Screen.PageOffsetX);
  const uint32_t linear = uint32_t{row} * Screen.BytesPerLine + column;
  return {static_cast<uint16_t>(linear >> 16), static_cast<uint16_t>(linear & 0xFFFF)};
}

// Makes `bank` of the current target reachable: the screen's VESA window
// (SetVesaBank) or the EMS surface's four pages (MapEmsBank).
void SelectBank(uint16_t bank);
void SetVesaBank(uint16_t bank);
void MapEmsBank(uint16_t bank);

// Colour value <-> stored pixel for the current BitsPerPixel. Inline, as
// every span and shape packs its colour once.
inline uint32_t PackColour(int32_t colour) {
  const auto value = static_cast<uint32_t>(colour);
  const uint32_t r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
  switch (Screen.BitsPerPixel) {
    case 8: return value & 0xFF;
    // R keeps six bits: its bit 5 lands in bit 15 of the word.
    case 15: return ((r & 0x3F) << 10 | (g & 0x1F) << 5 | (b & 0x1F)) & 0xFFFF;
    case 16: return (r & 0x1F) << 11 | (g & 0x3F) << 5 | (b & 0x1F);
    case 32: return value;
    default: return 0;
  }
}
int32_t UnpackPixel(uint32_t stored);
// The stored pixel repeated to 32 bits (byte x4, word x2, or the value).
inline uint32_t FillValue(int32_t colour) {
  // By the colour format, not the pixel size: the two differ only when the
  // pixel format was not matched to the mode, and then the pattern still
  // follows the colour.
  const uint32_t stored = PackColour(colour);
  switch (Screen.BitsPerPixel) {
    case 8: return stored * 0x01010101u;
    case 15:
    case 16: return stored * 0x00010001u;
    default: return stored;
  }
}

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

// Adds `bytes` to an address, stepping the bank when the offset wraps (the
// bank number wraps at 16 bits).
inline void AdvanceAddress(PixelAddress& address, uint32_t bytes) {
  const uint32_t sum = address.Offset + bytes;
  address.Bank = static_cast<uint16_t>(address.Bank + (sum >> 16));
  address.Offset = static_cast<uint16_t>(sum & 0xFFFF);
}

// One pixel of the current target; outside it nothing is stored.
void PutPixel(int16_t x, int16_t y, int32_t colour);
int32_t GetPixel(int16_t x, int16_t y);
// Later drawing goes to the width x height surface in that EMS allocation.
void SetEmsTarget(int16_t handle, int16_t width, int16_t height);
