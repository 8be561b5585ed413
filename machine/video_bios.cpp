// The adapter's video BIOS: the VESA BIOS Extensions (int 10h, AH = 4Fh)
// and the standard mode set and font query of int 10h.
//
// Without a VESA BIOS the 4Fh functions are not answered at all: AX comes
// back as it went in and no buffer is touched, as on a plain VGA.
#include <algorithm>
#include <array>
#include <cstring>

#include "machine/adapter.h"
#include "machine/devices.h"
#include "machine/machine.h"
#include "platform/video_bios.h"

namespace machine {

namespace {

using platform::VbeBlock;
using platform::VbeFailed;
using platform::VbeSuccess;

constexpr uint16_t WindowSegment = 0xA000;
constexpr uint16_t KeepMemoryBit = 0x8000;
constexpr uint16_t LinearBit = 0x4000;
constexpr uint16_t ModeNumberMask = 0x3FFF;
// Numbers below this are the standard BIOS modes.
constexpr uint16_t FirstVesaMode = 0x100;

// VESA mode attributes: supported, extended information present, colour, graphics.
constexpr uint16_t ModeAttributes = 0x001B;
constexpr uint16_t LinearBufferAttribute = 0x0080;
// Window attributes: bit 0 exists, bit 1 readable, bit 2 writeable.
constexpr uint8_t WindowExistsBit = 0x01, WindowReadableBit = 0x02, WindowWriteableBit = 0x04;
constexpr uint8_t PlanarModel = 3;
constexpr uint8_t PackedPixelModel = 4;
constexpr uint8_t DirectColourModel = 6;

void PutWord(VbeBlock block, size_t offset, uint16_t value) {
  block[offset] = static_cast<uint8_t>(value & 0xFF);
  block[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutFarPointer(VbeBlock block, size_t offset, uint16_t segment, uint16_t pointerOffset) {
  PutWord(block, offset, pointerOffset);
  PutWord(block, offset + 2, segment);
}

uint16_t FunctionNumber(uint8_t function) { return static_cast<uint16_t>(0x4F00 | function); }

uint32_t MemoryBytes() { return Adapter().MemoryBytes; }

uint16_t ClampToWord(uint32_t value) { return static_cast<uint16_t>(std::min<uint32_t>(value, 0xFFFF)); }

// Character cell of a graphics mode, by its height as the BIOS text output would use.
uint8_t CharacterHeight(uint16_t height) { return height < 350 ? 8 : height < 400 ? 14 : 16; }

// Video memory is shared out among the planes of a planar mode: lines and
// display starts count in one plane's bytes.
uint32_t PlaneBytes(const ModeEntry& mode) { return MemoryBytes() / PlaneCount(mode); }

uint8_t MemoryModel(const ModeEntry& mode) {
  if (IsPlanar(mode)) return PlanarModel;
  return mode.BitsPerPixel == 8 ? PackedPixelModel : DirectColourModel;
}

// Attributes of windows A and B: the rights each has, none for a window the
// adapter lacks.
std::array<uint8_t, 2> WindowAttributes(WindowLayout layout) {
  constexpr uint8_t Both = WindowExistsBit | WindowReadableBit | WindowWriteableBit;
  switch (layout) {
    case WindowLayout::Split: return {WindowExistsBit | WindowReadableBit, WindowExistsBit | WindowWriteableBit};
    case WindowLayout::Single: return {Both, 0};
    case WindowLayout::Both: break;
  }
  return {Both, Both};
}

void FillModeInfo(const ModeEntry& mode, VbeBlock info) {
  const auto& profile = Adapter().CardProfile;
  const uint32_t bytesPerLine = LineBytes(mode, mode.Width);
  const auto windows = WindowAttributes(profile.Windows);
  std::fill(info.begin(), info.end(), uint8_t{0});
  const bool linear = mode.LinearBuffer.value_or(profile.LinearBuffer);
  PutWord(info, 0x00, ModeAttributes | (linear ? LinearBufferAttribute : 0));
  info[0x02] = windows[0];
  info[0x03] = windows[1];
  PutWord(info, 0x04, profile.GranularityKB);
  PutWord(info, 0x06, 64);
  PutWord(info, 0x08, WindowSegment);
  PutWord(info, 0x0A, HasWindowB() ? WindowSegment : 0);
  PutWord(info, 0x10, static_cast<uint16_t>(bytesPerLine));
  PutWord(info, 0x12, mode.Width);
  PutWord(info, 0x14, mode.Height);
  info[0x16] = 8;
  info[0x17] = mode.CharacterHeight != 0 ? mode.CharacterHeight : CharacterHeight(mode.Height);
  info[0x18] = static_cast<uint8_t>(PlaneCount(mode));
  info[0x19] = mode.BitsPerPixel;
  info[0x1A] = 1;  // banks
  info[0x1B] = MemoryModel(mode);
  // The profile guarantees one page fits, so this is at least 0.
  info[0x1D] = static_cast<uint8_t>(std::min<uint32_t>(255, PlaneBytes(mode) / (bytesPerLine * mode.Height) - 1));
  info[0x1E] = 1;  // reserved, 1 by the VESA layout
  info[0x1F] = mode.RedMaskSize;
  info[0x20] = mode.RedFieldPosition;
  info[0x21] = mode.GreenMaskSize;
  info[0x22] = mode.GreenFieldPosition;
  info[0x23] = mode.BlueMaskSize;
  info[0x24] = mode.BlueFieldPosition;
  if (mode.BitsPerPixel == 15) info[0x25] = 1, info[0x26] = 15;
  if (mode.BitsPerPixel == 32) info[0x25] = 8, info[0x26] = 24;
}

bool VesaPresent() { return Adapter().CardProfile.HasVesa; }

bool WindowExists(uint8_t window) { return window < Adapter().WindowCount; }

bool VesaModeActive() { return Adapter().VesaMode != nullptr; }

bool SetStandardMode(uint8_t mode, bool keepMemory) {
  AdapterState& adapter = Adapter();
  switch (mode) {
    case 0x00: case 0x01: SetTextScreen(40, mode, keepMemory); return true;
    case 0x02: case 0x03: SetTextScreen(80, mode, keepMemory); return true;
    case 0x12: case 0x13:
      BeginModeSet(keepMemory);
      adapter.Screen = mode == 0x12 ? ScreenKind::Planar16 : ScreenKind::Mode13;
      adapter.ModeNumber = mode;
      return true;
    default: return false;
  }
}

bool SetVesaMode(uint16_t number, bool keepMemory) {
  const ModeEntry* mode = FindVesaMode(number);
  if (!mode) return false;
  BeginModeSet(keepMemory);
  AdapterState& adapter = Adapter();
  adapter.Screen = ScreenKind::Vesa;
  adapter.ModeNumber = number;
  adapter.VesaMode = mode;
  adapter.PixelsPerLine = mode->Width;
  adapter.BytesPerLine = static_cast<uint16_t>(LineBytes(*mode, mode->Width));
  return true;
}

void ReportScanLine(uint16_t& bytesPerLine, uint16_t& pixelsPerLine, uint16_t& maxLines) {
  const AdapterState& adapter = Adapter();
  bytesPerLine = adapter.BytesPerLine;
  pixelsPerLine = adapter.PixelsPerLine;
  maxLines = adapter.BytesPerLine ? ClampToWord(PlaneBytes(*adapter.VesaMode) / adapter.BytesPerLine) : 0;
}

// A logical line is granted when it is at least as wide as the mode, its
// bytes stay a positive 16-bit number and the mode's height still fits.
bool ScanLineFits(const ModeEntry& mode, uint16_t pixels) {
  const uint32_t bytes = LineBytes(mode, pixels);
  return pixels >= mode.Width && bytes <= 32767 && uint64_t{bytes} * mode.Height <= PlaneBytes(mode);
}

}  // namespace

}  // namespace machine

namespace platform {

using machine::Adapter;
using machine::LogRequest;
using machine::Request;

uint16_t VbeGetControllerInfo(VbeBlock info) {
  LogRequest(Request::VbeControllerInfo);
  if (!machine::VesaPresent()) return machine::FunctionNumber(0x00);
  const auto& profile = Adapter().CardProfile;
  std::fill(info.begin(), info.end(), uint8_t{0});
  std::memcpy(info.data(), "VESA", 4);
  machine::PutWord(info, 0x04, profile.VbeVersion);
  machine::PutFarPointer(info, 0x06, machine::RomSegment, machine::RomOemStringOffset);
  // Capabilities (0Ah, 32-bit) stay 0: a fixed 6-bit DAC, VGA compatible.
  machine::PutFarPointer(info, 0x0E, machine::RomSegment, machine::RomModeListOffset);
  machine::PutWord(info, 0x12, static_cast<uint16_t>(machine::MemoryBytes() >> 16));
  return VbeSuccess;
}

uint16_t VbeGetModeInfo(uint16_t mode, VbeBlock info) {
  LogRequest(Request::VbeModeInfo, mode);
  if (!machine::VesaPresent()) return machine::FunctionNumber(0x01);
  const machine::ModeEntry* entry = machine::FindVesaMode(mode);
  if (!entry) return VbeFailed;
  machine::FillModeInfo(*entry, info);
  return VbeSuccess;
}

uint16_t VbeSetMode(uint16_t modeBits) {
  LogRequest(Request::VbeSetMode, modeBits);
  if (!machine::VesaPresent()) return machine::FunctionNumber(0x02);
  // No linear frame buffer is ever mapped, whatever the attributes say: the
  // machine has no address space above 1 MB to put it in.
  if (modeBits & machine::LinearBit) return VbeFailed;
  const bool keepMemory = (modeBits & machine::KeepMemoryBit) != 0;
  const uint16_t number = modeBits & machine::ModeNumberMask;
  const bool set = number < machine::FirstVesaMode
                       ? machine::SetStandardMode(static_cast<uint8_t>(number), keepMemory)
                       : machine::SetVesaMode(number, keepMemory);
  return set ? VbeSuccess : VbeFailed;
}

uint16_t VbeGetMode(uint16_t& mode) {
  LogRequest(Request::VbeGetMode);
  if (!machine::VesaPresent()) return machine::FunctionNumber(0x03);
  mode = Adapter().ModeNumber;
  return VbeSuccess;
}

uint16_t VbeSetWindow(uint8_t window, uint16_t position) {
  LogRequest(Request::VbeSetWindow, window, position);
  if (!machine::VesaPresent()) return machine::FunctionNumber(0x05);
  auto& adapter = Adapter();
  const uint64_t start = uint64_t{position} * adapter.WindowStep;
  if (!machine::WindowExists(window) || start >= adapter.MemoryBytes) return VbeFailed;
  adapter.Window[window] = position;
  machine::PlaceWindow(window);
  return VbeSuccess;
}

uint16_t VbeGetWindow(uint8_t window, uint16_t& position) {
  LogRequest(Request::VbeGetWindow, window);
  if (!machine::VesaPresent()) return machine::FunctionNumber(0x05);
  if (!machine::WindowExists(window)) return VbeFailed;
  position = Adapter().Window[window];
  return VbeSuccess;
}

uint16_t VbeSetScanLineLength(uint16_t pixels, uint16_t& bytesPerLine, uint16_t& pixelsPerLine, uint16_t& maxLines) {
  LogRequest(Request::VbeSetScanLine, pixels);
  if (!machine::VesaPresent()) return machine::FunctionNumber(0x06);
  auto& adapter = Adapter();
  const bool granted = machine::VesaModeActive() && machine::ScanLineFits(*adapter.VesaMode, pixels);
  if (granted) {
    adapter.PixelsPerLine = pixels;
    adapter.BytesPerLine = static_cast<uint16_t>(machine::LineBytes(*adapter.VesaMode, pixels));
  }
  machine::ReportScanLine(bytesPerLine, pixelsPerLine, maxLines);
  return granted ? VbeSuccess : VbeFailed;
}

uint16_t VbeGetScanLineLength(uint16_t& bytesPerLine, uint16_t& pixelsPerLine, uint16_t& maxLines) {
  LogRequest(Request::VbeGetScanLine);
  if (!machine::VesaPresent()) return machine::FunctionNumber(0x06);
  machine::ReportScanLine(bytesPerLine, pixelsPerLine, maxLines);
  return machine::VesaModeActive() ? VbeSuccess : VbeFailed;
}

uint16_t VbeSetDisplayStart(uint16_t firstPixel, uint16_t firstLine) {
  LogRequest(Request::VbeSetDisplayStart, firstPixel, firstLine);
  if (!machine::VesaPresent()) return machine::FunctionNumber(0x07);
  auto& adapter = Adapter();
  if (!machine::VesaModeActive()) return VbeFailed;
  const machine::ModeEntry& mode = *adapter.VesaMode;
  const uint64_t start = uint64_t{firstLine} * adapter.BytesPerLine + machine::PixelByte(mode, firstPixel);
  if (start >= machine::PlaneBytes(mode)) return VbeFailed;
  adapter.StartPixel = firstPixel;
  adapter.StartLine = firstLine;
  return VbeSuccess;
}

uint16_t VbeGetDisplayStart(uint16_t& firstPixel, uint16_t& firstLine) {
  LogRequest(Request::VbeGetDisplayStart);
  if (!machine::VesaPresent()) return machine::FunctionNumber(0x07);
  firstPixel = Adapter().StartPixel;
  firstLine = Adapter().StartLine;
  return machine::VesaModeActive() ? VbeSuccess : VbeFailed;
}

void BiosSetMode(uint8_t mode) {
  LogRequest(Request::BiosSetMode, mode);
  machine::SetStandardMode(mode, /*keepMemory=*/false);  // unknown modes are ignored
}

FarAddress BiosGetFontAddress(uint8_t selector) {
  LogRequest(Request::BiosFontAddress, selector);
  switch (selector) {
    case 0x02: return {machine::RomSegment, machine::RomFont8x14Offset};
    case 0x03: return {machine::RomSegment, machine::RomFont8x8Offset};
    case 0x06: return {machine::RomSegment, machine::RomFont8x16Offset};
    default: return {};
  }
}

}  // namespace platform
