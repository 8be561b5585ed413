// What a front end pushes into the machine: keys and the mouse.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

// A key press by script name ("a", "F", "enter", "esc", "space", "tab",
// "backspace", "up", "down", "left", "right", "home", "end", "pgup", "pgdn",
// "ins", "del", "f1".."f12"). False for an unknown name.
bool PressNamedKey(std::string_view name);
// The buffer text of a named key: one character, or NUL plus scan code.
std::string KeyText(std::string_view name);
// Puts a key's buffer text into the keyboard buffer (15 keys; more are lost,
// as the BIOS buffer drops them).
void PushKey(std::string text);

// A key going down or up, as the keyboard controller sends it: the make
// code (scan code set 1), with bit 7 set for the break.
void KeyTransition(uint8_t makeCode, bool down);
// The make code of a script key name or character ("a" and "A" alike;
// "shift", "ctrl", "alt" too); 0 for none.
uint8_t ScanCodeOf(std::string_view name);

// The host's close request (the window's close button).
void RequestClose();
bool CloseWasRequested();
// True once the program has looked at the request: such a program gets a
// grace period to end itself.
bool ProgramWatchesClose();

enum class MouseButton : uint16_t { Left = 1, Right = 2, Middle = 4 };
// Moves the pointer to (x, y) in pixels of the current mode.
void MouseMoveTo(int x, int y);
void MouseButtonChange(MouseButton button, bool down);
int MouseX();
int MouseY();

}  // namespace machine
