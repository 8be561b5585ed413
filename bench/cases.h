// The cases, grouped by the part of the library they measure. Each group
// appends its cases; main() runs them in this order.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/harness.h"
#include "bench/peer_allegro.h"
#include "bench/project_screen.h"

namespace bench {

// A screen size and depth both sides draw at.
struct Target {
  uint16_t Width;
  uint16_t Height;
  uint32_t BytesPerPixel;

  int16_t Depth() const { return static_cast<int16_t>(BytesPerPixel * 8); }
  uint32_t Colour() const { return DrawColour(BytesPerPixel); }
  uint32_t Background() const { return BackgroundColour(BytesPerPixel); }
  // "<name>/640x480x8": one word, as the result lines need.
  std::string Label(const std::string& name) const;
};

inline constexpr Target Screen320x200x8{320, 200, 1};
inline constexpr Target Screen640x480x8{640, 480, 1};
inline constexpr Target Screen640x480x32{640, 480, 4};

// Boots the project in the target's mode; the side draws with `run`.
Side BootedProjectSide(const Target& target, std::function<void()> run, ModeSetter setMode = nullptr);
// A side named "allegro" drawing with `draw` on a bitmap of the target's size.
Side AllegroDrawing(const Target& target, std::function<void(allegro::Bitmap&)> draw);

void AddShapeCases(std::vector<Case>& cases);
void AddSpriteCases(std::vector<Case>& cases);
void AddTriangleCases(std::vector<Case>& cases);
void AddOffscreenCases(std::vector<Case>& cases);
void AddImageCases(std::vector<Case>& cases);
void AddGameCases(std::vector<Case>& cases);

// Per-pixel cost of ClearScreen and a full-screen PutSprite at every mode
// size, printed as comment lines.
void PrintScalingTable(const Timing& timing);

}  // namespace bench
