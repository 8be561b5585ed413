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
  uint8_t BitsPerPixel = 8;
  uint8_t RedMaskSize = 0, RedFieldPosition = 0;
  uint8_t GreenMaskSize = 0, GreenFieldPosition = 0;
  uint8_t BlueMaskSize = 0, BlueFieldPosition = 0;
};

struct Profile {
  std::string Name = "default";
  bool HasVesa = true;
  uint16_t VbeVersion = 0x0200;
  std::string OemName = "retrovga emulated adapter";
  uint32_t VideoMemoryKB = 8192;   // a multiple of 64
  uint16_t GranularityKB = 64;
  double RefreshHz = 70.0;
  std::vector<ModeEntry> Modes;
  uint32_t EmsKB = 4096;           // 0: no EMS driver
  uint32_t XmsKB = 16384;          // 0: no XMS driver
};

// `nameOrPath` is a profile name (profiles/<name>.profile) or a file path.
// On failure returns nothing and sets `error` to a one-line reason.
std::optional<Profile> LoadProfile(std::string_view nameOrPath, std::string& error);
// Parses profile text; `origin` names it in error messages.
std::optional<Profile> ParseProfile(std::string_view text, std::string_view origin, std::string& error);

}  // namespace machine
