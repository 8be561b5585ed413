// SDL's keys and buttons as the machine names them.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "machine/input.h"

namespace host {

// The script name of a key that types no text (Enter, Esc, arrows, F1..F11),
// or null: printable characters come as text input, with layout and shift
// applied.
const char* MachineKeyName(SDL_Keycode code);
// The key's make code by its place on the keyboard, whatever the layout; 0
// for a key the machine's keyboard does not have.
uint8_t MakeCode(SDL_Scancode code);
// False for buttons the mouse driver does not know.
bool MachineButton(uint8_t sdlButton, machine::MouseButton& button);

}  // namespace host
