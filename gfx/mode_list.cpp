#include "gfx/mode_list.h"

#include "platform/video_bios.h"
#include "video/screen_state.h"

std::optional<uint16_t> FindListedMode(ModeInfoBuffer& info,
                                       const std::function<bool(uint16_t, const ModeInfoBuffer&)>& take) {
  constexpr uint16_t FirstListedMode = 0x100;
  constexpr uint16_t LastListedMode = 0x400;
  info.fill(0);
  for (uint16_t mode = FirstListedMode; mode <= LastListedMode; ++mode) {
    platform::VbeGetModeInfo(mode, info);
    // Unknown modes leave the block as it was: the width cleared after every
    // mode not taken is what tells them apart.
    if (BlockWord(info, vbe::XResolution) != 0 && take(mode, info)) return mode;
    info[vbe::XResolution] = info[vbe::XResolution + 1] = 0;
  }
  return std::nullopt;
}
