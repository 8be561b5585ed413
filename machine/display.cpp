// The picture the adapter sends to the monitor, as 8-bit RGB.
#include "machine/display.h"

#include <algorithm>

#include "machine/adapter.h"
#include "machine/rom_fonts.h"

namespace machine {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr uint16_t kMode13Width = 320, kMode13Height = 200;
constexpr uint16_t kPlanarWidth = 640, kPlanarHeight = 480;

// 6-bit DAC component to 8 bits, reaching 255 at 63.
uint8_t Expand6(uint32_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }
uint8_t Expand5(uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }

void PutRgb(uint8_t* to, uint8_t r, uint8_t g, uint8_t b) {
  to[0] = r;
  to[1] = g;
  to[2] = b;
}

void PutDacColour(uint8_t* to, const std::array<uint8_t, 768>& dac, uint8_t index) {
  const size_t at = size_t{index} * 3;
  PutRgb(to, Expand6(dac[at]), Expand6(dac[at + 1]), Expand6(dac[at + 2]));
}

Picture Blank(uint16_t width, uint16_t height) {
  Picture picture;
  picture.Width = width;
  picture.Height = height;
  picture.Rgb.assign(size_t{width} * height * 3, 0);
  return picture;
}

// Text cells in the attribute's colours: low nibble foreground, bits 4-6
// background. Blinking is not emulated: bit 7 is ignored.
void DrawText(Picture& picture, const AdapterState& adapter) {
  const auto& colours = DefaultPalette();
  const int columns = adapter.textColumns;
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const size_t cell = (size_t(row) * columns + column) * 2;
      const uint8_t* glyph = &RomFont8x16[size_t{adapter.text[cell]} * kCellHeight];
      const uint8_t attribute = adapter.text[cell + 1];
      const uint8_t foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
      for (int y = 0; y < kCellHeight; ++y) {
        uint8_t* to = &picture.Rgb[((size_t(row) * kCellHeight + y) * picture.Width + size_t(column) * kCellWidth) * 3];
        for (int x = 0; x < kCellWidth; ++x, to += 3)
          PutDacColour(to, colours, (glyph[y] & (0x80 >> x)) ? foreground : background);
      }
    }
  }
}

void DrawMode13(Picture& picture, const AdapterState& adapter) {
  uint8_t* to = picture.Rgb.data();
  for (size_t i = 0; i < size_t{kMode13Width} * kMode13Height; ++i, to += 3)
    PutDacColour(to, adapter.dac, adapter.memory[i]);
}

// One pixel of a direct-colour or palette mode from its stored bytes.
void DecodePixel(uint8_t* to, const uint8_t* from, const ModeEntry& mode, const std::array<uint8_t, 768>& dac) {
  switch (mode.BitsPerPixel) {
    case 8: PutDacColour(to, dac, from[0]); break;
    case 15: {
      const uint32_t word = uint32_t{from[0]} | uint32_t{from[1]} << 8;
      PutRgb(to, Expand5((word >> 10) & 0x1F), Expand5((word >> 5) & 0x1F), Expand5(word & 0x1F));
      break;
    }
    case 16: {
      const uint32_t word = uint32_t{from[0]} | uint32_t{from[1]} << 8;
      PutRgb(to, Expand5((word >> 11) & 0x1F), Expand6((word >> 5) & 0x3F), Expand5(word & 0x1F));
      break;
    }
    default: PutRgb(to, from[2], from[1], from[0]); break;  // 32-bit 00RRGGBBh, low byte first
  }
}

// The mode's resolution from the display start, line by line at the logical
// line length; whatever lies past the end of video memory shows black.
void DrawVesa(Picture& picture, const AdapterState& adapter) {
  const ModeEntry& mode = *adapter.vesaMode;
  const uint32_t pixelBytes = BytesPerPixel(mode);
  const uint64_t start = uint64_t{adapter.startLine} * adapter.bytesPerLine + uint64_t{adapter.startPixel} * pixelBytes;
  for (uint32_t y = 0; y < mode.Height; ++y) {
    const uint64_t lineStart = start + uint64_t{y} * adapter.bytesPerLine;
    if (lineStart >= adapter.memoryBytes) break;
    const uint64_t available = (adapter.memoryBytes - lineStart) / pixelBytes;
    const uint32_t shown = static_cast<uint32_t>(std::min<uint64_t>(mode.Width, available));
    const uint8_t* from = &adapter.memory[lineStart];
    uint8_t* to = &picture.Rgb[size_t{y} * picture.Width * 3];
    for (uint32_t x = 0; x < shown; ++x, from += pixelBytes, to += 3) DecodePixel(to, from, mode, adapter.dac);
  }
}

}  // namespace

void DisplaySize(uint16_t& width, uint16_t& height) {
  const AdapterState& adapter = Adapter();
  switch (adapter.screen) {
    case ScreenKind::Text:
      width = static_cast<uint16_t>(adapter.textColumns * kCellWidth);
      height = TextRows * kCellHeight;
      break;
    case ScreenKind::Planar16: width = kPlanarWidth, height = kPlanarHeight; break;
    case ScreenKind::Mode13: width = kMode13Width, height = kMode13Height; break;
    case ScreenKind::Vesa: width = adapter.vesaMode->Width, height = adapter.vesaMode->Height; break;
  }
}

uint8_t DacComponentBits8(uint8_t component) { return Expand6(component); }

bool DisplayShowsDac() {
  const AdapterState& adapter = Adapter();
  return adapter.screen == ScreenKind::Mode13 ||
         (adapter.screen == ScreenKind::Vesa && adapter.vesaMode->BitsPerPixel == 8);
}

uint16_t DisplayModeLines() {
  uint16_t width = 0, height = 0;
  DisplaySize(width, height);
  return height;
}

Picture CaptureDisplay() {
  const AdapterState& adapter = Adapter();
  uint16_t width = 0, height = 0;
  DisplaySize(width, height);
  Picture picture = Blank(width, height);
  switch (adapter.screen) {
    case ScreenKind::Text: DrawText(picture, adapter); break;
    case ScreenKind::Planar16: break;  // only passed through on the way to a VESA mode: shown black
    case ScreenKind::Mode13: DrawMode13(picture, adapter); break;
    case ScreenKind::Vesa:
      // The planes of a 4-bit mode are not emulated (the library never
      // selects one): its picture is black.
      if (!IsPlanar(*adapter.vesaMode)) DrawVesa(picture, adapter);
      break;
  }
  return picture;
}

}  // namespace machine
