/*
 * Turns one fuzz input into a machine state and a file, then runs a reader on both. PrepareMachine
 * comes first and splits the input; the callback run by RunAsProgram then writes the file part
 * with WriteFuzzFile and passes the name to the reader. The machine, screen and library states are
 * global, so every accepted input boots and resets them, while the profile and the base of the
 * file name are made once per process.
 */
#include "fuzz/fuzz_machine.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "gfx/library_state.h"
#include "gfx/mode_select.h"
#include "machine/input.h"
#include "machine/machine.h"
#include "offscreen/ems.h"
#include "offscreen/images.h"
#include "offscreen/offscreen_state.h"
#include "video/framebuffer.h"
#include "video/mouse.h"
#include "video/screen_state.h"

namespace {

struct ScreenChoice {
  int16_t Width, Height, Depth;
};
constexpr std::array<ScreenChoice, 8> Screens{{
    {320, 240, 8}, {320, 240, 15}, {320, 240, 16}, {320, 240, 32},
    {1024, 768, 8}, {1024, 768, 15}, {1024, 768, 16}, {1024, 768, 32}}};

// Loaded once: the profile file is read from disk.
const machine::Profile& DefaultProfile() {
  // A failed load aborts inside the initialiser, so the dereference below always finds a value.
  static const std::optional<machine::Profile> profile = [] {
    std::string error;
    auto loaded = machine::LoadProfile("default", error);
    if (!loaded) {
      std::fprintf(stderr, "fuzz: %s\n", error.c_str());
      std::abort();
    }
    return loaded;
  }();
  return *profile;
}

// Little-endian and signed: bytes FF FF give 65535, which narrows to -1. The caller must ensure
// that at + 1 is inside data.
int16_t WordAt(std::span<const uint8_t> data, size_t at) {
  return static_cast<int16_t>(data[at] | data[at + 1] << 8);
}

enum class Target { Screen, PageOne, EmsSurface, EmsBeyondAllocation, VirtualScreen, Count };

// The surfaces are smaller than the screen, so pictures are clipped on
// them at other places than on the screen.
void SelectTarget(Target target) {
  constexpr int16_t Width = 300, Height = 180;
  // Needs the mode already set, since the size follows its pixel depth; at 4 bytes a pixel it is
  // 216000, too large for 16 bits.
  const int32_t surfaceBytes = int32_t{Width} * Height * Screen.BytesPerPixel;
  switch (target) {
    case Target::Screen: return;
    case Target::PageOne: SetDrawPage(1); return;
    case Target::EmsSurface:
      SetEmsTarget(static_cast<int16_t>(EmsAlloc(surfaceBytes)), Width, Height);
      return;
    case Target::EmsBeyondAllocation:
      // One page of 16 KB under a surface of megabytes.
      SetEmsTarget(static_cast<int16_t>(EmsAlloc(1)), 2000, 1500);
      return;
    case Target::VirtualScreen:
      DefineVirtualScreen(EmsAlloc(surfaceBytes), Width, Height, 1);
      DrawToVirtualScreen(1);
      return;
    case Target::Count: return;
  }
}

}  // namespace

bool PrepareMachine(std::span<const uint8_t> data, FuzzInput& input) {
  if (data.size() < FuzzPrefixBytes) return false;
  machine::Boot(DefaultProfile(), {});
  ResetScreenState();
  ResetMouseState();
  ResetLibraryState();
  ResetOffscreenState();
  // Byte 0 = 11 gives 11 % 8 = 3, the 320 x 240 screen in 32 bits, and 11 >> 3 = 1, PageOne.
  const ScreenChoice& screen = Screens[data[0] % Screens.size()];
  int16_t depth = screen.Depth;
  SetGraphicsMode(screen.Width, screen.Height, depth);
  SelectTarget(static_cast<Target>((data[0] >> 3) % static_cast<int>(Target::Count)));
  machine::PushKey("x");
  // File is a view into data, not a copy, so data must outlive input.
  input = {WordAt(data, 1), WordAt(data, 3), data.subspan(FuzzPrefixBytes)};
  return true;
}

std::string WriteFuzzFile(std::span<const uint8_t> file, const char* extension) {
  static const std::string base = [] {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/rvfuzz_" + std::to_string(getpid());
  }();
  // The same name returns for each input with this extension, and "wb" empties the previous
  // contents.
  const std::string name = base + extension;
  FILE* out = std::fopen(name.c_str(), "wb");
  if (!out) std::abort();
  if (!file.empty()) std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  return name;
}

void RunAsProgram(void (*call)(const FuzzInput&), const FuzzInput& input) {
  try {
    // Any other exception passes through and ends the fuzz run.
    call(input);
  } catch (const machine::ProgramEnd&) {
  }
}
