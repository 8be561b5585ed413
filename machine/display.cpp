// The picture the adapter sends to the monitor, as 8-bit RGB.
#include "machine/display.h"

#include <algorithm>
#include <span>

#include "machine/adapter.h"
#include "machine/rom_fonts.h"

namespace machine {

namespace {

constexpr int CellWidth = 8;
constexpr int CellHeight = 16;
constexpr uint16_t Mode13Width = 320, Mode13Height = 200;
constexpr uint16_t PlanarWidth = 640, PlanarHeight = 480;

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
  const int columns = adapter.TextColumns;
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const size_t cell = (size_t(row) * columns + column) * 2;
      const uint8_t* glyph = &RomFont8x16[size_t{adapter.Text[cell]} * CellHeight];
      const uint8_t attribute = adapter.Text[cell + 1];
      const uint8_t foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
      for (int y = 0; y < CellHeight; ++y) {
        uint8_t* to = &picture.Rgb[((size_t(row) * CellHeight + y) * picture.Width + size_t(column) * CellWidth) * 3];
        for (int x = 0; x < CellWidth; ++x, to += 3)
          PutDacColour(to, colours, (glyph[y] & (0x80 >> x)) ? foreground : background);
      }
    }
  }
}

void DrawMode13(Picture& picture, const AdapterState& adapter) {
  uint8_t* to = picture.Rgb.data();
  for (size_t i = 0; i < size_t{Mode13Width} * Mode13Height; ++i, to += 3)
    PutDacColour(to, adapter.Dac, adapter.Memory[i]);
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

// Where in video memory a VESA mode's picture begins.
uint64_t ShownStart(const AdapterState& adapter) {
  return uint64_t{adapter.StartLine} * adapter.BytesPerLine +
         uint64_t{adapter.StartPixel} * BytesPerPixel(*adapter.VesaMode);
}

// The mode's resolution from the display start, line by line at the logical
// line length; whatever lies past the end of video memory shows black.
void DrawVesa(Picture& picture, const AdapterState& adapter) {
  const ModeEntry& mode = *adapter.VesaMode;
  const uint32_t pixelBytes = BytesPerPixel(mode);
  const uint64_t start = ShownStart(adapter);
  for (uint32_t y = 0; y < mode.Height; ++y) {
    const uint64_t lineStart = start + uint64_t{y} * adapter.BytesPerLine;
    if (lineStart >= adapter.MemoryBytes) break;
    const uint64_t available = (adapter.MemoryBytes - lineStart) / pixelBytes;
    const uint32_t shown = static_cast<uint32_t>(std::min<uint64_t>(mode.Width, available));
    const uint8_t* from = &adapter.Memory[lineStart];
    uint8_t* to = &picture.Rgb[size_t{y} * picture.Width * 3];
    for (uint32_t x = 0; x < shown; ++x, from += pixelBytes, to += 3) DecodePixel(to, from, mode, adapter.Dac);
  }
}

// Calls `use` with every run of bytes a VESA mode's picture is read from,
// line by line as DrawVesa reads them; where the display starts does not
// matter, so two pages alike are one picture.
template <typename Use>
void ForEachShownVesaLine(const AdapterState& adapter, Use&& use) {
  const ModeEntry& mode = *adapter.VesaMode;
  if (IsPlanar(mode)) return;
  const uint32_t pixelBytes = BytesPerPixel(mode);
  const uint64_t start = ShownStart(adapter);
  for (uint32_t y = 0; y < mode.Height; ++y) {
    const uint64_t lineStart = start + uint64_t{y} * adapter.BytesPerLine;
    if (lineStart >= adapter.MemoryBytes) break;
    const uint64_t shown = std::min<uint64_t>(mode.Width, (adapter.MemoryBytes - lineStart) / pixelBytes);
    use(std::span<const uint8_t>(&adapter.Memory[lineStart], static_cast<size_t>(shown * pixelBytes)));
  }
}

// Calls `use` with everything a picture is made of, in an order that is the
// same for one layout: the layout itself, the palette, the shown bytes.
template <typename Use>
void ForEachShownPart(Use&& use) {
  const AdapterState& adapter = Adapter();
  uint16_t width = 0, height = 0;
  DisplaySize(width, height);
  const std::array<uint32_t, 6> layout = {static_cast<uint32_t>(adapter.Screen), adapter.ModeNumber, width, height,
                                          adapter.VesaMode ? adapter.VesaMode->BitsPerPixel : 0u,
                                          adapter.BytesPerLine};
  const auto layoutBytes = std::as_bytes(std::span(layout));
  use(std::span(reinterpret_cast<const uint8_t*>(layoutBytes.data()), layoutBytes.size()));
  if (DisplayShowsDac()) use(std::span<const uint8_t>(adapter.Dac));
  switch (adapter.Screen) {
    case ScreenKind::Text: use(std::span(adapter.Text).first(size_t(adapter.TextColumns) * TextRows * 2)); break;
    case ScreenKind::Planar16: break;
    case ScreenKind::Mode13: use(std::span(adapter.Memory).first(size_t{Mode13Width} * Mode13Height)); break;
    case ScreenKind::Vesa: ForEachShownVesaLine(adapter, use); break;
  }
}

}  // namespace

bool DisplayWatch::Changed() {
  size_t at = 0;
  bool same = true;
  ForEachShownPart([&](std::span<const uint8_t> part) {
    same = same && at + part.size() <= seen_.size() &&
           std::equal(part.begin(), part.end(), seen_.begin() + static_cast<std::ptrdiff_t>(at));
    at += part.size();
  });
  if (same && at == seen_.size()) return false;
  seen_.clear();
  ForEachShownPart([&](std::span<const uint8_t> part) { seen_.insert(seen_.end(), part.begin(), part.end()); });
  return true;
}

void DisplaySize(uint16_t& width, uint16_t& height) {
  const AdapterState& adapter = Adapter();
  switch (adapter.Screen) {
    case ScreenKind::Text:
      width = static_cast<uint16_t>(adapter.TextColumns * CellWidth);
      height = TextRows * CellHeight;
      break;
    case ScreenKind::Planar16: width = PlanarWidth, height = PlanarHeight; break;
    case ScreenKind::Mode13: width = Mode13Width, height = Mode13Height; break;
    case ScreenKind::Vesa: width = adapter.VesaMode->Width, height = adapter.VesaMode->Height; break;
  }
}

uint8_t DacComponentBits8(uint8_t component) { return Expand6(component); }

bool DisplayShowsDac() {
  const AdapterState& adapter = Adapter();
  return adapter.Screen == ScreenKind::Mode13 ||
         (adapter.Screen == ScreenKind::Vesa && adapter.VesaMode->BitsPerPixel == 8);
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
  switch (adapter.Screen) {
    case ScreenKind::Text: DrawText(picture, adapter); break;
    case ScreenKind::Planar16: break;  // only passed through on the way to a VESA mode: shown black
    case ScreenKind::Mode13: DrawMode13(picture, adapter); break;
    case ScreenKind::Vesa:
      // The planes of a 4-bit mode are not emulated (the library never
      // selects one): its picture is black.
      if (!IsPlanar(*adapter.VesaMode)) DrawVesa(picture, adapter);
      break;
  }
  return picture;
}

}  // namespace machine
