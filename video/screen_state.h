// ScreenState: the one record of the video core, and the operations of
// display modes, pages and scrolling.
#pragma once
#include <array>
#include <cstdint>

#include "platform/realmode.h"

inline constexpr uint16_t ScreenSegment = 0xA000;
inline constexpr uint16_t NoEmsBank = 0xFFFF;
// EmsTargetPages while the target's allocation has not refused a page: every
// logical page a bank can name may exist.
inline constexpr uint32_t UnknownEmsPages = 0x10000;
// CurrentWindow after a BIOS mode set: the real window position is no longer
// known, so the next bank selection always moves the window.
inline constexpr uint16_t UnknownWindow = 0xFFFF;

struct CurrentFont {
  platform::FarAddress Table{};  // first byte of glyph 0
  uint16_t FontWidth = 0;        // cell width, also the advance
  uint16_t FontHeight = 0;       // glyph rows, also the bytes per glyph
};

// A rectangle of the drawing target, both corners included, that drawing
// keeps inside besides the target's own edges. The default lets the whole
// target through; Right < Left or Bottom < Top lets nothing through.
struct ClipRectangle {
  int32_t Left = 0;  // 0..65536
  int32_t Top = 0;
  int32_t Right = 0xFFFF;  // -1..65535: past every column a target has
  int32_t Bottom = 0xFFFF;
};

struct ScreenState {
  std::array<uint8_t, 256> VbeInfo{};   // VbeInfoBlock from VESA 00h
  std::array<uint8_t, 256> ModeInfo{};  // ModeInfoBlock from VESA 01h
  uint16_t Width = 0;                   // current drawing target
  uint16_t Height = 0;
  uint16_t BytesPerLine = 0;
  uint8_t BitsPerPixel = 0;
  uint8_t MaxPage = 0;
  uint16_t ScreenWidth = 0;             // the screen's own geometry
  uint16_t ScreenHeight = 0;
  uint16_t ScreenBytesPerLine = 0;
  uint16_t ModeHeight = 0;
  uint16_t BytesPerPixel = 1;
  uint8_t PixelShift = 0;
  uint16_t BankShift = 0;
  uint16_t CurrentWindow = 0;
  uint16_t DrawSegment = ScreenSegment;
  uint16_t EmsTargetHandle = 0;
  uint16_t EmsCachedBank = NoEmsBank;
  // Logical pages of the EMS target below which its allocation may have
  // memory, learnt from the driver's refusals; banks at or past it are skipped.
  uint32_t EmsTargetPages = UnknownEmsPages;
  uint16_t EmsFrameSegment = 0;
  uint16_t DrawPage = 0;
  uint16_t ViewPage = 0;
  uint16_t PageOffsetX = 0;
  uint16_t PageOffsetY = 0;
  uint16_t ViewOffsetX = 0;
  uint16_t ViewOffsetY = 0;
  uint16_t ScrollOffsetX = 0;           // never negative
  uint16_t ScrollOffsetY = 0;
  uint32_t ScrollLockMask = 0;
  int32_t ColorKey = -1;
  ClipRectangle Clip{};  // kept through mode sets and target changes
  bool GraphicsShown = false;  // a mode set since the start or the last return to the text screen
  ::CurrentFont CurrentFont{};
};

extern ScreenState Screen;
void ResetScreenState();  // every field back to its initial value

// Offsets of the VESA information block fields read.
namespace vbe {
inline constexpr int VbeSignature = 0x00;
inline constexpr int TotalMemory = 0x12;
inline constexpr int WinGranularity = 0x04;
inline constexpr int BytesPerScanLine = 0x10;
inline constexpr int XResolution = 0x12;
inline constexpr int YResolution = 0x14;
inline constexpr int BitsPerPixel = 0x19;
inline constexpr int NumberOfImagePages = 0x1D;
inline constexpr int RedMaskSize = 0x1F;
inline constexpr int GreenMaskSize = 0x21;
inline constexpr int BlueMaskSize = 0x23;
}  // namespace vbe

// The little-endian word at `offset` of a VESA information block.
inline uint16_t BlockWord(const std::array<uint8_t, 256>& block, int offset) {
  return static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8));
}

// log2(64 / granularity) for a VESA window granularity in KB (1..64, powers
// of two). Anything else still gives an answer: 0 for 0 and for 64 KB and
// more, else the shift of the largest power of two not above it.
uint16_t BankShiftForGranularity(uint16_t granularityKb);

// The adapter.
int16_t VesaPresent();       // -1 when a VESA BIOS answers (VbeInfo is then filled), else 0
int32_t VideoMemoryBytes();  // TotalMemory x 64 KB

// The current drawing target.
int16_t GetDrawPage();       // DrawPage
int16_t GetMaxPage();        // MaxPage, the last page of the mode; SetDrawPage reaches at most 127
int16_t GetBytesPerLine();   // BytesPerLine of the target
int16_t GetScreenHeight();   // Height of the target

// Modes and pages.
void SetPixelFormat(int16_t code);  // 0: 8 bits, 1: 15, 2: 16, 3: 32; others change nothing
void SetVideoMode(int16_t mode);    // sets the mode, fills ScreenState, installs the mouse handler
void SetDrawPage(int16_t page);     // that page's low byte, signed, clamped to 0..MaxPage, is drawn on
void SetViewPage(int16_t page);     // that page is shown

// Scrolling: the display start inside the shown page.
void SetScrollOffset(int16_t x, int16_t y);  // negative offsets become 0
void ScrollX(int16_t step);                  // moves the display start horizontally
void ScrollY(int16_t step);                  // moves the display start vertically
void LockPageScroll(int16_t page);           // offsets of that page are only stored, not shown
void UnlockPageScroll(int16_t page);         // undoes LockPageScroll
// Drawing stores only inside columns left..right and rows top..bottom of
// the target (right < left or bottom < top: nowhere); reads see the whole
// target. ClearClipRectangle lets the whole target through.
void SetClipRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ClearClipRectangle();

// A logical line and page larger than the visible mode.
void SetVirtualScreen(int16_t width, int16_t height);
