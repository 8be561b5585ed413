// hello: a few shapes and a line of text in 320 x 200, shown until a key.
//
//   hello --headless --script hello.script --shots out   # writes out/hello.png
#include <cstdint>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "host/run.h"
#include "platform/keyboard.h"
#include "video/shapes.h"

namespace {

// Entries of the default palette.
constexpr int32_t Blue = 1;
constexpr int32_t Red = 4;
constexpr int32_t Yellow = 14;
constexpr int32_t White = 15;

void Hello() {
  int16_t depth = 8;
  SetMode320x200(depth);
  ClearScreen(Blue);
  FillBox(20, 20, 139, 99, Red);
  DrawBox(10, 10, 309, 189, White);
  FillCircle(220, 80, 40, Yellow);
  DrawLine(20, 170, 300, 120, White, 0xFFFF);
  PrintText(20, 140, "hello, retrovga", White, -1);
  platform::WaitKey();
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "hello",
    .Summary = "Draws a few shapes and a line of text; any key ends it.",
    .Examples = {"hello --headless --script hello.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, Hello); }
