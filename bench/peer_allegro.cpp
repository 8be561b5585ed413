/*
 * Wraps Allegro's memory bitmaps and drawing calls as a benchmark peer. Bitmaps come from Create,
 * FromPicture, TrueColourFromPicture or the loaders and are freed with their last pointer.
 * AllegroSide ties a target to a drawing function, clears it before the check and counts changed
 * pixels through View. Start must have run before Allegro is used: Create and
 * TrueColourFromPicture see to that, while the loaders leave it to the caller. Failures to start,
 * create, load or save are thrown as exceptions.
 */
#include "bench/peer_allegro.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

namespace bench::allegro {

// Owns its BITMAP. A copy would free the same pixels twice, so it is handed around by shared
// pointer or reference.
struct Bitmap {
  BITMAP* Pixels = nullptr;
  ~Bitmap() { destroy_bitmap(Pixels); }
};

namespace {

// Anything other than 1 byte becomes 32 bits, so a 24-bit bitmap has to be made without this
// helper.
int ColourDepth(uint32_t bytesPerPixel) { return bytesPerPixel == 1 ? 8 : 32; }
int Colour(uint32_t colour) { return static_cast<int>(colour); }

// itofix makes 16.16 fixed-point numbers, so coordinates must stay within about 32767 either way.
// The depth z stays 0, as the flat and affine modes used here do not need it.
V3D ToV3d(const Vertex& vertex) {
  V3D v{};
  v.x = itofix(vertex.X);
  v.y = itofix(vertex.Y);
  v.u = itofix(vertex.U);
  v.v = itofix(vertex.V);
  v.c = vertex.Colour;
  return v;
}

// Grey ramp in 6-bit DAC steps.
const RGB* GreyPalette() {
  // Static because the pointer is returned. DAC levels end at 63, so index 255 gives 63 and index
  // 100 gives 25.
  static PALETTE palette;
  for (int i = 0; i < PAL_SIZE; ++i) {
    const auto level = static_cast<unsigned char>(i >> 2);
    palette[i] = RGB{level, level, level, 0};
  }
  return palette;
}

// Takes over the bitmap and frees it with the last pointer. The path serves only the error text.
BitmapPtr Adopt(BITMAP* loaded, const std::string& path) {
  if (!loaded) throw std::runtime_error("allegro: cannot read " + path);
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->Pixels = loaded;
  return bitmap;
}

void CheckSaved(int status, const std::string& path) {
  if (status != 0) throw std::runtime_error("allegro: cannot write " + path);
}

}  // namespace

void Start() {
  // A static initialiser runs once however often Start is called. If it throws, the next call
  // tries again.
  static const bool started = [] {
    // SYSTEM_NONE opens no window or driver, which is enough for drawing into memory bitmaps.
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
      throw std::runtime_error("allegro: cannot start");
    }
    // Files keep their own depth when loaded.
    set_color_conversion(COLORCONV_NONE);
    return true;
  }();
  (void)started;
}

// The pixels are not cleared, so a target needs its Reset before the first check.
BitmapPtr Create(uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
  Start();
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->Pixels = create_bitmap_ex(ColourDepth(bytesPerPixel), static_cast<int>(width),
                                    static_cast<int>(height));
  if (!bitmap->Pixels) throw std::runtime_error("allegro: cannot create a bitmap");
  return bitmap;
}

BitmapPtr FromPicture(const Picture& picture) {
  BitmapPtr bitmap = Create(picture.Width, picture.Height, picture.BytesPerPixel);
  const size_t rowBytes = size_t{picture.Width} * picture.BytesPerPixel;
  // Copied row by row through the line pointers, because the bitmap's row spacing need not match
  // the picture's packed rows.
  for (uint32_t y = 0; y < picture.Height; ++y) {
    std::memcpy(bitmap->Pixels->line[y], picture.Pixels.data() + y * rowBytes, rowBytes);
  }
  return bitmap;
}

// The view points into the bitmap and is valid only while that lives. The pitch is measured
// between the first two lines; a bitmap of one row has no second line, so its own width is used.
PixelView View(const Bitmap& bitmap) {
  BITMAP* b = bitmap.Pixels;
  const auto bytes = static_cast<uint32_t>(bitmap_color_depth(b) / 8);
  const size_t pitch = b->h > 1 ? static_cast<size_t>(b->line[1] - b->line[0]) : size_t(b->w) * bytes;
  return PixelView{b->line[0], pitch, static_cast<uint32_t>(b->w), static_cast<uint32_t>(b->h), bytes};
}

// The values draw_sprite skips: index 0 in 8 bits, magenta in true colour. They are fixed by
// Allegro, so DrawSprite takes no key.
uint32_t MaskColour(uint32_t bytesPerPixel) { return bytesPerPixel == 1 ? 0 : 0x00FF00FF; }

void ClearToColour(Bitmap& target, uint32_t colour) { clear_to_color(target.Pixels, Colour(colour)); }

void RectFill(Bitmap& target, int x1, int y1, int x2, int y2, uint32_t colour) {
  rectfill(target.Pixels, x1, y1, x2, y2, Colour(colour));
}

