#include "retrovga/picture.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "imagefiles/dac.h"
#include "platform/files.h"
#include "retrovga/colour.h"
#include "retrovga/decoders.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"
#include "video/sprites.h"

namespace rv {

namespace {

std::optional<Rect> clip;  // as given; the video core holds it for drawing

Picture Failed(std::string why) {
  Picture picture;
  picture.Error = std::move(why);
  return picture;
}

// The file's bytes, no more of them than its header says the picture can
// use: a sparse or padded file of a gigabyte is not read whole.
bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  const platform::FileHandle file = platform::FileOpenExisting(path);
  if (file == platform::NoFile) {
    error = "cannot open " + path;
    return false;
  }
  const int64_t length = platform::FileLength(file);
  constexpr int64_t HeaderBytes = 1 << 16;
  bytes.resize(static_cast<size_t>(std::clamp<int64_t>(length, 0, HeaderBytes)));
  bool read = length >= 0 && platform::FileRead(file, 0, bytes) == bytes.size();
  if (read && length > HeaderBytes) {
    bytes.resize(static_cast<size_t>(BytesWorthReading(bytes, length)));
    const std::span<uint8_t> rest = std::span(bytes).subspan(HeaderBytes);
    read = platform::FileRead(file, HeaderBytes, rest) == rest.size();
  }
  platform::FileClose(file);
  if (!read) error = "cannot read " + path;
  return read;
}

// The header holds width and height less one, low byte first: 320 by 200 is stored as 3Fh 01h C7h
// 00h.
void PutSpriteHeader(std::vector<uint8_t>& buffer, int width, int height) {
  const auto w = static_cast<uint16_t>(width - 1), h = static_cast<uint16_t>(height - 1);
  buffer[0] = static_cast<uint8_t>(w), buffer[1] = static_cast<uint8_t>(w >> 8);
  buffer[2] = static_cast<uint8_t>(h), buffer[3] = static_cast<uint8_t>(h >> 8);
}

void StoreLittleEndian(uint8_t* to, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) to[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The stored pixel for 8-bit red, green and blue. A 24-bit BMP on a 32-bit
// screen gets 20h in the fourth byte, as LoadBmp stores it, so that the two
// give the same pixels and the same keys.
uint32_t StoredRgb(const uint8_t* rgb, bool bmp24) {
  // Rgb depends on the mode, and in 8-bit modes on the DAC at this moment, so a 24-bit picture
  // loaded there is matched to the palette in force at loading.
  const uint32_t stored = PackColour(Rgb(rgb[0], rgb[1], rgb[2]));
  return bmp24 && Screen.BytesPerPixel == 4 ? stored | 0x20000000u : stored;
}

// Each distinct colour looked up once: in 8-bit modes a lookup reads the DAC.
void ConvertIndexed(const DecodedImage& image, uint8_t* to, int bytesPerPixel) {
  // In 8-bit modes the indices are kept as they are, so the colours are right only while the DAC
  // holds the picture's palette, which UsePalette loads.
  if (bytesPerPixel == 1) {
    std::memcpy(to, image.Samples.data(), image.Samples.size());
    return;
  }
  std::array<uint32_t, 256> stored{};
  for (size_t i = 0; i < 256; ++i) stored[i] = StoredRgb(&image.Palette[3 * i], false);
  for (const uint8_t index : image.Samples) {
    StoreLittleEndian(to, stored[index], bytesPerPixel);
    to += bytesPerPixel;
  }
}

void ConvertRgb(const DecodedImage& image, uint8_t* to, int bytesPerPixel) {
  if (bytesPerPixel == 1) {
    // The DAC read once; each pixel then costs a few comparisons.
    PaletteLookup nearest(DacColours());
    for (size_t k = 0; k < image.Samples.size(); k += 3, ++to)
      *to = nearest.Nearest(image.Samples[k], image.Samples[k + 1], image.Samples[k + 2]);
    return;
  }
  for (size_t k = 0; k < image.Samples.size(); k += 3, to += bytesPerPixel)
    StoreLittleEndian(to, StoredRgb(&image.Samples[k], image.FromBmp24), bytesPerPixel);
}

// `wanted` within the picture and the target, as a source rectangle and the
// place its top-left pixel goes; the video core clips it to the clip
// rectangle as it draws. Any int is a valid argument (INT_MIN as a place,
// INT_MAX as "no limit"), so the edges are worked out in 64 bits, where no
// sum of two of them can overflow; what comes out lies inside the picture
// and the target.
bool VisiblePart(const Picture& picture, int& x, int& y, Rect& source) {
  using Wide = int64_t;
  Wide left = std::max<Wide>(source.X, 0), top = std::max<Wide>(source.Y, 0);
  Wide right = std::min<Wide>(Wide{source.X} + source.Width, picture.Width);
  Wide bottom = std::min<Wide>(Wide{source.Y} + source.Height, picture.Height);
  Wide toX = Wide{x} + (left - source.X), toY = Wide{y} + (top - source.Y);
  if (toX < 0) left -= toX, toX = 0;
  if (toY < 0) top -= toY, toY = 0;
  right = std::min(right, left + Screen.Width - toX);
  bottom = std::min(bottom, top + Screen.Height - toY);
  if (right <= left || bottom <= top) return false;
  // Now 0 <= left < right <= picture.Width, and likewise for the rest.
  x = static_cast<int>(toX), y = static_cast<int>(toY);
  source = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
  return true;
}

// The pixels of row `row` of `source` that are not see-through, as runs:
// `draw(first column, count)` for each, left to right.
template <typename DrawRun>
void OpaqueRuns(const Picture& picture, const Rect& source, int row, DrawRun draw) {
  const uint8_t* transparent = picture.Transparent.data() + size_t(source.Y + row) * size_t(picture.Width);
  for (int column = source.X, end = source.X + source.Width; column < end;) {
    while (column < end && transparent[column]) ++column;
    const int first = column;
    while (column < end && !transparent[column]) ++column;
    if (column > first) draw(first, column - first);
  }
}

// A picture with see-through pixels: each opaque run of a row a sprite of
// one row, drawn with the key as the whole would be.
void DrawOpaque(const Picture& picture, int x, int y, const Rect& source) {
  const auto pixelBytes = static_cast<size_t>(picture.BytesPerPixel);
  std::vector<uint8_t> run;
  for (int row = 0; row < source.Height; ++row) {
    OpaqueRuns(picture, source, row, [&](int first, int count) {
      run.resize(SpriteHeaderBytes + size_t(count) * pixelBytes);
      PutSpriteHeader(run, count, 1);
      const size_t from = SpriteHeaderBytes + (size_t(source.Y + row) * size_t(picture.Width) + size_t(first)) * pixelBytes;
      std::memcpy(&run[SpriteHeaderBytes], &picture.Pixels[from], size_t(count) * pixelBytes);
      PutSprite(static_cast<int16_t>(x + first - source.X), static_cast<int16_t>(y + row), run);
    });
  }
}

void Draw(const Picture& picture, int x, int y, Rect source, int32_t key) {
  if (!picture || picture.BytesPerPixel != Screen.BytesPerPixel) return;
  if (!VisiblePart(picture, x, y, source)) return;
  if (!picture.Transparent.empty()) {
    const int32_t savedKey = Screen.ColorKey;
    SetTransparentColor(key);
    DrawOpaque(picture, x, y, source);
    SetTransparentColor(savedKey);
    return;
  }
  const auto pixelBytes = static_cast<size_t>(picture.BytesPerPixel);
  std::vector<uint8_t> part(SpriteHeaderBytes + size_t(source.Width) * size_t(source.Height) * pixelBytes);
  PutSpriteHeader(part, source.Width, source.Height);
  for (int row = 0; row < source.Height; ++row) {
    const size_t from = SpriteHeaderBytes + (size_t(source.Y + row) * size_t(picture.Width) + size_t(source.X)) * pixelBytes;
    std::memcpy(&part[SpriteHeaderBytes + size_t(row) * size_t(source.Width) * pixelBytes], &picture.Pixels[from],
                size_t(source.Width) * pixelBytes);
  }
  const int32_t savedKey = Screen.ColorKey;
  SetTransparentColor(key);
  PutSprite(static_cast<int16_t>(x), static_cast<int16_t>(y), part);
  SetTransparentColor(savedKey);
}

constexpr int32_t NoKey = -1;

}  // namespace

Picture LoadPicture(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadPictureFile(path, bytes, error)) return Failed(error);
  const DecodedImage image = DecodeImage(bytes, error);
  if (!error.empty()) return Failed(path + ": " + error);
  return MakePicture(image);
}

