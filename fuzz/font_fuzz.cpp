// LoadFontFile on any bytes, then text drawn with that font at any
// position, with and without a background, on every screen. One character
// each: a cell may cover the whole screen, so the cost of a text grows with
// its length times the screen, which is work, not a hang.
#include "fuzz/fuzz_machine.h"
#include "gfx/library_procs.h"
#include "imagefiles/font_file.h"

namespace {

void Draw(const FuzzInput& input) {
  LoadFontFile(WriteFuzzFile(input.File, ".fnt"));
  PrintText(input.X, input.Y, "\xDB", 15, 1);
  PrintText(input.Y, input.X, "g", 4, -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input;
  if (PrepareMachine({data, size}, input)) RunAsProgram(Draw, input);
  return 0;
}