void HLine(Bitmap& target, int x1, int y, int x2, uint32_t colour) {
  hline(target.Pixels, x1, y, x2, Colour(colour));
}

void Line(Bitmap& target, int x1, int y1, int x2, int y2, uint32_t colour) {
  line(target.Pixels, x1, y1, x2, y2, Colour(colour));
}

void Circle(Bitmap& target, int x, int y, int radius, uint32_t colour) {
  circle(target.Pixels, x, y, radius, Colour(colour));
}

void CircleFill(Bitmap& target, int x, int y, int radius, uint32_t colour) {
  circlefill(target.Pixels, x, y, radius, Colour(colour));
}

// Copies the whole source, mask colour included; DrawSprite is the one that skips it.
void Blit(const Bitmap& source, Bitmap& target, int x, int y) {
  blit(source.Pixels, target.Pixels, 0, 0, x, y, source.Pixels->w, source.Pixels->h);
}

void DrawSprite(const Bitmap& sprite, Bitmap& target, int x, int y) {
  draw_sprite(target.Pixels, sprite.Pixels, x, y);
}

void RotateScaledSprite(const Bitmap& sprite, Bitmap& target, int xc, int yc, double degrees,
                        double scale) {
  // Allegro turns clockwise, 256 steps to the circle.
  const fixed angle = ftofix(-degrees * 256.0 / 360.0);
  // The sprite's middle, (32, 32) for 64x64, lands on (xc, yc). For 30 degrees the angle is -21.33
  // steps, the minus sign turning it anticlockwise.
  pivot_scaled_sprite(target.Pixels, sprite.Pixels, xc, yc, sprite.Pixels->w / 2, sprite.Pixels->h / 2,
                      angle, ftofix(scale));
}

void Triangle(Bitmap& target, int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour) {
  triangle(target.Pixels, x1, y1, x2, y2, x3, y3, Colour(colour));
}

void GouraudTriangle(Bitmap& target, const Vertex& a, const Vertex& b, const Vertex& c) {
  V3D va = ToV3d(a), vb = ToV3d(b), vc = ToV3d(c);
  // GCOL blends the single colour value between corners and reads no texture, hence the null
  // pointer.
  triangle3d(target.Pixels, POLYTYPE_GCOL, nullptr, &va, &vb, &vc);
}

void TexturedTriangle(Bitmap& target, const Bitmap& texture, const Vertex& a, const Vertex& b,
                      const Vertex& c) {
  V3D va = ToV3d(a), vb = ToV3d(b), vc = ToV3d(c);
  // ATEX maps the texture without perspective. Allegro wants texture sides that are powers of two,
  // as 64 is.
  triangle3d(target.Pixels, POLYTYPE_ATEX, texture.Pixels, &va, &vb, &vc);
}

void TextOut(Bitmap& target, const std::string& text, int x, int y, int foreground, int background) {
  // Allegro's built-in font has 8x8 cells. A background of -1 would leave the cells transparent,
  // so callers that count whole cells must pass a real colour.
  textout_ex(target.Pixels, font, text.c_str(), x, y, foreground, background);
}

void SaveBmp(const Bitmap& bitmap, const std::string& path) {
  CheckSaved(save_bmp(path.c_str(), bitmap.Pixels, GreyPalette()), path);
}

void SavePcx(const Bitmap& bitmap, const std::string& path) {
  CheckSaved(save_pcx(path.c_str(), bitmap.Pixels, GreyPalette()), path);
}

BitmapPtr LoadBmp(const std::string& path) {
  PALETTE palette;
  // The file's palette is read and dropped; 8-bit pixels keep their index values.
  return Adopt(load_bmp(path.c_str(), palette), path);
}

BitmapPtr LoadPcx(const std::string& path) {
  PALETTE palette;
  return Adopt(load_pcx(path.c_str(), palette), path);
}

BitmapPtr TrueColourFromPicture(const Picture& picture) {
  Start();
  BITMAP* made = create_bitmap_ex(24, static_cast<int>(picture.Width), static_cast<int>(picture.Height));
  // Checks for null before the loop writes, and takes ownership at the same time. The text fills
  // the place of a path in the error.
  BitmapPtr bitmap = Adopt(made, "a 24-bit bitmap");
  for (uint32_t y = 0; y < picture.Height; ++y) {
    for (uint32_t x = 0; x < picture.Width; ++x) {
      uint32_t value = 0;
      // Reads 4 bytes per pixel, so the picture must be a 32-bit one. The 24-bit bitmap then
      // stores only the low three bytes.
      std::memcpy(&value, picture.Pixels.data() + (size_t{y} * picture.Width + x) * 4, 4);
      putpixel(made, static_cast<int>(x), static_cast<int>(y), static_cast<int>(value));
    }
  }
  return bitmap;
}

// The run function is not given the target, so it has to draw into the same bitmap itself;
// otherwise Changed finds nothing.
Side AllegroSide(std::string name, BitmapPtr target, std::function<void()> run, uint32_t background) {
  Side side;
  side.Name = std::move(name);
  side.Reset = [target, background] { ClearToColour(*target, background); };
  side.Run = std::move(run);
  side.Changed = ChangedPixels([target] { return View(*target); }, background);
  return side;
}

}  // namespace bench::allegro
