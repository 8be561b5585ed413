// What every reader fuzz target shares: the first five bytes of an input
// choose the screen, the drawing target and a position, the rest is the
// file; each input runs on a freshly booted machine, and a reader's own
// message ending the program is a clean outcome.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr size_t FuzzPrefixBytes = 5;

struct FuzzInput {
  int16_t X = 0;                    // bytes 1-2, little-endian
  int16_t Y = 0;                    // bytes 3-4
  std::span<const uint8_t> File;    // everything after the prefix
};

// Boots the machine, sets the screen bits 0-2 of byte 0 name (8, 15, 16 or
// 32 bits on 320 x 240 or 1024 x 768), makes the drawing target the one
// bits 3-5 name (the screen, its page 1, an EMS surface that fits its
// allocation, one far larger than its allocation, a virtual screen) and
// leaves a key waiting for a reader's message. False when the input is too
// short to hold the prefix.
bool PrepareMachine(std::span<const uint8_t> data, FuzzInput& input);

// Writes the file part to a per-process file and returns its name with the
// given extension.
std::string WriteFuzzFile(std::span<const uint8_t> file, const char* extension);

// Runs `call` as the program; an end of the program (the readers' fatal
// messages) is caught and counts as clean.
void RunAsProgram(void (*call)(const FuzzInput&), const FuzzInput& input);
