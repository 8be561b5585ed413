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
  int minimum = 0;
  int maximum = 0;
  int Clamp(int value) const { return std::clamp(value, minimum, maximum); }
};

struct Mouse {
  int x = 0;
  int y = 0;
  uint16_t buttons = 0;
  Range horizontal{0, 639};
  Range vertical{0, 199};
  uint16_t mask = 0;
  platform::MouseHandler handler = nullptr;
  uint16_t sensitivityX = 50;
  uint16_t sensitivityY = 50;
  uint16_t doubleSpeed = 50;
};

Mouse mouse;

// The down and up event bits of each button, in the order of the button bits.
struct ButtonEvents {
  uint16_t bit;
  uint16_t down;
  uint16_t up;
};
constexpr ButtonEvents kButtonEvents[] = {
    {static_cast<uint16_t>(MouseButton::Left), platform::MouseEventLeftDown, platform::MouseEventLeftUp},
    {static_cast<uint16_t>(MouseButton::Right), platform::MouseEventRightDown, platform::MouseEventRightUp},
    {static_cast<uint16_t>(MouseButton::Middle), platform::MouseEventMiddleDown, platform::MouseEventMiddleUp},
};

uint16_t ButtonChanges(uint16_t before, uint16_t after) {
  uint16_t events = 0;
  for (const ButtonEvents& button : kButtonEvents) {
    const bool was = before & button.bit;
    const bool is = after & button.bit;
    if (!was && is) events |= button.down;
    if (was && !is) events |= button.up;
  }
  return events;
}

void ClampPosition() {
  mouse.x = mouse.horizontal.Clamp(mouse.x);
  mouse.y = mouse.vertical.Clamp(mouse.y);
}

Range OrderedRange(uint16_t a, uint16_t b) { return {std::min<int>(a, b), std::max<int>(a, b)}; }

}  // namespace

void ResetMouse() { mouse = Mouse{}; }

void MouseReport(int x, int y, uint16_t buttons) {
  const int newX = mouse.horizontal.Clamp(x);
  const int newY = mouse.vertical.Clamp(y);
  uint16_t events = ButtonChanges(mouse.buttons, buttons);
  if (newX != mouse.x || newY != mouse.y) events |= platform::MouseEventMove;
  mouse.x = newX;
  mouse.y = newY;
  mouse.buttons = buttons;
  // The handler hears only of the events it asked for.
  const auto wanted = static_cast<uint16_t>(events & mouse.mask);
  if (mouse.handler && wanted != 0)
    mouse.handler(wanted, buttons, static_cast<uint16_t>(newX), static_cast<uint16_t>(newY));
}

void MouseMoveTo(int x, int y) { MouseReport(x, y, mouse.buttons); }

void MouseButtonChange(MouseButton button, bool down) {
  const auto bit = static_cast<uint16_t>(button);
  MouseReport(mouse.x, mouse.y, static_cast<uint16_t>(down ? mouse.buttons | bit : mouse.buttons & ~bit));
}

int MouseX() { return mouse.x; }
int MouseY() { return mouse.y; }

}  // namespace machine

namespace platform {

using machine::mouse;
using machine::Request;

void MouseSetPosition(uint16_t x, uint16_t y) {
  machine::LogRequest(Request::MouseSetPosition, x, y);
  mouse.x = x;
  mouse.y = y;
  machine::ClampPosition();
}

void MouseSetHorizontalRange(uint16_t minimum, uint16_t maximum) {
  machine::LogRequest(Request::MouseHorizontalRange, minimum, maximum);
  mouse.horizontal = machine::OrderedRange(minimum, maximum);
  machine::ClampPosition();
}

void MouseSetVerticalRange(uint16_t minimum, uint16_t maximum) {
  machine::LogRequest(Request::MouseVerticalRange, minimum, maximum);
  mouse.vertical = machine::OrderedRange(minimum, maximum);
  machine::ClampPosition();
}

void MouseSetEventHandler(uint16_t mask, MouseHandler handler) {
  machine::LogRequest(Request::MouseSetHandler, mask, handler != nullptr);
  mouse.mask = mask;
  mouse.handler = handler;
}

// The emulated pointer follows the front end's pixels exactly; the values
// are kept only so that a front end or test can see what was asked.
void MouseSetSensitivity(uint16_t horizontal, uint16_t vertical, uint16_t doubleSpeed) {
  machine::LogRequest(Request::MouseSensitivity, uint32_t{horizontal} << 16 | vertical, doubleSpeed);
  mouse.sensitivityX = horizontal;
  mouse.sensitivityY = vertical;
  mouse.doubleSpeed = doubleSpeed;
}

}  // namespace platform
