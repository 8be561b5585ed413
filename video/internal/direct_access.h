// Direct access to the target's bytes for the video core's own loops: the
// host view of a run inside one bank, and views held between calls. Not part
// of the library's interface.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/realmode.h"
#include "video/framebuffer.h"

// The bank a drawing call reached last, with the host view of the whole
// bank. Held for one call only: between two steps of a call the only
// requests made of the machine are its own bank selections, and the cursor
// takes the view again after each of them.
struct BankCursor {
  uint16_t Bank = 0;
  uint8_t* Bytes = nullptr;  // nullptr: nothing held
};

// Whether an EMS surface's bank may have memory: false once the driver has
// refused the pages up to it, and then selecting it makes no request.
inline bool EmsBankHasMemory(uint16_t bank) { return 4u * bank < Screen.EmsTargetPages; }
inline bool TargetBankHasMemory(uint16_t bank) {
  return Screen.DrawSegment == ScreenSegment || EmsBankHasMemory(bank);
}

// Selects the bank of [at, at + bytes) and returns the host bytes of that
// run; nullptr when the run is empty or crosses a bank boundary (nothing is
// selected then) or the bank has no single host view. On nullptr the cursor holds
// nothing, and the caller takes the run operations, which select the same
// banks the same way.
uint8_t* MoveCursor(BankCursor& cursor, const PixelAddress& at, uint32_t bytes);

// Whether the run lies in the bank the cursor holds: storing it makes no
// request of the machine.
inline bool CursorHolds(const BankCursor& cursor, const PixelAddress& at, uint32_t bytes) {
  return cursor.Bytes != nullptr && at.Bank == cursor.Bank && uint32_t{at.Offset} + bytes <= 0x10000u;
}

// MoveCursor, without any call while the run is in the bank already held.
inline uint8_t* CursorBytes(BankCursor& cursor, const PixelAddress& at, uint32_t bytes) {
  if (CursorHolds(cursor, at, bytes)) return cursor.Bytes + at.Offset;
  return MoveCursor(cursor, at, bytes);
}

// Byte i of the target run from `position` on is byte (position + i) mod 4
// of `fill`.
void FillBytes(uint8_t* bytes, uint32_t position, uint32_t length, uint32_t fill);

// Whether all four bytes of a fill pattern are the same.
inline bool IsBytePattern(uint32_t fill) { return (fill & 0xFF) * 0x01010101u == fill; }

// Fills up to this long are stored inline: below it the call to memset and
// its size dispatch cost more than the stores.
inline constexpr uint32_t InlineFillBytes = 64;

template <size_t Size>
inline void StoreOverlapping(uint8_t* to, uint32_t length, const uint8_t* block) {
  std::memcpy(to, block, Size);
  std::memcpy(to + length - Size, block, Size);
}

// 4..InlineFillBytes bytes of the pattern with fixed-size stores; the last
// store overlaps the one before it, so the pattern must come out the same
// when started `length` bytes on (true of every run of whole pixels).
inline void FillShortBytes(uint8_t* to, uint32_t length, uint32_t fill) {
  uint8_t block[16];
  for (uint32_t i = 0; i < sizeof block; i += 4) std::memcpy(block + i, &fill, 4);
  if (length >= 16) {
    for (uint32_t i = 0; i + 16 < length; i += 16) std::memcpy(to + i, block, 16);
    std::memcpy(to + length - 16, block, 16);
  } else if (length >= 8) {
    StoreOverlapping<8>(to, length, block);
  } else {
    StoreOverlapping<4>(to, length, block);
  }
}

// FillBytes from the pattern's first byte, without a call for short runs
// or for a one-byte pattern (every 8-bit fill).
inline void FillPieceBytes(uint8_t* bytes, uint32_t length, uint32_t fill) {
  // The pattern started `length` bytes on: a period of 1, 2 or 4 bytes
  // gives the same pattern whenever length is a whole number of periods.
  const uint32_t phase = (length & 3u) * 8u;
  const bool samePhase = phase == 0 || ((fill >> phase) | (fill << (32u - phase))) == fill;
  if (length >= 4 && length <= InlineFillBytes && samePhase) {
    FillShortBytes(bytes, length, fill);
  } else if (IsBytePattern(fill)) {
    std::memset(bytes, static_cast<int>(fill & 0xFF), length);
  } else {
    FillBytes(bytes, 0, length, fill);
  }
}

// One stored pixel at `at` through a one-pixel WriteRun: where the cursor
// has no host bytes for it.
void WritePixelByRun(PixelAddress at, uint32_t stored);

// One stored pixel at `at`, as a one-pixel WriteRun stores it.
inline void WritePixel(BankCursor& cursor, const PixelAddress& at, uint32_t stored) {
  if (uint8_t* bytes = CursorBytes(cursor, at, Screen.BytesPerPixel)) {
    StorePixel(bytes, stored);
    return;
  }
  // The cursor has selected the bank: one without memory takes nothing.
  if (!TargetBankHasMemory(at.Bank)) return;
  WritePixelByRun(at, stored);
}

// FillRun, WriteRun and ReadRun for the runs of one drawing call, sharing
// its cursor; `start` is not advanced.
inline void FillRun(BankCursor& cursor, PixelAddress start, uint32_t count, uint32_t fill) {
  const uint32_t bytes = count << Screen.PixelShift;
  if (uint8_t* to = CursorBytes(cursor, start, bytes)) {
    FillPieceBytes(to, bytes, fill);
    return;
  }
  FillRun(start, count, fill);
}

inline void WriteRun(BankCursor& cursor, PixelAddress start, const uint8_t* source, uint32_t count, int32_t key) {
  const uint32_t bytes = count << Screen.PixelShift;
  if (uint8_t* to = CursorBytes(cursor, start, bytes)) {
    CopyPixels(to, source, bytes, key);
    return;
  }
  WriteRun(start, source, count, key);
}

inline void ReadRun(BankCursor& cursor, PixelAddress start, uint8_t* destination, uint32_t count) {
  const uint32_t bytes = count << Screen.PixelShift;
  if (const uint8_t* from = CursorBytes(cursor, start, bytes)) {
    std::memcpy(destination, from, bytes);
    return;
  }
  ReadRun(start, destination, count);
}

// PlotPoint for the points of one drawing call, sharing its cursor.
inline void PlotPoint(BankCursor& cursor, int16_t x, int16_t y, uint32_t packed) {
  // Unsigned: negative coordinates are outside too.
  if (static_cast<uint16_t>(x) >= Screen.Width || static_cast<uint16_t>(y) >= Screen.Height) return;
  WritePixel(cursor, AddressOf(x, y), packed);
}
