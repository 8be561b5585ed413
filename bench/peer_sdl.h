// SDL2 and SDL2_gfx as peers: software surfaces, which need no video init.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "bench/harness.h"
#include "bench/pictures.h"

namespace bench::sdl {

struct Surface;
using SurfacePtr = std::shared_ptr<Surface>;

// 8-bit surfaces share one palette, so blits between them copy indices.
SurfacePtr Create(uint32_t width, uint32_t height, uint32_t bytesPerPixel);
SurfacePtr FromPicture(const Picture& picture);
PixelView View(const Surface& surface);

void Fill(Surface& target, uint32_t colour);
void SetColourKey(Surface& surface, uint32_t key);
// Run-length encodes the keyed surface: SDL's fastest keyed blit.
void EnableRle(Surface& surface);
void Blit(Surface& source, Surface& target, int x, int y);
// rotozoomSurface (counter-clockwise degrees, no smoothing) blitted centred
// on (xc, yc) without its empty corners, then freed: what it takes to get
// the turned picture onto the target.
void RotoZoomBlit(Surface& source, Surface& target, int xc, int yc, double degrees, double zoom);

Side SdlSide(std::string name, SurfacePtr target, std::function<void()> run, uint32_t background);

}  // namespace bench::sdl
