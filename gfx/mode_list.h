// The walk over the VESA mode list shared by the mode search and the report.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

using ModeInfoBuffer = std::array<uint8_t, 256>;

// Asks the BIOS about every mode number from 100h to 400h inclusive, in
// order, into `info` (zeroed first), and calls `take` for each mode that
// exists (a non-zero XResolution). Returns the first mode `take` accepts,
// whose block is then left in `info`.
std::optional<uint16_t> FindListedMode(ModeInfoBuffer& info,
                                       const std::function<bool(uint16_t, const ModeInfoBuffer&)>& take);
