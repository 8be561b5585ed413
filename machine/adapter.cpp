// The display adapter's memory: video memory behind the A000h window, the
// text buffer at B800h, the ROM at C000h and the DAC, with the power-on and
// mode-set state they share.
#include "machine/adapter.h"

#include <algorithm>
#include <cstring>

#include "machine/devices.h"
#include "machine/rom_fonts.h"

namespace machine {

AdapterState theAdapter;

namespace {

AdapterState& adapter = theAdapter;

// A window position is accepted while its start lies inside video memory,
// so a 64 KB view from it needs at most this much past the end. The slack is
// never shown and never reported.
constexpr uint32_t WindowBytes = 0x10000;

constexpr uint8_t WindowA = 0, WindowB = 1;

constexpr uint8_t BlankCell = 0x20;
constexpr uint8_t GreyOnBlack = 0x07;

std::array<uint8_t, 768> BuildDefaultPalette() {
  std::array<uint8_t, 768> palette{};
  size_t at = 0;
  const auto put = [&](int r, int g, int b) {
    palette[at++] = static_cast<uint8_t>(r);
    palette[at++] = static_cast<uint8_t>(g);
    palette[at++] = static_cast<uint8_t>(b);
  };
  // The 16 text colours: each bit of the colour number adds 42, the
  // intensity bit 21 to all three; brown (6) has half its green.
  for (int colour = 0; colour < 16; ++colour) {
    const int bright = colour & 8 ? 21 : 0;
    const int green = colour == 6 ? 21 : (colour & 2 ? 42 : 0);
    put((colour & 4 ? 42 : 0) + bright, green + bright, (colour & 1 ? 42 : 0) + bright);
  }
  for (const int grey : {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63}) put(grey, grey, grey);
  // Nine blocks of 24 hues, three saturations at each of three intensities;
  // a block's five levels run from the weakest to the full component.
  constexpr int Levels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  // Blue, magenta, red, yellow, green, cyan and back, as level indices of (r, g, b).
  constexpr int Hues[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
  };
  for (const auto& levels : Levels)
    for (const auto& hue : Hues) put(levels[hue[0]], levels[hue[1]], levels[hue[2]]);
  return palette;  // 248-255 stay black
}

void PutRomWord(uint16_t offset, uint16_t value) {
  adapter.Rom[offset] = static_cast<uint8_t>(value & 0xFF);
  adapter.Rom[offset + 1u] = static_cast<uint8_t>(value >> 8);
}

void BuildRom() {
  auto& rom = adapter.Rom;
  rom.fill(0);
  // Option ROM signature and size in 512-byte blocks.
  rom[0] = 0x55;
  rom[1] = 0xAA;
  rom[2] = static_cast<uint8_t>(RomBytes / 512);
  std::memcpy(&rom[RomFont8x8Offset], RomFont8x8, sizeof RomFont8x8);
  std::memcpy(&rom[RomFont8x14Offset], RomFont8x14, sizeof RomFont8x14);
  std::memcpy(&rom[RomFont8x16Offset], RomFont8x16, sizeof RomFont8x16);
  // The profile keeps the name short enough to leave its terminating NUL.
  const std::string& oem = adapter.CardProfile.OemName;
  std::memcpy(&rom[RomOemStringOffset], oem.data(), std::min<size_t>(oem.size(), RomModeListOffset - RomOemStringOffset - 1));
  uint16_t at = RomModeListOffset;
  for (const ModeEntry& mode : adapter.CardProfile.Modes) {
    PutRomWord(at, mode.Number);
    at = static_cast<uint16_t>(at + 2);
  }
  PutRomWord(at, 0xFFFF);
}

}  // namespace

const std::array<uint8_t, 768>& DefaultPalette() {
  static const std::array<uint8_t, 768> palette = BuildDefaultPalette();
  return palette;
}

const ModeEntry* FindVesaMode(uint16_t number) {
  for (const ModeEntry& mode : adapter.CardProfile.Modes)
    if (mode.Number == number) return &mode;
  return nullptr;
}

void BeginModeSet(bool keepMemory) {
  if (!keepMemory) std::fill(adapter.Memory.begin(), adapter.Memory.end(), uint8_t{0});
  adapter.Dac = DefaultPalette();
  adapter.Window = {0, 0};
  PlaceWindow(WindowA);
  PlaceWindow(WindowB);
  adapter.VesaMode = nullptr;
  adapter.BytesPerLine = 0;
  adapter.PixelsPerLine = 0;
  adapter.StartPixel = 0;
  adapter.StartLine = 0;
}

void SetTextScreen(int columns, uint16_t modeNumber, bool keepMemory) {
  BeginModeSet(keepMemory);
  adapter.Screen = ScreenKind::Text;
  adapter.ModeNumber = modeNumber;
  adapter.TextColumns = columns;
  if (keepMemory) return;
  for (size_t cell = 0; cell < adapter.Text.size(); cell += 2) {
    adapter.Text[cell] = BlankCell;
    adapter.Text[cell + 1] = GreyOnBlack;
  }
}

void ResetAdapter(const Profile& profile) {
  adapter = AdapterState{};
  adapter.CardProfile = profile;
  adapter.MemoryBytes = profile.VideoMemoryKB * 1024;
  adapter.Memory.assign(size_t{adapter.MemoryBytes} + WindowBytes, 0);
  adapter.WindowStep = uint32_t{profile.GranularityKB} * 1024;
  adapter.WindowCount = profile.Windows == WindowLayout::Single ? 1 : 2;
  adapter.WritingWindow = profile.Windows == WindowLayout::Split ? WindowB : WindowA;
  BuildRom();
  SetTextScreen(80, 3, false);
}

std::span<uint8_t> WindowView() { return {adapter.ReadBank, WindowBytes}; }
std::span<uint8_t> WriteWindowView() { return {adapter.WriteBank, WindowBytes}; }

std::span<uint8_t> WindowBankView(uint16_t offset, uint32_t length) {
  uint8_t* bank = platform::WindowBankBytes();
  if (length == 0 || bank == nullptr) return {};
  return {bank + offset, length};
}

std::span<uint8_t> TextBuffer() { return adapter.Text; }
std::span<const uint8_t> VideoRom() { return adapter.Rom; }
std::span<uint8_t> VideoMemory() { return std::span<uint8_t>(adapter.Memory).first(adapter.MemoryBytes); }
const std::array<uint8_t, 768>& DacEntries() { return adapter.Dac; }
bool TextModeActive() { return adapter.Screen == ScreenKind::Text; }

// The console's text size request: 40 columns (mode 1) or 80 (mode 3); the
// text screen always has 25 rows.
void TextModeSet(int columns, int /*rows*/) {
  if (columns <= 40) SetTextScreen(40, 1, false);
  else SetTextScreen(80, 3, false);
}

}  // namespace machine
