// offscreen: pictures kept outside conventional memory. A tile drawn on
// the screen is captured into an XMS block and put back as many times as
// wanted; an EMS allocation becomes a virtual screen, drawn into like the
// screen with four frames of a turning wheel, whose parts are then put on
// the screen in turn. Any key ends it.
//
//   offscreen --headless --script offscreen.script --shots out   # writes out/offscreen.png
#include <cmath>
#include <cstdint>
#include <string>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "host/run.h"
#include "offscreen/ems.h"
#include "offscreen/images.h"
#include "offscreen/program_end.h"
#include "offscreen/xms.h"
#include "platform/keyboard.h"
#include "retrovga/frame.h"
#include "video/screen_state.h"
#include "video/shapes.h"

namespace {

// Entries of the default palette.
constexpr int32_t Black = 0, Blue = 1, Green = 2, Red = 4, Grey = 8, Yellow = 14, White = 15;
constexpr int16_t Tile = 48, Frame = 64, Frames = 4, Strip = 1;

void DrawTile() {
  FillBox(0, 0, Tile - 1, Tile - 1, Blue);
  FillCircle(Tile / 2, Tile / 2, 18, Green);
  DrawCircle(Tile / 2, Tile / 2, 12, Yellow);
  DrawBox(0, 0, Tile - 1, Tile - 1, White);
}

// One frame of the wheel: its spokes turned a quarter of 90 degrees more
// than in the frame before, so four frames make a smooth turn.
void DrawWheelFrame(int16_t frame) {
  const auto left = static_cast<int16_t>(frame * Frame);
  const int16_t cx = left + Frame / 2, cy = Frame / 2;
  FillBox(left, 0, static_cast<int16_t>(left + Frame - 1), Frame - 1, Grey);
  FillCircle(cx, cy, 28, Black);
  for (int spoke = 0; spoke < 4; ++spoke) {
    const double angle = (spoke * 90 + frame * 22.5) * 3.14159265358979 / 180;
    DrawLine(cx, cy, static_cast<int16_t>(cx + std::lround(26 * std::cos(angle))),
             static_cast<int16_t>(cy + std::lround(26 * std::sin(angle))), Red, 0xFFFF);
  }
  DrawCircle(cx, cy, 28, White);
}

void Offscreen() {
  int16_t depth = 8;
  SetMode320x200(depth);
  if (EmsPresent() == 0 || XmsDetect() == 0) {
    EndWithMessage("offscreen: this machine has no EMS or no XMS driver", false, 1);
  }
  // An XMS block holds an image's pixels; the library keeps its size.
  DrawTile();
  const uint16_t tile = XmsAlloc(int32_t{Tile} * Tile);
  CaptureXmsImage(0, 0, Tile - 1, Tile - 1, tile);

  // An EMS allocation as a virtual screen: drawing goes there, not to the
  // screen, until SetDrawPage brings it back.
  const uint16_t strip = EmsAlloc(int32_t{Frame} * Frames * Frame);
  DefineVirtualScreen(strip, Frame * Frames, Frame, Strip);
  DrawToVirtualScreen(Strip);
  for (int16_t frame = 0; frame < Frames; ++frame) {
    DrawWheelFrame(frame);
  }
  SetDrawPage(0);

  ClearScreen(Black);
  for (int16_t i = 0; i < 6; ++i) {
    PutXmsImage(static_cast<int16_t>(8 + i * (Tile + 4)), 8, tile);
  }
  PrintText(8, 60, "one XMS tile, put six times", White, -1);
  PutEmsImage(32, 76, strip);
  PrintText(8, 144, "an EMS strip; a frame:", White, -1);
  PrintText(8, 160, "EMS pages free: " + std::to_string(EmsFreePages()), Grey, -1);
  PrintText(8, 172, "XMS bytes free: " + std::to_string(XmsFreeBytes()), Grey, -1);
  for (int shown = 0; platform::ReadKey().empty(); ++shown) {
    const auto left = static_cast<int16_t>(shown / 8 % Frames * Frame);
    PutEmsImagePart(248, 134, strip, left, 0, static_cast<int16_t>(left + Frame - 1), Frame - 1);
    rv::WaitRetrace();
  }
  // Both drivers' memory outlives the program unless it is given back.
  EmsFree(strip);
  XmsFree(tile);
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "offscreen",
    .Summary = "A tile kept in XMS and a strip of frames drawn into EMS; any key ends it.",
    .Examples = {"offscreen --headless --script offscreen.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, Offscreen); }
