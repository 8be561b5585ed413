// Where the emulated display goes in a window, and which display pixel is
// under a point of it. Plain arithmetic, kept apart from SDL so it can be
// tested without a display.
#pragma once
#include <cstdint>

namespace host {

struct Extent {
  int Width = 0;
  int Height = 0;
};

struct Placement {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// The shape the picture is shown with: 200- and 400-line modes were shown
// 4:3 on the monitors they were made for, so with `keepAspect` one side of
// theirs grows to make 4:3; every other mode keeps square pixels.
Extent ShownExtent(Extent picture, bool keepAspect);

// The largest whole multiple of `shown` that fits `output`, centred, the rest
// letterboxed. When not even one fits, the largest fraction that does.
Placement FitInOutput(Extent shown, Extent output);

// Whole multiples of `shown` that fit `bounds`: at most `wanted` (0 means as
// many as fit), never fewer than 1.
int WindowScale(Extent shown, Extent bounds, int wanted);

// The largest window, in window points: one the renderer can draw, with
// `maxTextureSide` drawable pixels on a side at `pixelsPerPoint` (2 on a
// high-DPI screen), and no bigger than `screens` (all the host's screens
// together; 0 where unknown) can show, since more shows nothing and only
// costs memory.
Extent LargestWindow(int maxTextureSide, int pixelsPerPoint, Extent screens);

// The display pixel under output point (x, y), rounding down. Points in the
// letterbox give pixels outside the picture; the mouse driver clamps them.
void OutputToPicture(double x, double y, const Placement& placement, Extent picture, int& pictureX,
                     int& pictureY);

// True when the placement is the picture enlarged by one whole number on
// both axes, so nearest-neighbour alone shows it sharp.
bool IsWholeMultiple(Extent picture, const Placement& placement);

// Whole-number enlargement per axis before the final smooth scaling: the
// smallest that is at least the placement's size, so that pixels only ever
// shrink a little when smoothed and stay sharp. Limited to `maxSide`.
Extent PrescaleFactors(Extent picture, const Placement& placement, int maxSide);

}  // namespace host
