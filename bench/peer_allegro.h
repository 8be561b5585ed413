// Allegro 4 as a peer: memory bitmaps, which need no display. Allegro's own
// headers stay inside peer_allegro.cpp; they define many short macros.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "bench/harness.h"
#include "bench/pictures.h"

namespace bench::allegro {

struct Bitmap;
using BitmapPtr = std::shared_ptr<Bitmap>;

// Starts Allegro without a system driver (once; later calls do nothing).
void Start();
BitmapPtr Create(uint32_t width, uint32_t height, uint32_t bytesPerPixel);
BitmapPtr FromPicture(const Picture& picture);
PixelView View(const Bitmap& bitmap);
// The colour draw_sprite and the rotations skip: 0, or magenta in 32 bits.
uint32_t MaskColour(uint32_t bytesPerPixel);

void ClearToColour(Bitmap& target, uint32_t colour);
void RectFill(Bitmap& target, int x1, int y1, int x2, int y2, uint32_t colour);
void HLine(Bitmap& target, int x1, int y, int x2, uint32_t colour);
void Line(Bitmap& target, int x1, int y1, int x2, int y2, uint32_t colour);
void Circle(Bitmap& target, int x, int y, int radius, uint32_t colour);
void CircleFill(Bitmap& target, int x, int y, int radius, uint32_t colour);
void Blit(const Bitmap& source, Bitmap& target, int x, int y);
void DrawSprite(const Bitmap& sprite, Bitmap& target, int x, int y);
// Centred on (xc, yc); degrees counter-clockwise, as the project turns.
void RotateScaledSprite(const Bitmap& sprite, Bitmap& target, int xc, int yc, double degrees,
                        double scale);
void Triangle(Bitmap& target, int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour);

struct Vertex {
  int X, Y;
  int U, V;       // texel
  int Colour;     // palette index for Gouraud shading
};
void GouraudTriangle(Bitmap& target, const Vertex& a, const Vertex& b, const Vertex& c);
void TexturedTriangle(Bitmap& target, const Bitmap& texture, const Vertex& a, const Vertex& b,
                      const Vertex& c);
// In Allegro's built-in 8x8 font.
void TextOut(Bitmap& target, const std::string& text, int x, int y, int foreground, int background);

// Image files, with a grey palette where the depth has one.
void SaveBmp(const Bitmap& bitmap, const std::string& path);
void SavePcx(const Bitmap& bitmap, const std::string& path);
// The file's pixels at its own depth; throws when it cannot be read.
BitmapPtr LoadBmp(const std::string& path);
BitmapPtr LoadPcx(const std::string& path);
// A 24-bit bitmap of the picture's 32-bit pixels.
BitmapPtr TrueColourFromPicture(const Picture& picture);

// A side that draws on `target`, cleared to `background` before its check.
Side AllegroSide(std::string name, BitmapPtr target, std::function<void()> run, uint32_t background);

}  // namespace bench::allegro
