/*
 * Wraps library procedures of the global namespace that write to their arguments, so that callers
 * can pass literals and constants. Every wrapper hands the procedure a copy that it may change.
 * The mode sets give the changed depth back as their result, while the file functions let the
 * changed name go with the local string. The leading :: picks the library's procedure; without it
 * the name would find the wrapper in rv.
 */
#include "retrovga/plain_args.h"

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "imagefiles/bmp_reader.h"
#include "imagefiles/bmp_writer.h"
#include "imagefiles/gif_reader.h"
#include "imagefiles/pcx_reader.h"

namespace rv {

namespace {

// setMode writes into the by-value parameter, which is read only after the call, so a depth that
// is not offered comes back as 8.
int16_t WithDepth(void (*setMode)(int16_t&), int16_t depth) {
  setMode(depth);
  return depth;
}

}  // namespace

int16_t SetGraphicsMode(int16_t width, int16_t height, int16_t depth) {
  ::SetGraphicsMode(width, height, depth);
  return depth;
}

int16_t SetMode320x200(int16_t depth) { return WithDepth(::SetMode320x200, depth); }
int16_t SetMode320x240(int16_t depth) { return WithDepth(::SetMode320x240, depth); }
int16_t SetMode320x400(int16_t depth) { return WithDepth(::SetMode320x400, depth); }
int16_t SetMode320x480(int16_t depth) { return WithDepth(::SetMode320x480, depth); }
int16_t SetMode400x300(int16_t depth) { return WithDepth(::SetMode400x300, depth); }
int16_t SetMode512x384(int16_t depth) { return WithDepth(::SetMode512x384, depth); }
int16_t SetMode640x350(int16_t depth) { return WithDepth(::SetMode640x350, depth); }
int16_t SetMode640x400(int16_t depth) { return WithDepth(::SetMode640x400, depth); }
int16_t SetMode640x480(int16_t depth) { return WithDepth(::SetMode640x480, depth); }
int16_t SetMode800x600(int16_t depth) { return WithDepth(::SetMode800x600, depth); }
int16_t SetMode1024x768(int16_t depth) { return WithDepth(::SetMode1024x768, depth); }
int16_t SetMode1152x864(int16_t depth) { return WithDepth(::SetMode1152x864, depth); }
int16_t SetMode1280x1024(int16_t depth) { return WithDepth(::SetMode1280x1024, depth); }
int16_t SetMode1600x1200(int16_t depth) { return WithDepth(::SetMode1600x1200, depth); }

void LoadBmp(const std::string& fileName, int16_t x, int16_t y) {
  // A const string cannot bind to the procedure's in-out parameter, and the caller's string has to
  // stay as it was.
  std::string name = fileName;
  ::LoadBmp(name, x, y);
}

void LoadGif(const std::string& fileName, int16_t maxX, int16_t maxY) {
  std::string name = fileName;
  ::LoadGif(name, maxX, maxY);
}

void LoadPcx(const std::string& fileName, int16_t x, int16_t y) {
  std::string name = fileName;
  ::LoadPcx(name, x, y);
}

void SaveBmp(const std::string& fileName) {
  std::string name = fileName;
  ::SaveBmp(name);
}

void SetMouseRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { ::SetMouseRange(x1, y1, x2, y2); }

}  // namespace rv
