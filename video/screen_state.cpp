// Display modes, pages and scrolling: the operations that fill ScreenState.
#include "video/screen_state.h"

#include <algorithm>
#include <cstring>

#include "platform/ems_driver.h"
#include "platform/mouse_driver.h"
#include "platform/video_bios.h"
#include "video/mouse.h"

ScreenState Screen;

void ResetScreenState() { Screen = ScreenState{}; }

namespace {

constexpr uint16_t Mode13h = 0x13;
constexpr uint8_t Mode12h = 0x12;

// Scroll offsets are stored as 16-bit words that are never negative.
uint16_t ClampToWord(int32_t value) { return static_cast<uint16_t>(std::clamp<int32_t>(value, 0, 0xFFFF)); }

bool ScrollLocked(uint16_t page) { return (Screen.ScrollLockMask >> (page & 31)) & 1u; }

uint16_t CurrentVesaMode() {
  uint16_t mode = 0;
  platform::VbeGetMode(mode);
  return mode;
}

void EnterMode13h() {
  if (CurrentVesaMode() != Mode13h) {
    platform::BiosSetMode(static_cast<uint8_t>(Mode13h));
    Screen.CurrentWindow = UnknownWindow;
  }
  Screen.BytesPerLine = 320;
  Screen.Width = 320;
  Screen.Height = 200;
  Screen.BitsPerPixel = 8;
  Screen.MaxPage = 0;
}

void EnterVesaMode(uint16_t mode) {
  platform::VbeGetModeInfo(mode, Screen.ModeInfo);
  if (CurrentVesaMode() != mode) {
    // Going through 12h first makes the BIOS start from a known state.
    platform::BiosSetMode(Mode12h);
    platform::VbeSetMode(mode);
    // The mode set moved the window back; don't trust the remembered one.
    Screen.CurrentWindow = UnknownWindow;
  }
  const auto& info = Screen.ModeInfo;
  Screen.BankShift = BankShiftForGranularity(BlockWord(info, vbe::WinGranularity));
  Screen.Width = BlockWord(info, vbe::XResolution);
  Screen.Height = BlockWord(info, vbe::YResolution);
  Screen.BytesPerLine = BlockWord(info, vbe::BytesPerScanLine);
  Screen.BitsPerPixel = info[vbe::BitsPerPixel];
  // A page starts at line page x Height in 16-bit rows: pages whose lines
  // lie past 65535 would wrap onto the first ones, so they are not offered.
  const uint32_t addressablePages = Screen.Height == 0 ? 1u : 65536u / Screen.Height;
  Screen.MaxPage = static_cast<uint8_t>(std::min<uint32_t>(info[vbe::NumberOfImagePages], addressablePages - 1));
}

void SaveScreenGeometry() {
  Screen.ScreenWidth = Screen.Width;
  Screen.ScreenHeight = Screen.Height;
  Screen.ScreenBytesPerLine = Screen.BytesPerLine;
}

void SetMouseRanges() {
  platform::MouseSetHorizontalRange(0, Screen.Width);
  platform::MouseSetVerticalRange(0, Screen.Height);
}

// The display start of the shown page: its origin, plus the scroll offsets
// unless the page is locked at its origin.
void ShowView() {
  uint16_t x = Screen.ViewOffsetX;
  uint16_t y = Screen.ViewOffsetY;
  if (!ScrollLocked(Screen.ViewPage)) {
    x = static_cast<uint16_t>(x + Screen.ScrollOffsetX);  // 16-bit, wraps
    y = static_cast<uint16_t>(y + Screen.ScrollOffsetY);
  }
  platform::VbeSetDisplayStart(x, y);
}

// After a scroll: a locked page keeps its display start; the new offsets
// take effect when an unlocked page is shown.
void ShowScrolledView() {
  if (!ScrollLocked(Screen.ViewPage)) ShowView();
}

}  // namespace

uint16_t BankShiftForGranularity(uint16_t granularityKb) {
  // Halving 64 until it equals the granularity never ends for a value that
  // is not a power of two up to 64: stop at the first value not above it.
  if (granularityKb == 0) return 0;
  uint16_t shift = 0;
  for (uint16_t size = 64; size > granularityKb; size = static_cast<uint16_t>(size / 2)) ++shift;
  return shift;
}

int16_t VesaPresent() {
  platform::VbeGetControllerInfo(Screen.VbeInfo);
  return std::memcmp(Screen.VbeInfo.data() + vbe::VbeSignature, "VESA", 4) == 0 ? -1 : 0;
}

int32_t VideoMemoryBytes() {
  // TotalMemory is the high word; a count of 8000h units or more wraps to a
  // negative 32-bit value, as the 32-bit result always did.
  return static_cast<int32_t>(uint32_t{BlockWord(Screen.VbeInfo, vbe::TotalMemory)} << 16);
}

int16_t GetDrawPage() { return static_cast<int16_t>(Screen.DrawPage); }
int16_t GetMaxPage() { return Screen.MaxPage; }
int16_t GetBytesPerLine() { return static_cast<int16_t>(Screen.BytesPerLine); }
int16_t GetScreenHeight() { return static_cast<int16_t>(Screen.Height); }

void SetPixelFormat(int16_t code) {
  switch (code & 0xFF) {
    case 0: Screen.PixelShift = 0; break;
    case 1:
    case 2: Screen.PixelShift = 1; break;
    case 3: Screen.PixelShift = 2; break;
    default: return;
  }
  Screen.BytesPerPixel = static_cast<uint16_t>(1u << Screen.PixelShift);
}

