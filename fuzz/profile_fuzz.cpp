// Adapter profiles on any text: parsed, and a profile that parses is booted
// and every mode it lists is set and drawn on, on its first and its last
// page that SetDrawPage can name, and shown. A mark on each of those pages
// must read back as written after all are drawn: a profile whose pages
// overlap is a finding, not only one that crashes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "gfx/library_state.h"
#include "machine/input.h"
#include "machine/machine.h"
#include "machine/profile.h"
#include "offscreen/offscreen_state.h"
#include "video/framebuffer.h"
#include "video/mouse.h"
#include "video/screen_state.h"
#include "video/shapes.h"

namespace {

// SetDrawPage reads its page as a signed byte.
constexpr int16_t LastNamedPage = 127;
// A mode set clears up to 256 MB: a thousand of them would be a timeout of
// the harness, not of the machine. Cards of the era list fewer than 64.
constexpr size_t ModesDrawn = 64;

int16_t PixelFormatFor(uint8_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 15: return 1;
    case 16: return 2;
    case 32: return 3;
    default: return 0;
  }
}

// A different mark on each page, at its first and last pixel: an index in
// 8 bits, else green and blue of 5 bits, which every depth keeps.
int32_t MarkOf(int16_t page) {
  if (Screen.BitsPerPixel == 8) return page + 1;
  return (page / 31) << 8 | (page % 31 + 1);
}

// The last pixel the 16-bit coordinates can name: a profile may list modes
// of more than 32767 lines.
int16_t LastCoordinate(uint16_t size) { return static_cast<int16_t>(std::min<int>(size, INT16_MAX + 1) - 1); }

void MarkPages(int16_t lastPage) {
  const int16_t right = LastCoordinate(Screen.Width), bottom = LastCoordinate(Screen.Height);
  for (int16_t page = 0; page <= lastPage; ++page) {
    SetDrawPage(page);
    PutPixel(0, 0, MarkOf(page));
    PutPixel(right, bottom, MarkOf(page));
  }
  for (int16_t page = 0; page <= lastPage; ++page) {
    SetDrawPage(page);
    if (GetPixel(0, 0) != MarkOf(page) || GetPixel(right, bottom) != MarkOf(page)) {
      std::fprintf(stderr, "mode %dx%dx%d: page %d drawn over by another\n", Screen.Width, Screen.Height,
                   Screen.BitsPerPixel, page);
      std::abort();
    }
  }
}

void DrawEveryMode(const machine::Profile& profile) {
  const size_t count = std::min(profile.Modes.size(), ModesDrawn);
  for (const machine::ModeEntry& mode : std::span(profile.Modes).first(count)) {
    SetPixelFormat(PixelFormatFor(mode.BitsPerPixel));
    SetVideoMode(static_cast<int16_t>(mode.Number));
    // A planar mode (or a refused one) leaves no packed pixels to draw.
    if (machine::IsPlanar(mode) || Screen.Width == 0 || Screen.BitsPerPixel != mode.BitsPerPixel) continue;
    const int16_t lastPage = std::min<int16_t>(GetMaxPage(), LastNamedPage);
    MarkPages(lastPage);
    SetDrawPage(lastPage);
    DrawLine(0, 0, static_cast<int16_t>(Screen.Width - 1), static_cast<int16_t>(Screen.Height - 1), 7, 0xFFFF);
    FillBox(static_cast<int16_t>(Screen.Width - 20), static_cast<int16_t>(Screen.Height - 20),
            static_cast<int16_t>(Screen.Width + 20), static_cast<int16_t>(Screen.Height + 20), 3);
    SetViewPage(lastPage);
    SetViewPage(0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto profile = machine::ParseProfile(text, "fuzz.profile", error);
  if (!profile) return 0;
  machine::Boot(*profile, {});
  ResetScreenState();
  ResetMouseState();
  ResetLibraryState();
  ResetOffscreenState();
  machine::PushKey("x");
  try {
    DrawEveryMode(*profile);
  } catch (const machine::ProgramEnd&) {
  }
  return 0;
}