Picture MakePicture(const DecodedImage& image) {
  // The screen's record still holds the last mode's format after a return
  // to the text screen: a picture made for it would draw in no mode.
  if (!Screen.GraphicsShown) return Failed("no graphics mode is set (set one before loading a picture)");
  if (image.Width <= 0 || image.Height <= 0) return Failed("no pixels");
  Picture picture;
  picture.Width = image.Width;
  picture.Height = image.Height;
  picture.BytesPerPixel = Screen.BytesPerPixel;
  picture.HasPalette = image.Indexed;
  picture.Palette = image.Palette;
  picture.Transparent = image.Transparent;
  picture.Kind = image.Kind;
  picture.Pixels.resize(SpriteHeaderBytes + size_t(image.Width) * size_t(image.Height) * Screen.BytesPerPixel);
  PutSpriteHeader(picture.Pixels, image.Width, image.Height);
  uint8_t* to = picture.Pixels.data() + SpriteHeaderBytes;
  if (image.Indexed) ConvertIndexed(image, to, picture.BytesPerPixel);
  else ConvertRgb(image, to, picture.BytesPerPixel);
  return picture;
}

void UsePalette(const Picture& picture) {
  if (!picture.HasPalette) return;
  for (size_t i = 0; i < 256; ++i) {
    const uint8_t* rgb = &picture.Palette[3 * i];
    // The DAC takes 6-bit components, so 255 becomes 63. All 256 entries are written: after a
    // 4-bit BMP, entries 16 to 255 are black.
    SetDacEntry(static_cast<uint8_t>(i), {static_cast<uint8_t>(rgb[0] >> 2), static_cast<uint8_t>(rgb[1] >> 2),
                                          static_cast<uint8_t>(rgb[2] >> 2)});
  }
}

