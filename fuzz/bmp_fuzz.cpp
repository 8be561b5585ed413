// LoadBmp on any bytes, at any position, on every screen.
#include "fuzz/fuzz_machine.h"
#include "imagefiles/bmp_reader.h"

namespace {

void Draw(const FuzzInput& input) {
  std::string name = WriteFuzzFile(input.File, ".bmp");
  LoadBmp(name, input.X, input.Y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input;
  if (PrepareMachine({data, size}, input)) RunAsProgram(Draw, input);
  return 0;
}
