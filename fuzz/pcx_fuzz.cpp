// LoadPcx on any bytes, at any position, on every screen.
#include "fuzz/fuzz_machine.h"
#include "imagefiles/pcx_reader.h"

namespace {

void Draw(const FuzzInput& input) {
  std::string name = WriteFuzzFile(input.File, ".pcx");
  LoadPcx(name, input.X, input.Y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input;
  if (PrepareMachine({data, size}, input)) RunAsProgram(Draw, input);
  return 0;
}
