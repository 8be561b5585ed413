// Inside the machine: the real-mode address map by linear address, for the
// drivers that reach memory the way hardware does (XMS moves, the EMS
// driver's header and vector).
#pragma once
#include <cstdint>
#include <span>

#include "platform/realmode.h"

namespace machine {

// The first byte past the real-mode address space: FFFF:FFFF + 1.
inline constexpr uint32_t RealAddressLimit = 0x10FFF0;

// A host view of [linear, linear + length), or empty when those bytes are
// not one contiguous run of one region.
std::span<uint8_t> LinearView(uint32_t linear, uint32_t length);
void ReadLinear(uint32_t linear, std::span<uint8_t> into);
void WriteLinear(uint32_t linear, std::span<const uint8_t> from);

void SetInterruptVector(uint8_t interrupt, platform::FarAddress vector);

// Fixed places of the driver headers in conventional memory.
inline constexpr uint16_t EmsHeaderSegment = 0x0100;
inline constexpr uint16_t XmsEntrySegment = 0x0110;

}  // namespace machine
