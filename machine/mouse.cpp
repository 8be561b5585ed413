// The mouse driver (stub).
#include "platform/mouse_driver.h"
#include "machine/devices.h"
#include "machine/input.h"
namespace machine {
void ResetMouse() {}
void MouseReport(int, int, uint16_t) {}
void MouseMoveTo(int, int) {}
void MouseButtonChange(MouseButton, bool) {}
int MouseX() { return 0; }
int MouseY() { return 0; }
}  // namespace machine
namespace platform {
void MouseSetPosition(uint16_t, uint16_t) {}
void MouseSetHorizontalRange(uint16_t, uint16_t) {}
void MouseSetVerticalRange(uint16_t, uint16_t) {}
void MouseSetEventHandler(uint16_t, MouseHandler) {}
void MouseSetSensitivity(uint16_t, uint16_t, uint16_t) {}
}  // namespace platform
