// The mouse driver (int 33h).
//
//   04h  CX, DX = position             0Ch  CX = event mask, ES:DX = handler
//   07h  CX..DX = horizontal range     1Ah  BX, CX = sensitivity, DX = double-speed
//   08h  CX..DX = vertical range            threshold
//
// The front end reports the pointer in pixels of the current mode; the
// driver clamps it to the ranges and calls the handler after each report
// whose events meet the mask, passing only the events of the mask. Setting
// the position or the ranges moves the pointer without an event: the
// driver's own requests never call the handler.
#include <algorithm>

#include "machine/devices.h"
#include "machine/input.h"
#include "machine/machine.h"
#include "platform/mouse_driver.h"

namespace machine {

namespace {

struct Range {
  int Minimum = 0;
  int Maximum = 0;
  int Clamp(int value) const { return std::clamp(value, Minimum, Maximum); }
};

struct Mouse {
  int X = 0;
  int Y = 0;
  uint16_t Buttons = 0;
  Range Horizontal{0, 639};
  Range Vertical{0, 199};
  uint16_t Mask = 0;
  platform::MouseHandler Handler = nullptr;
  uint16_t SensitivityX = 50;
  uint16_t SensitivityY = 50;
  uint16_t DoubleSpeed = 50;
};

Mouse mouse;

// The down and up event bits of each button, in the order of the button bits.
struct ButtonEvents {
  uint16_t Bit;
  uint16_t Down;
  uint16_t Up;
};
constexpr ButtonEvents ButtonEventTable[] = {
    {static_cast<uint16_t>(MouseButton::Left), platform::MouseEventLeftDown, platform::MouseEventLeftUp},
    {static_cast<uint16_t>(MouseButton::Right), platform::MouseEventRightDown, platform::MouseEventRightUp},
    {static_cast<uint16_t>(MouseButton::Middle), platform::MouseEventMiddleDown, platform::MouseEventMiddleUp},
};

uint16_t ButtonChanges(uint16_t before, uint16_t after) {
  uint16_t events = 0;
  for (const ButtonEvents& button : ButtonEventTable) {
    const bool was = before & button.Bit;
    const bool is = after & button.Bit;
    if (!was && is) events |= button.Down;
    if (was && !is) events |= button.Up;
  }
  return events;
}

void ClampPosition() {
  mouse.X = mouse.Horizontal.Clamp(mouse.X);
  mouse.Y = mouse.Vertical.Clamp(mouse.Y);
}

Range OrderedRange(uint16_t a, uint16_t b) { return {std::min<int>(a, b), std::max<int>(a, b)}; }

}  // namespace

void ResetMouse() { mouse = Mouse{}; }

void MouseReport(int x, int y, uint16_t buttons) {
  const int newX = mouse.Horizontal.Clamp(x);
  const int newY = mouse.Vertical.Clamp(y);
  uint16_t events = ButtonChanges(mouse.Buttons, buttons);
  if (newX != mouse.X || newY != mouse.Y) events |= platform::MouseEventMove;
  mouse.X = newX;
  mouse.Y = newY;
  mouse.Buttons = buttons;
  // The handler hears only of the events it asked for.
  const auto wanted = static_cast<uint16_t>(events & mouse.Mask);
  if (mouse.Handler && wanted != 0)
    mouse.Handler(wanted, buttons, static_cast<uint16_t>(newX), static_cast<uint16_t>(newY));
}

void MouseMoveTo(int x, int y) { MouseReport(x, y, mouse.Buttons); }

void MouseButtonChange(MouseButton button, bool down) {
  const auto bit = static_cast<uint16_t>(button);
  MouseReport(mouse.X, mouse.Y, static_cast<uint16_t>(down ? mouse.Buttons | bit : mouse.Buttons & ~bit));
}

int MouseX() { return mouse.X; }
int MouseY() { return mouse.Y; }

}  // namespace machine

namespace platform {

using machine::mouse;
using machine::Request;

void MouseSetPosition(uint16_t x, uint16_t y) {
  machine::LogRequest(Request::MouseSetPosition, x, y);
  mouse.X = x;
  mouse.Y = y;
  machine::ClampPosition();
}

void MouseSetHorizontalRange(uint16_t minimum, uint16_t maximum) {
  machine::LogRequest(Request::MouseHorizontalRange, minimum, maximum);
  mouse.Horizontal = machine::OrderedRange(minimum, maximum);
  machine::ClampPosition();
}

void MouseSetVerticalRange(uint16_t minimum, uint16_t maximum) {
  machine::LogRequest(Request::MouseVerticalRange, minimum, maximum);
  mouse.Vertical = machine::OrderedRange(minimum, maximum);
  machine::ClampPosition();
}

void MouseSetEventHandler(uint16_t mask, MouseHandler handler) {
  machine::LogRequest(Request::MouseSetHandler, mask, handler != nullptr);
  mouse.Mask = mask;
  mouse.Handler = handler;
}

// The emulated pointer follows the front end's pixels exactly; the values
// are kept only so that a front end or test can see what was asked.
void MouseSetSensitivity(uint16_t horizontal, uint16_t vertical, uint16_t doubleSpeed) {
  machine::LogRequest(Request::MouseSensitivity, uint32_t{horizontal} << 16 | vertical, doubleSpeed);
  mouse.SensitivityX = horizontal;
  mouse.SensitivityY = vertical;
  mouse.DoubleSpeed = doubleSpeed;
}

}  // namespace platform
