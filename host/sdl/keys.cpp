// SDL's keys and buttons to the machine's.
#include "host/sdl/keys.h"

namespace host {

namespace {

struct SdlKeyName {
  SDL_Keycode Code;
  const char* Name;
};

// Printable characters come as text input (layout and shift applied); these
// are the keys that produce none. F12 and Alt+Enter are the host's own.
constexpr SdlKeyName NamedKeys[] = {
    {SDLK_RETURN, "enter"}, {SDLK_KP_ENTER, "enter"}, {SDLK_ESCAPE, "esc"},  {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},      {SDLK_UP, "up"},          {SDLK_DOWN, "down"},    {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},  {SDLK_HOME, "home"},      {SDLK_END, "end"},      {SDLK_PAGEUP, "pgup"},
    {SDLK_PAGEDOWN, "pgdn"}, {SDLK_INSERT, "ins"},    {SDLK_DELETE, "del"},   {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},        {SDLK_F3, "f3"},          {SDLK_F4, "f4"},        {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},        {SDLK_F7, "f7"},          {SDLK_F8, "f8"},        {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},      {SDLK_F11, "f11"},
};

}  // namespace

const char* MachineKeyName(SDL_Keycode code) {
  for (const SdlKeyName& key : NamedKeys)
    if (key.Code == code) return key.Name;
  return nullptr;
}

uint8_t MakeCode(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return machine::ScanCodeOf("enter");
    case SDL_SCANCODE_ESCAPE: return machine::ScanCodeOf("esc");
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return machine::ScanCodeOf("shift");
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return machine::ScanCodeOf("ctrl");
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return machine::ScanCodeOf("alt");
    case SDL_SCANCODE_PAGEUP: return machine::ScanCodeOf("pgup");
    case SDL_SCANCODE_PAGEDOWN: return machine::ScanCodeOf("pgdn");
    case SDL_SCANCODE_INSERT: return machine::ScanCodeOf("ins");
    case SDL_SCANCODE_DELETE: return machine::ScanCodeOf("del");
    // Letters, digits, punctuation, space, tab, backspace, arrows, Home,
    // End and F-keys go by SDL's own names for them.
    default: return machine::ScanCodeOf(SDL_GetScancodeName(code));
  }
}

bool MachineButton(uint8_t sdlButton, machine::MouseButton& button) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: button = machine::MouseButton::Left; return true;
    case SDL_BUTTON_RIGHT: button = machine::MouseButton::Right; return true;
    case SDL_BUTTON_MIDDLE: button = machine::MouseButton::Middle; return true;
    default: return false;
  }
}

}  // namespace host
