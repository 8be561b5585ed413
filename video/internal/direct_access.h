// Direct access to the target's bytes for the video core's own loops: the
// host view of a run inside one bank, and views held between calls. Not part
// of the library's interface.
#pragma once
#include <cstdint>

#include "platform/realmode.h"
#include "video/framebuffer.h"

// Host bytes of the run [start, start + bytes) when it lies inside one bank,
// with that bank selected; nullptr when the run crosses a bank boundary (no
// bank is selected then) or when the bank has no host view there. Callers
// fall back to the run operations, which select the same banks.
uint8_t* BankRunBytes(const PixelAddress& start, uint32_t bytes);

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

// One stored pixel at `at`, as a one-pixel WriteRun stores it.
void WritePixel(const PixelAddress& at, uint32_t stored);
