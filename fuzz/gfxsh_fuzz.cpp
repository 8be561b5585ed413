// gfxsh scripts on any bytes: the shell's parser, every procedure with
// whatever arguments the lines give, host lines, on every kind of drawing
// target. Byte 0 chooses the set-up the script starts from, the rest is the
// script. The shell runs as the program does (its own main, headless), in
// a scratch folder of the process's own: inputs holding a '/' are skipped,
// so no file a script names (SaveBmp, shot, LoadBmp) lies outside it.
// A crash, a sanitizer report or a timeout is a finding; the shell's own
// errors and the library's fatal ends are clean outcomes.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_scripts.h"

int GfxshMain(int argc, char** argv);

namespace {

// Set-ups: screen pages in every depth, EMS surfaces inside, beyond and
// without an allocation, virtual screens, a line too long for a 16-bit
// pitch, and a pixel format that does not match the mode.
constexpr std::array<std::string_view, 10> SetUps{{
    "SetMode320x200 8\n",
    "SetMode640x480 16\nSetDrawPage 1\n",
    "SetMode800x600 32\nh = EmsAlloc 120000\nSetEmsTarget $h 200 150\n",
    "SetMode320x240 8\nh = EmsAlloc 1\nSetEmsTarget $h 4000 3000\n",
    "SetMode1024x768 8\nSetEmsTarget 77 &HFFFF &HFFFF\n",
    "SetMode640x480 15\nh = EmsAlloc 600000\nDefineVirtualScreen $h 640 400 1\nDrawToVirtualScreen 1\n",
    "SetMode640x480 16\nh = EmsAlloc 100000\nDefineVirtualScreen $h 32768 2 1\nDrawToVirtualScreen 1\n",
    "SetPixelFormat 3\nSetVideoMode &H101\n",
    "SetPixelFormat 0\nSetVideoMode &H118\n",
    "SetMode1280x1024 32\nSetDrawPage 1\n",
}};

// An hour of refreshes, the longest one line may ask for, costs about 0.1 s
// here: a minute of them in all is plenty for a script.
constexpr int64_t MaxWaits = 70 * 60;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (text.find('/') != std::string_view::npos || WaitsTooLong(text, MaxWaits)) return 0;
  const std::string script = (Scratch("gfxsh") / "script.gfx").string();
  FILE* out = std::fopen(script.c_str(), "wb");
  if (!out) std::abort();
  const std::string_view setUp = SetUps[data[0] % SetUps.size()];
  std::fwrite(setUp.data(), 1, setUp.size(), out);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);

  std::string shots = Scratch("gfxsh").string();
  std::array<std::string, 5> words{"gfxsh", "--headless", "--shots", shots, script};
  std::array<char*, 5> argv{};
  for (size_t i = 0; i < words.size(); ++i) argv[i] = words[i].data();
  GfxshMain(static_cast<int>(argv.size()), argv.data());
  return 0;
}
