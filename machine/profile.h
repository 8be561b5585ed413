// Adapter profiles: the facts of one emulated machine, loaded from a data
// file in profiles/ (see docs/profiles.md for the format).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

struct ModeEntry {
  uint16_t Number = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t BitsPerPixel = 8;  // 4 (planar), 8, 15, 16 or 32
  uint8_t RedMaskSize = 0, RedFieldPosition = 0;
  uint8_t GreenMaskSize = 0, GreenFieldPosition = 0;
  uint8_t BlueMaskSize = 0, BlueFieldPosition = 0;
  // What the mode information reports where a card differs from its own
  // rule: unset, the linear-buffer attribute is the profile's and the
  // character height follows the mode's height.
  std::optional<bool> LinearBuffer;
  uint8_t CharacterHeight = 0;  // 0: by the mode's height
};

// A 4-bit mode is planar: four planes each hold one bit of every pixel, a
// byte of a plane covering 8 pixels of a line.
inline constexpr uint8_t PlanarBitsPerPixel = 4;
inline constexpr uint32_t PlanarPlanes = 4;

bool IsPlanar(const ModeEntry& mode);
// Bytes one pixel is stored in: 1, 2 or 4; 0 in a planar mode.
uint32_t BytesPerPixel(const ModeEntry& mode);
// 4 for a planar mode, else 1: video memory is shared out among them.
uint32_t PlaneCount(const ModeEntry& mode);
// Bytes of one line of `pixels` pixels, in one plane of a planar mode.
uint32_t LineBytes(const ModeEntry& mode, uint32_t pixels);
// The byte of its line that `pixel` starts in, in one plane of a planar mode.
uint32_t PixelByte(const ModeEntry& mode, uint32_t pixel);

// How a program reaches video memory through the windows at A000h.
enum class WindowLayout {
  Both,    // windows A and B both read and write
  Split,   // window A only reads, window B only writes
  Single,  // window A reads and writes; there is no window B
};

struct Profile {
  std::string Name = "default";
  bool HasVesa = true;
  uint16_t VbeVersion = 0x0200;
  std::string OemName = "retrovga emulated adapter";
  uint32_t VideoMemoryKB = 8192;   // a multiple of 64
  uint16_t GranularityKB = 64;
  double RefreshHz = 70.0;
  WindowLayout Windows = WindowLayout::Both;
  bool LinearBuffer = false;       // what the mode attributes report; never mapped
  std::vector<ModeEntry> Modes;
  uint32_t EmsKB = 4096;           // 0: no EMS driver
  uint32_t XmsKB = 16384;          // 0: no XMS driver
};

// `nameOrPath` is a profile name (<name>.profile in the first of
// ProfileFolders() that has it, else the library's built-in copy) or a file
// path.
// On failure returns nothing and sets `error` to a one-line reason.
std::optional<Profile> LoadProfile(std::string_view nameOrPath, std::string& error);
// Parses profile text; `origin` names it in error messages.
std::optional<Profile> ParseProfile(std::string_view text, std::string_view origin, std::string& error);

}  // namespace machine
