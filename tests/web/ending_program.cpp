// A program for the browser check of how a page shows a program's end: it
// draws a green screen and waits for a key, which chooses the end:
// x, std::exit(3); e, platform::EndProgram(4); f, a fatal end of the
// library (a picture file that is not there: the reader makes it empty,
// shows why it cannot draw it and waits for a key). The first two write a
// line to standard error first, as a program telling why would.
#include <cstdio>
#include <cstdlib>

#include "host/run.h"
#include "retrovga/retrovga.h"

namespace {

constexpr int32_t Green = 2;
constexpr int32_t White = 15;

void Ending() {
  rv::SetMode320x200(8);
  ClearScreen(Green);
  PrintText(8, 8, "x: exit  e: end  f: fatal", White, -1);
  for (;;) {
    const std::string key = platform::WaitKey();
    if (key == "x") {
      std::fprintf(stderr, "ending: leaving through std::exit\n");
      std::exit(3);
    }
    if (key == "e") {
      std::fprintf(stderr, "ending: leaving through EndProgram\n");
      platform::EndProgram(4);
    }
    if (key == "f") rv::LoadBmp("missing.bmp", 0, 0);
  }
}

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Ending); }
