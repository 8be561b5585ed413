// The mouse driver (int 33h). Nothing is read back; all the program learns
// of the mouse comes through the handler.
#pragma once
#include <cstdint>

namespace platform {

// Called by the driver after each event of the mask with AX = the events
// that happened, BX = buttons (bit 0 left, 1 right, 2 middle), CX = x, DX = y.
using MouseHandler = void (*)(uint16_t events, uint16_t buttons, uint16_t x, uint16_t y);

inline constexpr uint16_t MouseEventMove = 0x01;
inline constexpr uint16_t MouseEventLeftDown = 0x02;
inline constexpr uint16_t MouseEventLeftUp = 0x04;
inline constexpr uint16_t MouseEventRightDown = 0x08;
inline constexpr uint16_t MouseEventRightUp = 0x10;
inline constexpr uint16_t MouseEventMiddleDown = 0x20;
inline constexpr uint16_t MouseEventMiddleUp = 0x40;

void MouseSetPosition(uint16_t x, uint16_t y);                       // 04h
void MouseSetHorizontalRange(uint16_t minimum, uint16_t maximum);    // 07h
void MouseSetVerticalRange(uint16_t minimum, uint16_t maximum);      // 08h
void MouseSetEventHandler(uint16_t mask, MouseHandler handler);      // 0Ch; mask 0 stops the calls
void MouseSetSensitivity(uint16_t horizontal, uint16_t vertical, uint16_t doubleSpeed);  // 1Ah

}  // namespace platform
