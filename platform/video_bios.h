// The display adapter's BIOS: VESA BIOS Extensions (int 10h, AH = 4Fh) and the
// standard video BIOS requests the library makes. Each function is one BIOS
// request; the VESA ones return the AX status word (004Fh = success).
#pragma once
#include <cstdint>
#include <span>

#include "platform/realmode.h"

namespace platform {

inline constexpr uint16_t VbeSuccess = 0x004F;
inline constexpr uint16_t VbeFailed = 0x014F;

using VbeBlock = std::span<uint8_t, 256>;

uint16_t VbeGetControllerInfo(VbeBlock info);                // 4F00h, ES:DI = info
uint16_t VbeGetModeInfo(uint16_t mode, VbeBlock info);       // 4F01h, CX = mode; unknown modes leave info as it was
uint16_t VbeSetMode(uint16_t modeBits);                      // 4F02h, BX = mode (bit 15: keep memory, bit 14: linear)
uint16_t VbeGetMode(uint16_t& mode);                         // 4F03h, BX = current mode
uint16_t VbeSetWindow(uint8_t window, uint16_t position);    // 4F05h BH = 0, BL = window (0 A, 1 B), DX = position
uint16_t VbeGetWindow(uint8_t window, uint16_t& position);   // 4F05h BH = 1
// 4F06h BL = 0: CX = pixels wanted; returns BX = bytes, CX = pixels, DX = max lines.
uint16_t VbeSetScanLineLength(uint16_t pixels, uint16_t& bytesPerLine, uint16_t& pixelsPerLine, uint16_t& maxLines);
// 4F06h BL = 1.
uint16_t VbeGetScanLineLength(uint16_t& bytesPerLine, uint16_t& pixelsPerLine, uint16_t& maxLines);
uint16_t VbeSetDisplayStart(uint16_t firstPixel, uint16_t firstLine);  // 4F07h BX = 0
uint16_t VbeGetDisplayStart(uint16_t& firstPixel, uint16_t& firstLine); // 4F07h BX = 1

// Standard BIOS mode set, int 10h AH = 0: 00h/01h 40x25 text, 03h 80x25
// text, 12h 640x480x4, 13h 320x200x8.
void BiosSetMode(uint8_t mode);
// int 10h AX = 1130h, BH = selector (02h 8x14, 03h 8x8, 06h 8x16): ES:BP.
FarAddress BiosGetFontAddress(uint8_t selector);

}  // namespace platform
