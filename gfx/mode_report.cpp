// The VESA mode report: one line of text per listed mode.
#include "gfx/mode_report.h"

#include <cstdio>

#include "gfx/mode_list.h"
#include "gfx/mode_select.h"
#include "video/screen_state.h"

namespace {

// "640x480 8 Bits (101h)": the depth as a signed number, with the blank
// that stands in for its sign.
std::string DescribeMode(uint16_t mode, const ModeInfoBuffer& info) {
  char text[48];
  std::snprintf(text, sizeof text, "%ux%u %u Bits (%Xh)", unsigned{BlockWord(info, vbe::XResolution)},
                unsigned{BlockWord(info, vbe::YResolution)}, unsigned{info[vbe::BitsPerPixel]}, unsigned{mode});
  return text;
}

}  // namespace

std::string VesaModeName(int16_t n) {
  if (VesaPresent() == 0) EndForMissingVesa();
  if (n < 0) return {};
  ModeInfoBuffer info{};
  int16_t count = 0;
  const auto found = FindListedMode(info, [&](uint16_t, const ModeInfoBuffer&) { return count++ == n; });
  return found ? DescribeMode(*found, info) : std::string{};
}
