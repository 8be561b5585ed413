// Inside the machine: how the devices reset and reach each other. Nothing
// outside machine/ and host/ includes this.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "machine/profile.h"

namespace machine {

// Power-on state of each device, called by Boot in this order.
void ResetAdapter(const Profile& profile);
void ResetMemoryMap(const Profile& profile);
void ResetEms(uint32_t kilobytes);
void ResetXms(uint32_t kilobytes);
void ResetMouse();
void ResetKeyboard();
void ResetTimerService(double timeOfDaySeconds);
void ResetFiles();
void ResetConsole();

// Display adapter views into host memory.
// The 64 KB at A000h as reads see it (the bank of window A) and as writes
// reach it (window B's bank on an adapter with split windows, else A's).
std::span<uint8_t> WindowView();
std::span<uint8_t> WriteWindowView();
// [offset, offset + length) of the window (the two within 64 KB) when one
// view serves reads and writes, else empty.
std::span<uint8_t> WindowBankView(uint16_t offset, uint32_t length);
std::span<uint8_t> TextBuffer();        // B800h: 80 x 25 character/attribute pairs
std::span<const uint8_t> VideoRom();    // C000h: the ROM font tables
std::span<uint8_t> VideoMemory();       // all of video memory
const std::array<uint8_t, 768>& DacEntries();  // 256 x (red, green, blue), 6 bits each
bool TextModeActive();
void TextModeSet(int columns, int rows);  // the BIOS text mode set, used by the console

// EMS page frame views.
uint16_t EmsFrameSegmentValue();        // 0 when there is no EMS driver
// Host view of the bytes of the frame at [offset, offset + length), or empty
// when they are not one contiguous run of one handle's pages.
std::span<uint8_t> EmsFrameView(uint32_t offset, uint32_t length);
uint8_t EmsFrameRead(uint32_t offset);
void EmsFrameWrite(uint32_t offset, uint8_t value);

// Mouse: the current mode's pixels, clamped to the driver's ranges.
void MouseReport(int x, int y, uint16_t buttons);

}  // namespace machine