void SetVideoMode(int16_t mode) {
  Screen.PageOffsetX = Screen.PageOffsetY = 0;
  Screen.ViewOffsetX = Screen.ViewOffsetY = 0;
  Screen.ScrollOffsetX = Screen.ScrollOffsetY = 0;

  const auto modeNumber = static_cast<uint16_t>(mode);
  if (modeNumber == Mode13h) {
    EnterMode13h();
  } else {
    EnterVesaMode(modeNumber);
  }
  SaveScreenGeometry();
  Screen.ModeHeight = Screen.Height;

  platform::MouseSetEventHandler(0x1F, MouseEventHandler);
  SetMouseRanges();

  Screen.DrawSegment = ScreenSegment;
  Screen.EmsCachedBank = NoEmsBank;
  uint16_t frame = 0;
  if (platform::EmsGetPageFrame(frame) == platform::EmsStatus::Ok) Screen.EmsFrameSegment = frame;

  BuildDefaultCursor();
  Screen.GraphicsShown = true;
}

void SetDrawPage(int16_t page) {
  Screen.DrawSegment = ScreenSegment;
  Screen.Width = Screen.ScreenWidth;
  Screen.BytesPerLine = Screen.ScreenBytesPerLine;
  Screen.Height = Screen.ScreenHeight;

  const auto wanted = static_cast<int8_t>(page & 0xFF);
  const auto clamped = static_cast<uint16_t>(std::clamp<int>(wanted, 0, Screen.MaxPage));
  Screen.DrawPage = clamped;
  Screen.PageOffsetY = static_cast<uint16_t>(clamped * Screen.Height);  // 16-bit, wraps
  Screen.PageOffsetX = 0;
}

void SetViewPage(int16_t page) {
  // Negative pages do not exist either: showing one would move the display
  // start to a wrapped-around line.
  if (page < 0 || page > Screen.MaxPage || static_cast<uint16_t>(page) == Screen.ViewPage) return;
  const auto shown = static_cast<uint16_t>(page);
  const bool handOffCursor = Mouse.CursorVisible == 1;
  const uint16_t oldViewX = Screen.ViewOffsetX;
  const uint16_t oldViewY = Screen.ViewOffsetY;

  Screen.ViewPage = shown;
  Screen.ViewOffsetY = static_cast<uint16_t>(shown * Screen.Height);  // 16-bit, wraps
  Screen.ViewOffsetX = 0;
  if (handOffCursor) BeginCursorHandoff(oldViewX, oldViewY);

  ShowView();
  if (handOffCursor) FinishCursorHandoff();
}

void SetScrollOffset(int16_t x, int16_t y) {
  Screen.ScrollOffsetX = ClampToWord(x);
  Screen.ScrollOffsetY = ClampToWord(y);
  ShowScrolledView();
}

void ScrollX(int16_t step) {
  Screen.ScrollOffsetX = ClampToWord(int32_t{Screen.ScrollOffsetX} + step);
  ShowScrolledView();
}

void ScrollY(int16_t step) {
  Screen.ScrollOffsetY = ClampToWord(int32_t{Screen.ScrollOffsetY} + step);
  ShowScrolledView();
}

// page & 31 is page mod 32 for negative pages as well.
void LockPageScroll(int16_t page) { Screen.ScrollLockMask |= 1u << (page & 31); }
void UnlockPageScroll(int16_t page) { Screen.ScrollLockMask &= ~(1u << (page & 31)); }

void SetVirtualScreen(int16_t width, int16_t height) {
  uint16_t bytesPerLine = 0, pixelsPerLine = 0, maxLines = 0;
  if (width != Screen.Width) {
    platform::VbeSetScanLineLength(static_cast<uint16_t>(width), bytesPerLine, pixelsPerLine, maxLines);
    Screen.Width = pixelsPerLine;
    Screen.BytesPerLine = static_cast<uint16_t>(pixelsPerLine << Screen.PixelShift);
  }
  platform::VbeGetScanLineLength(bytesPerLine, pixelsPerLine, maxLines);

  if (height != Screen.Height) {
    Screen.Height = static_cast<uint16_t>(height);
    if (height <= Screen.ModeHeight) Screen.Height = Screen.ModeHeight;
    if (height > maxLines) Screen.Height = maxLines;
  }
  // A zero height (no mode set, or a BIOS granting no lines) leaves one page
  // instead of dividing by zero; more than 256 pages cannot be numbered.
  const uint32_t pages = Screen.Height == 0 ? 1u : uint32_t{maxLines} / Screen.Height;
  Screen.MaxPage = static_cast<uint8_t>(std::clamp<uint32_t>(pages, 1, 256) - 1);

  SaveScreenGeometry();
  SetMouseRanges();
}

void SetClipRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Past the 16-bit coordinates nothing changes, and the engine's clip
  // arithmetic stays far from 32-bit overflow.
  Screen.Clip = {std::clamp<int32_t>(left, 0, 0x10000), std::clamp<int32_t>(top, 0, 0x10000),
                 std::clamp<int32_t>(right, -1, 0xFFFF), std::clamp<int32_t>(bottom, -1, 0xFFFF)};
}

void ClearClipRectangle() { Screen.Clip = {}; }
