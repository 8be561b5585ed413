// The keyboard: the BIOS buffer of keys as text, and the make and break
// codes of the keys going down and up.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Non-blocking: "" when no key waits; one character for an ordinary key; a
// NUL followed by the scan code for an extended key (arrows, F-keys).
std::string ReadKey();
// Waits for a key press and takes it from the buffer.
std::string WaitKey();

// Non-blocking: the next code the keyboard sent, oldest first, as port 60h
// gives them: a key's make code (scan code set 1) when it goes down, the
// same with bit 7 set (its break code) when it comes up; 0 when none waits.
// The extended keys (arrows, Home, End, ...) send their one-byte codes
// without the E0h prefix, so they share codes with the keypad's keys.
// The keyboard keeps the last 64; older ones are lost.
uint8_t ReadScanCode();
inline constexpr uint8_t BreakBit = 0x80;

}  // namespace platform
