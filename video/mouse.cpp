#include "video/mouse.h"

MouseState Mouse;

void ResetMouseState() { Mouse = MouseState{}; }
void MouseEventHandler(uint16_t, uint16_t, uint16_t, uint16_t) {}
int16_t GetMouseX() { return 0; }
int16_t GetMouseY() { return 0; }
int16_t GetMouseButtons() { return 0; }
void BuildDefaultCursor() {}
