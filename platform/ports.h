// VGA registers reached through I/O ports.
//   3DAh  input status 1: bit 3 = vertical retrace in progress
//   3C7h  DAC read index (write)      3C8h  DAC write index
//   3C9h  DAC data: red, green, blue, 6 bits each; the index advances after blue
#pragma once
#include <cstdint>

namespace platform {

inline constexpr uint16_t PortInputStatus1 = 0x3DA;
inline constexpr uint16_t PortDacReadIndex = 0x3C7;
inline constexpr uint16_t PortDacWriteIndex = 0x3C8;
inline constexpr uint16_t PortDacData = 0x3C9;
inline constexpr uint8_t RetraceBit = 0x08;

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);

}  // namespace platform
