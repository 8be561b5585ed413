// Placeholder hooks until the cursor code takes over the page hand-off.
#include "video/mouse.h"

void BeginCursorHandoff(uint16_t, uint16_t) {}
void FinishCursorHandoff() {}
