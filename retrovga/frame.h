// Frame pacing: the vertical retrace, page flips at it, and a frame clock on
// the machine's time (real in a window, virtual in headless runs, so a
// scripted test sees the same times on every machine).
#pragma once
#include <cstdint>

namespace rv {

// Returns as the next vertical retrace begins: if one is on, its end is
// awaited first, as the game does by hand on port 3DAh. Takes the input
// that arrived meanwhile (see input.h) and starts the next frame's clock.
void WaitRetrace();
// Shows `page` (SetViewPage) and waits for the retrace that latches it, so
// that the page shown before is free to draw on when it returns.
void ShowPage(int16_t page);

// Seconds on the machine's clock since the first use of the layer's clock,
// to well under a millisecond.
double Seconds();
// How long the last frame took: from one WaitRetrace (or ShowPage) to the
// next; 0 before the second.
double FrameSeconds();

// Back to the clock's initial state, for tests.
void ResetFrameClock();

}  // namespace rv
