// The display adapter's state, shared by its BIOS (video_bios.cpp), its
// registers (ports.cpp) and the picture it shows (display.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "machine/page_memory.h"
#include "machine/profile.h"
#include "platform/realmode.h"

namespace machine {

// What the CRT controller is set up to show.
enum class ScreenKind { Text, Planar16, Mode13, Vesa };

// ROM at C000h: a short header, the three fonts, the strings and the mode
// list that the VESA controller information points at.
inline constexpr uint16_t RomSegment = 0xC000;
inline constexpr uint32_t RomBytes = 0x8000;
inline constexpr uint16_t RomFont8x8Offset = 0x0100;
inline constexpr uint16_t RomFont8x14Offset = 0x0900;   // after 256 x 8
inline constexpr uint16_t RomFont8x16Offset = 0x1700;   // after 256 x 14
inline constexpr uint16_t RomOemStringOffset = 0x2700;  // after 256 x 16
inline constexpr uint16_t RomModeListOffset = 0x2800;

inline constexpr int TextColumnsMax = 80;
inline constexpr int TextRows = 25;

struct AdapterState {
  Profile CardProfile;
  uint32_t MemoryBytes = 0;           // what the card reports; memory holds 64 KB more
  PageAlignedBytes Memory;
  std::array<uint8_t, RomBytes> Rom{};
  std::array<uint8_t, TextColumnsMax * TextRows * 2> Text{};
  std::array<uint8_t, 768> Dac{};
  uint8_t DacWriteIndex = 0, DacWriteComponent = 0;
  uint8_t DacReadIndex = 0, DacReadComponent = 0;

  ScreenKind Screen = ScreenKind::Text;
  uint16_t ModeNumber = 3;            // what function 4F03h reports
  const ModeEntry* VesaMode = nullptr;  // the profile's entry while a VESA mode is set
  int TextColumns = 80;
  std::array<uint16_t, 2> Window{};   // positions of windows A and B
  // Where the bytes at A000h come from and go to: the bank a window shows
  // is a base in video memory, kept with the positions (PlaceWindow).
  uint8_t* ReadBank = nullptr;
  uint8_t* WriteBank = nullptr;
  // From the profile, for the window requests: bytes per position, the
  // windows there are (1 or 2) and the one that takes writes.
  uint32_t WindowStep = 0;
  uint8_t WindowCount = 1;
  uint8_t WritingWindow = 0;
  uint16_t BytesPerLine = 0;          // logical scan line of a VESA mode
  uint16_t PixelsPerLine = 0;
  uint16_t StartPixel = 0, StartLine = 0;
};

// The one adapter; inline, being read at every window move.
extern AdapterState theAdapter;
inline AdapterState& Adapter() { return theAdapter; }

// Sets the bank base that `window` (0 = A, 1 = B) steers from its position
// and the layout; inline, being the work of every window move. Window A
// reads on every layout; with split windows B takes the writes. Positions
// are only accepted with their start inside video memory, so the 64 KB from
// the base always end within the slack.
inline void PlaceWindow(uint8_t window) {
  AdapterState& adapter = Adapter();
  uint8_t* bank = adapter.Memory.data() + size_t{adapter.Window[window]} * adapter.WindowStep;
  if (window == 0) adapter.ReadBank = bank;
  if (window == adapter.WritingWindow) adapter.WriteBank = bank;
  // One view serves reads and writes alike: none while split windows show
  // different banks.
  platform::seam::windowBank = adapter.ReadBank == adapter.WriteBank ? adapter.ReadBank : nullptr;
}

// A BIOS mode set: clears video memory unless told to keep it, loads the
// default palette, moves both windows to 0.
void BeginModeSet(bool keepMemory);
void SetTextScreen(int columns, uint16_t modeNumber, bool keepMemory);
// The standard VGA default 256-colour palette, 6 bits per component.
const std::array<uint8_t, 768>& DefaultPalette();

const ModeEntry* FindVesaMode(uint16_t number);
// Whether window B exists (windows are 0 = A and 1 = B).
inline bool HasWindowB() { return Adapter().WindowCount == 2; }

}  // namespace machine
