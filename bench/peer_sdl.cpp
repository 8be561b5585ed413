/*
 * Draws with SDL2 software surfaces and turns pictures with SDL2_gfx. Create makes a surface
 * through Wrap, which throws on failure, and FromPicture fills one with a picture's rows. SdlSide
 * then bundles a target with the caller's drawing function, a reset to the background and a check
 * for changed pixels. All 8-bit surfaces made here share one grey palette.
 */
#include "bench/peer_sdl.h"

#include <SDL.h>
#include <SDL2_rotozoom.h>

#include <cstring>
#include <stdexcept>

namespace bench::sdl {

// Sole owner of its SDL surface, freed with the last SurfacePtr. SDL_FreeSurface ignores null, so
// an unfilled Surface can be destroyed too.
struct Surface {
  SDL_Surface* Pixels = nullptr;
  ~Surface() { SDL_FreeSurface(Pixels); }
};

namespace {

// Built on the first call and kept until the process ends; index i is the grey level i. With the
// same palette on both sides of a blit, SDL has no colours to match.
SDL_Palette* SharedPalette() {
  static SDL_Palette* palette = [] {
    SDL_Palette* made = SDL_AllocPalette(256);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
      const auto c = static_cast<Uint8>(i);
      colours[i] = SDL_Color{c, c, c, 255};
    }
    SDL_SetPaletteColors(made, colours, 0, 256);
    return made;
  }();
  return palette;
}

SurfacePtr Wrap(SDL_Surface* made) {
  if (!made) throw std::runtime_error(std::string("sdl: ") + SDL_GetError());
  auto surface = std::make_shared<Surface>();
  surface->Pixels = made;
  return surface;
}

}  // namespace

SurfacePtr Create(uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
  const bool indexed = bytesPerPixel == 1;
  // Any depth other than 1 byte gets 4 bytes per pixel, the top one unused.
  SurfacePtr surface = Wrap(SDL_CreateRGBSurfaceWithFormat(
      0, static_cast<int>(width), static_cast<int>(height), indexed ? 8 : 32,
      indexed ? SDL_PIXELFORMAT_INDEX8 : SDL_PIXELFORMAT_RGB888));
  if (indexed) SDL_SetSurfacePalette(surface->Pixels, SharedPalette());
  SDL_SetSurfaceBlendMode(surface->Pixels, SDL_BLENDMODE_NONE);
  return surface;
}

SurfacePtr FromPicture(const Picture& picture) {
  SurfacePtr surface = Create(picture.Width, picture.Height, picture.BytesPerPixel);
  SDL_Surface* s = surface->Pixels;
  const size_t rowBytes = size_t{picture.Width} * picture.BytesPerPixel;
  for (uint32_t y = 0; y < picture.Height; ++y) {
    // Copied row by row because SDL rounds the pitch up to 4 bytes: a 5-pixel 8-bit row takes 8
    // bytes in the surface but 5 in the picture.
    std::memcpy(static_cast<uint8_t*>(s->pixels) + y * static_cast<size_t>(s->pitch),
                picture.Pixels.data() + y * rowBytes, rowBytes);
  }
  return surface;
}

PixelView View(const Surface& surface) {
  const SDL_Surface* s = surface.Pixels;
  return PixelView{static_cast<const uint8_t*>(s->pixels), static_cast<size_t>(s->pitch),
                   static_cast<uint32_t>(s->w), static_cast<uint32_t>(s->h), s->format->BytesPerPixel};
}

void Fill(Surface& target, uint32_t colour) { SDL_FillRect(target.Pixels, nullptr, colour); }

void SetColourKey(Surface& surface, uint32_t key) { SDL_SetColorKey(surface.Pixels, SDL_TRUE, key); }

// SDL does the encoding at the next blit, not in this call.
void EnableRle(Surface& surface) { SDL_SetSurfaceRLE(surface.Pixels, 1); }

void Blit(Surface& source, Surface& target, int x, int y) {
  // SDL reads only x and y of this rectangle and writes the clipped result back into it, so it has
  // to be a local variable.
  SDL_Rect at{x, y, 0, 0};
  SDL_BlitSurface(source.Pixels, nullptr, target.Pixels, &at);
}

void RotoZoomBlit(Surface& source, Surface& target, int xc, int yc, double degrees, double zoom) {
  SDL_Surface* turned = rotozoomSurface(source.Pixels, degrees, zoom, SMOOTHING_OFF);
  if (!turned) return;
  // The corners outside the turned picture come out as 0 (the pictures have
  // no pixel of that value); a key leaves them out as the project does.
  SDL_SetSurfaceBlendMode(turned, SDL_BLENDMODE_NONE);
  SDL_SetColorKey(turned, SDL_TRUE, 0);
  // Turning changes the size, so the centre comes from the turned surface: one 90 pixels wide
  // starts at xc - 45.
  SDL_Rect at{xc - turned->w / 2, yc - turned->h / 2, 0, 0};
  SDL_BlitSurface(turned, nullptr, target.Pixels, &at);
  SDL_FreeSurface(turned);
}

Side SdlSide(std::string name, SurfacePtr target, std::function<void()> run, uint32_t background) {
  Side side;
  side.Name = std::move(name);
  // Reset and Changed hold their own SurfacePtr, so the target lives as long as the side does.
  side.Reset = [target, background] { Fill(*target, background); };
  side.Run = std::move(run);
  side.Changed = ChangedPixels([target] { return View(*target); }, background);
  return side;
}

}  // namespace bench::sdl
