// Mode selection: the search of the VESA mode list, and the way back to text.
#include "gfx/mode_select.h"

#include <optional>

#include "gfx/library_state.h"
#include "gfx/mode_list.h"
#include "offscreen/program_end.h"
#include "video/font.h"
#include "video/screen_state.h"

namespace {

constexpr int16_t Mode13h = 0x13;

constexpr int16_t RomFont8x8 = 0;
constexpr int16_t RomFont8x16 = 1;

struct MaskSizes {
  uint8_t Red, Green, Blue;
};

// The channel widths a mode must report for a depth; none for 8 bits, where
// they are not compared.
std::optional<MaskSizes> RequiredMasks(int16_t depth) {
  // Depth and masks must both agree: a mode reporting 16 bits per pixel with 5-5-5 masks matches
  // neither 15 nor 16.
  switch (depth) {
    case 15: return MaskSizes{5, 5, 5};
    case 16: return MaskSizes{5, 6, 5};
    case 32: return MaskSizes{8, 8, 8};
    default: return std::nullopt;
  }
}

bool SupportedDepth(int16_t depth) { return depth == 8 || depth == 15 || depth == 16 || depth == 32; }

bool Matches(const ModeInfoBuffer& info, int16_t width, int16_t height, int16_t depth) {
  // The casts compare the sizes as unsigned 16-bit words, as the block holds them; a width of -1
  // would look for 65535.
  if (BlockWord(info, vbe::XResolution) != static_cast<uint16_t>(width) ||
      BlockWord(info, vbe::YResolution) != static_cast<uint16_t>(height) || info[vbe::BitsPerPixel] != depth) {
    return false;
  }
  const auto masks = RequiredMasks(depth);
  // Without required masks, size and depth alone have already settled the match.
  return !masks || (info[vbe::RedMaskSize] == masks->Red && info[vbe::GreenMaskSize] == masks->Green &&
                    info[vbe::BlueMaskSize] == masks->Blue);
}

// Exit status of a program that found no display mode to run in.
constexpr int NoModeStatus = 1;

void SetModeWithFont(int16_t width, int16_t height, int16_t& depth, std::optional<int16_t> font) {
  // Must come before the font choice below, since SetGraphicsMode ends by selecting the 8x16 font;
  // with no font given, that one stays.
  SetGraphicsMode(width, height, depth);
  if (font) SelectRomFont(*font);
}

}  // namespace

void EndForMissingVesa() { EndWithMessage("VESA not supported", true, NoModeStatus); }

void SetGraphicsMode(int16_t width, int16_t height, int16_t& depth) {
  if (VesaPresent() == 0) EndForMissingVesa();
  // Done before the format and the search, which both use the corrected value: 24 becomes 8, so
  // the format code is 0 and only 8-bit modes can match.
  if (!SupportedDepth(depth)) depth = 8;
  SelectColourDepth(depth);

  ModeInfoBuffer info{};
  // The predicate goes by the block's contents alone; a successful walk leaves the accepted block
  // in info, and the size is read from it below.
  const auto found = FindListedMode(info, [&](uint16_t, const ModeInfoBuffer& listed) {
    return Matches(listed, width, height, depth);
  });
  int16_t mode = 0;
  if (found) {
    mode = static_cast<int16_t>(*found);
    Library.GraphicsWidth = static_cast<int16_t>(BlockWord(info, vbe::XResolution));
    Library.GraphicsHeight = static_cast<int16_t>(BlockWord(info, vbe::YResolution));
  } else if (width == 320 && height == 200 && depth == 8) {
    // Tried only after the whole list has failed. The walk clears the width of each refused mode,
    // so info has no size to offer and it is written out here.
    mode = Mode13h;
    Library.GraphicsWidth = 320;
    Library.GraphicsHeight = 200;
  } else {
    // Does not return, so the initial mode 0 never reaches SetVideoMode.
    EndWithMessage("VESA Mode not supported", false, NoModeStatus);
  }
  SetVideoMode(mode);
  SelectRomFont(RomFont8x16);
}

// A depth of 24 becomes 8 and can still end in mode 13h; a depth of 16 needs a listed mode.
void SetMode320x200(int16_t& depth) { SetModeWithFont(320, 200, depth, RomFont8x8); }
void SetMode320x240(int16_t& depth) { SetModeWithFont(320, 240, depth, RomFont8x8); }
void SetMode320x400(int16_t& depth) { SetModeWithFont(320, 400, depth, RomFont8x8); }
void SetMode320x480(int16_t& depth) { SetModeWithFont(320, 480, depth, std::nullopt); }
void SetMode400x300(int16_t& depth) { SetModeWithFont(400, 300, depth, std::nullopt); }
void SetMode512x384(int16_t& depth) { SetModeWithFont(512, 384, depth, std::nullopt); }
void SetMode640x350(int16_t& depth) { SetModeWithFont(640, 350, depth, std::nullopt); }
void SetMode640x400(int16_t& depth) { SetModeWithFont(640, 400, depth, std::nullopt); }
void SetMode640x480(int16_t& depth) { SetModeWithFont(640, 480, depth, std::nullopt); }
void SetMode800x600(int16_t& depth) { SetModeWithFont(800, 600, depth, std::nullopt); }
void SetMode1024x768(int16_t& depth) { SetModeWithFont(1024, 768, depth, std::nullopt); }
void SetMode1152x864(int16_t& depth) { SetModeWithFont(1152, 864, depth, std::nullopt); }
void SetMode1280x1024(int16_t& depth) { SetModeWithFont(1280, 1024, depth, std::nullopt); }
void SetMode1600x1200(int16_t& depth) { SetModeWithFont(1600, 1200, depth, std::nullopt); }

// Unlike SetGraphicsMode, this leaves the caller's variable alone: 24 passed directly selects code
// 0 and stays 24.
void SelectColourDepth(int16_t depth) {
  switch (depth) {
    case 15: Library.PixelFormatCode = 1; break;
    case 16: Library.PixelFormatCode = 2; break;
    case 32: Library.PixelFormatCode = 3; break;
    default: Library.PixelFormatCode = 0; break;
  }
  SetPixelFormat(Library.PixelFormatCode);
}
