/*
 * Boots the emulated machine into a requested mode and exposes its screen as a benchmark side.
 * BootProject comes first, since ProjectView and the side's reset work on the mode it leaves in
 * the global Screen. The profile it boots is the default one, extended with the library sizes it
 * lacks.
 */
#include "bench/project_screen.h"

#include <stdexcept>
#include <string>

#include "gfx/library_state.h"
#include "gfx/mode_select.h"
#include "machine/devices.h"
#include "machine/machine.h"
#include "offscreen/offscreen_state.h"
#include "video/mouse.h"
#include "video/screen_state.h"
#include "video/shapes.h"

namespace bench {

namespace {

bool HasMode(const machine::Profile& profile, ModeSize size, uint8_t bits) {
  for (const auto& mode : profile.Modes) {
    if (mode.Width == size.Width && mode.Height == size.Height && mode.BitsPerPixel == bits) return true;
  }
  return false;
}

const machine::ModeEntry* FirstModeOfDepth(const machine::Profile& profile, uint8_t bits) {
  for (const auto& mode : profile.Modes) {
    if (mode.BitsPerPixel == bits) return &mode;
  }
  return nullptr;
}

// The default card lacks a few 32-bit sizes (320x200, 640x400); the scaling
// table wants every size in both depths, so they are added with the pixel
// layout of the card's other modes of that depth.
machine::Profile BenchProfile() {
  std::string error;
  auto loaded = machine::LoadProfile("default", error);
  if (!loaded) throw std::runtime_error("default profile: " + error);
  machine::Profile profile = *loaded;
  uint16_t nextNumber = 0x1F0;
  for (const uint8_t bits : {uint8_t{8}, uint8_t{32}}) {
    const machine::ModeEntry* model = FirstModeOfDepth(profile, bits);
    // Without a mode of this depth there is no pixel layout to copy, so nothing is added for it.
    if (!model) continue;
    // A copy, because push_back below may move the vector's storage and leave `model` dangling.
    const machine::ModeEntry layout = *model;
    for (const ModeSize size : LibraryModeSizes) {
      if (HasMode(profile, size, bits)) continue;
      machine::ModeEntry added = layout;
      // The counter runs on across both depths, so no two added modes share a number.
      added.Number = nextNumber++;
      added.Width = size.Width;
      added.Height = size.Height;
      profile.Modes.push_back(added);
    }
  }
  return profile;
}

}  // namespace

void BootProject(uint16_t width, uint16_t height, int16_t depth, ModeSetter setMode, double refreshHz) {
  // The profile is loaded once per process. Each boot changes its own copy, so a refresh rate
  // given for one case does not carry over to the next.
  static const machine::Profile benchProfile = BenchProfile();
  machine::Profile profile = benchProfile;
  if (refreshHz > 0) profile.RefreshHz = refreshHz;
  machine::Boot(profile, machine::BootOptions{});
  // The library's state is global and outlives a boot, so it is reset along with the machine.
  ResetScreenState();
  ResetMouseState();
  ResetLibraryState();
  ResetOffscreenState();
  int16_t setDepth = depth;
  try {
    if (setMode) {
      setMode(setDepth);
    } else {
      SetGraphicsMode(static_cast<int16_t>(width), static_cast<int16_t>(height), setDepth);
    }
  } catch (const machine::ProgramEnd&) {
    // A mode procedure that ends the program counts as a failed mode: -1 makes the check below
    // throw.
    setDepth = -1;
  }
  // The size is compared as well as the depth, since `setMode` receives no size and may set
  // another one than the caller named.
  if (setDepth != depth || Screen.Width != width || Screen.Height != height) {
    throw std::runtime_error("cannot set " + std::to_string(width) + "x" + std::to_string(height) +
                             "x" + std::to_string(depth));
  }
}

PixelView ProjectView() {
  // The geometry is read from Screen at the time of the call, so a view taken before another mode
  // was set no longer describes the screen.
  const auto memory = machine::VideoMemory();
  return PixelView{memory.data(), Screen.BytesPerLine, Screen.Width, Screen.Height, Screen.BytesPerPixel};
}

Side ProjectSide(std::function<void()> run, uint32_t background) {
  Side side;
  side.Name = "project";
  side.Reset = [background] { ClearScreen(static_cast<int32_t>(background)); };
  side.Run = std::move(run);
  side.Changed = ChangedPixels(ProjectView, background);
  return side;
}

}  // namespace bench