int32_t KeyOf(const Picture& picture, int x, int y) {
  if (!picture || x < 0 || y < 0 || x >= picture.Width || y >= picture.Height) return NoKey;
  const size_t at = SpriteHeaderBytes + (size_t(y) * size_t(picture.Width) + size_t(x)) * size_t(picture.BytesPerPixel);
  uint32_t stored = 0;
  for (int i = 0; i < picture.BytesPerPixel; ++i) stored |= uint32_t{picture.Pixels[at + size_t(i)]} << (8 * i);
  return static_cast<int32_t>(stored);
}

void DrawPicture(const Picture& picture, int x, int y) { Draw(picture, x, y, {0, 0, picture.Width, picture.Height}, NoKey); }
void DrawPicture(const Picture& picture, int x, int y, int32_t key) {
  Draw(picture, x, y, {0, 0, picture.Width, picture.Height}, key);
}
void DrawPicturePart(const Picture& picture, int x, int y, Rect source) { Draw(picture, x, y, source, NoKey); }
void DrawPicturePart(const Picture& picture, int x, int y, Rect source, int32_t key) {
  Draw(picture, x, y, source, key);
}

void SetClip(Rect rectangle) {
  clip = rectangle;
  // 64-bit: the far corner of a rectangle near the int limits.
  const auto corner = [](int start, int size) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{start} + size - 1, INT32_MIN, INT32_MAX));
  };
  SetClipRectangle(rectangle.X, rectangle.Y, corner(rectangle.X, rectangle.Width), corner(rectangle.Y, rectangle.Height));
}
void ClearClip() {
  clip.reset();
  ClearClipRectangle();
}
std::optional<Rect> Clip() { return clip; }

}  // namespace rv
