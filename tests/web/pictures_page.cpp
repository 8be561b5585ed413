// The page the browser test opens to see pictures decoded in the browser
// build: a PNG with a see-through quarter and a progressive JPEG, both
// embedded in the module, drawn side by side at 32 bits over a grey that
// shows through; any key ends with status 0, a picture that fails to load
// with its reason and status 1.
#include <cstdio>

#include "host/run.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "retrovga/retrovga.h"

namespace {

void ShowPictures() {
  int16_t depth = 32;
  SetMode320x240(depth);
  ClearScreen(0x808080);
  int x = 0;
  for (const char* name : {"quadrants.png", "quadrants.jpg"}) {
    const rv::Picture picture = rv::LoadPicture(name);
    if (!picture) {
      std::fprintf(stderr, "%s\n", picture.Error.c_str());
      platform::EndProgram(1);
    }
    rv::DrawPicture(picture, x, 0);
    x += 64;
  }
  platform::WaitKey();
}

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, ShowPictures); }
