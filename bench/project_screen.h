// The project's side of a case: a freshly booted emulated PC in a display
// mode set through the library, drawn on through its bank window.
#pragma once
#include <cstdint>
#include <functional>

#include "bench/harness.h"

namespace bench {

using ModeSetter = void (*)(int16_t& depth);

// Boots the default adapter (with the 8- and 32-bit modes of every library
// resolution) and sets width x height x depth with SetGraphicsMode, or with
// `setMode` when given (the fixed-resolution procedures pick their font).
// A non-zero `refreshHz` replaces the card's refresh rate. Throws when the
// mode cannot be set.
void BootProject(uint16_t width, uint16_t height, int16_t depth, ModeSetter setMode = nullptr,
                 double refreshHz = 0);

// Page 0 of the current mode in video memory.
PixelView ProjectView();

// A side that clears the screen to `background` before its check.
Side ProjectSide(std::function<void()> run, uint32_t background);

// The resolutions the library's fixed-resolution procedures offer.
struct ModeSize {
  uint16_t Width;
  uint16_t Height;
};
inline constexpr ModeSize LibraryModeSizes[] = {
    {320, 200}, {320, 240}, {320, 400}, {320, 480},  {400, 300},  {512, 384},   {640, 350},
    {640, 400}, {640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}, {1600, 1200}};

}  // namespace bench
