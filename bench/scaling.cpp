// How the cost of a full-screen clear and a full-screen sprite grows with
// the mode size: per pixel it should stay flat.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "bench/cases.h"
#include "bench/pictures.h"
#include "video/shapes.h"
#include "video/sprites.h"

namespace bench {

namespace {

void PrintScalingLine(const char* operation, const Target& target, double opsPerSecond) {
  // At 320 x 200 there are 64000 pixels, so 10000 operations a second make 640 Mpixels/s, or about
  // 1.56 ns per pixel.
  const double pixels = double(target.Width) * target.Height;
  const std::string mode = target.Label("").substr(1);
  std::printf("# scaling %-11s %-12s %7.3f ns/pixel %8.0f Mpixels/s\n", operation, mode.c_str(),
              1e9 / (opsPerSecond * pixels), opsPerSecond * pixels / 1e6);
}

// Any pixel that still equals the background counts as missed, so `run` must draw no such value
// even where it does cover the screen.
bool ChangesEveryPixel(const std::function<void()>& run, uint32_t background) {
  ClearScreen(static_cast<int32_t>(background));
  run();
  const PixelView view = ProjectView();
  return CountDiffering(view, background) == uint64_t{view.Width} * view.Height;
}

// Boots the mode, checks both operations once and only then times them, so a call that draws just
// part of the screen never yields a rate.
void MeasureMode(const Target& target, const Timing& timing) {
  BootProject(target.Width, target.Height, target.Depth());
  const Picture picture = PatternPicture(target.Width, target.Height, target.BytesPerPixel);
  // Shared because std::function copies its captures: a copy of `put` then costs a pointer, not
  // the 7.68 MB of a 1600 x 1200 sprite in 32 bits.
  auto sprite = std::make_shared<const std::vector<uint8_t>>(SpriteBufferOf(picture));
  const auto colour = static_cast<int32_t>(target.Colour());
  const std::function<void()> clear = [colour] { ClearScreen(colour); };
  const std::function<void()> put = [sprite] { PutSprite(0, 0, *sprite); };
  if (!ChangesEveryPixel(clear, target.Background()) || !ChangesEveryPixel(put, target.Background())) {
    std::printf("# scaling %ux%ux%u: check failed, not every pixel drawn\n", target.Width, target.Height,
                target.BytesPerPixel * 8);
    return;
  }
  // The rates come back in the order of this list: the clear first, then the sprite. The pointers
  // refer to locals, which outlive the call.
  const std::vector<double> rates = MeasureInterleaved({&clear, &put}, timing);
  PrintScalingLine("ClearScreen", target, rates[0]);
  PrintScalingLine("PutSprite", target, rates[1]);
}

}  // namespace

void PrintScalingTable(const Timing& timing) {
  std::printf("# scaling: operation mode, cost per pixel, pixels per second (full screen)\n");
  for (const uint32_t bytesPerPixel : {1u, 4u}) {
    for (const ModeSize size : LibraryModeSizes) {
      const Target target{size.Width, size.Height, bytesPerPixel};
      try {
        // BootProject throws when a mode cannot be set. Catching inside the loop turns that into
        // one line of the table, and the remaining sizes are still measured.
        MeasureMode(target, timing);
      } catch (const std::exception& error) {
        std::printf("# scaling %ux%ux%u: %s\n", size.Width, size.Height, bytesPerPixel * 8, error.what());
      }
    }
  }
  std::fflush(stdout);
}

}  // namespace bench
