// Font selection: the BIOS fonts and fonts in caller memory.
#include "video/font.h"

#include <array>

#include "platform/realmode.h"
#include "platform/video_bios.h"
#include "video/screen_state.h"

namespace {

struct RomFont {
  uint8_t Selector;  // BH of the BIOS font request
  uint16_t Height;
};

// Indexed by the size code.
constexpr std::array<RomFont, 3> RomFonts{{{0x03, 8}, {0x06, 16}, {0x02, 14}}};

}  // namespace

void SelectRomFont(int16_t size) {
  if (size < 0 || size >= static_cast<int16_t>(RomFonts.size())) return;
  const RomFont& font = RomFonts[static_cast<size_t>(size)];
  Screen.CurrentFont.Table = platform::BiosGetFontAddress(font.Selector);
  Screen.CurrentFont.FontWidth = 8;
  Screen.CurrentFont.FontHeight = font.Height;
}

void SetUserFont(uint16_t offset, uint16_t segment) {
  std::array<uint8_t, 4> header{};
  platform::ReadReal({segment, offset}, header);
  Screen.CurrentFont.FontWidth = static_cast<uint16_t>(header[0] | header[1] << 8);
  Screen.CurrentFont.FontHeight = static_cast<uint16_t>(header[2] | header[3] << 8);
  // The glyphs follow the two words; the offset wraps inside the segment.
  Screen.CurrentFont.Table = {segment, static_cast<uint16_t>(offset + 4)};
}
