// LoadGif on any bytes, with any drawing limits, on every screen.
#include "fuzz/fuzz_machine.h"
#include "imagefiles/gif_reader.h"

namespace {

void Draw(const FuzzInput& input) {
  std::string name = WriteFuzzFile(input.File, ".GIF");
  LoadGif(name, input.X, input.Y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input;
  if (PrepareMachine({data, size}, input)) RunAsProgram(Draw, input);
  return 0;
}
