// Placeholder hooks until the cursor code takes over the page hand-off.
#include "video/mouse.h"

void BeginCursorHandoff() {}
void FinishCursorHandoff() {}
