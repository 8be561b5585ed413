// PCX packets: a byte below C0h is one pixel; C0h + n is a run of n pixels
// of the byte that follows. LoadPcx and rv::LoadPicture read them alike.
#pragma once
#include <cstdint>

#include "imagefiles/byte_reader.h"

inline constexpr uint8_t PcxRunFlag = 0xC0;

struct PcxPacket {
  uint8_t Colour = 0;
  uint8_t Count = 1;  // 0 to 63 for a run
  bool Run = false;
};

// The packet at the running position.
inline PcxPacket NextPcxPacket(ByteReader& file) {
  const uint8_t v = NextByte(file);
  if (v < PcxRunFlag) return {v, 1, false};
  return {NextByte(file), static_cast<uint8_t>(v - PcxRunFlag), true};
}
