// Input as state and as events: the keys down now and the presses and
// releases in order, from the make and break codes the keyboard sends; the
// mouse buttons down now; the host's request to close.
//
// The key state follows what the layer has taken from the keyboard: at
// every WaitRetrace and ShowPage, or when PollInput is called. Keys named
// by their scan code (set 1), rv::Key below.
#pragma once
#include <cstdint>

namespace rv {

enum class Key : uint8_t {
  Esc = 0x01, Digit1 = 0x02, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
  Backspace = 0x0E, Tab = 0x0F,
  Q = 0x10, W, E, R, T, Y, U, I, O, P,
  Enter = 0x1C, Ctrl = 0x1D,
  A = 0x1E, S, D, F, G, H, J, K, L,
  Shift = 0x2A,
  Z = 0x2C, X, C, V, B, N, M,
  Alt = 0x38, Space = 0x39,
  F1 = 0x3B, F2, F3, F4, F5, F6, F7, F8, F9, F10,
  Home = 0x47, Up = 0x48, PageUp = 0x49, Left = 0x4B, Right = 0x4D, End = 0x4F, Down = 0x50, PageDown = 0x51,
  Insert = 0x52, Delete = 0x53, F11 = 0x57, F12 = 0x58,
};

struct KeyEvent {
  Key Which = Key::Esc;
  bool Pressed = false;  // false: released
};

// Takes every code the keyboard sent since the last call.
void PollInput();
bool KeyDown(Key key);
// The oldest press or release not yet taken; false when there is none. The
// layer keeps the last 64.
bool NextKeyEvent(KeyEvent& event);

enum class Button : uint16_t { Left = 1, Right = 2, Middle = 4 };
bool ButtonDown(Button button);

// True once the user asked to close the window. Looking at it earns the
// program a grace period to end itself (docs/window.md).
bool CloseRequested();

// Every key up and no events, for tests.
void ResetInput();

}  // namespace rv
