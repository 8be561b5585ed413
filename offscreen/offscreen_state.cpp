/*
 * Defines the shared off-screen state; resetting overwrites handles and frees nothing.
 */
#include "offscreen/offscreen_state.h"

OffscreenState Offscreen;

void ResetOffscreenState() { Offscreen = OffscreenState{}; }
