/*
 * Turns the keyboard's scan codes into a table of held keys and a queue of events, both filled by
 * PollInput alone, while mouse buttons and close requests are looked up when asked.
 */
#include "retrovga/input.h"

#include <array>
#include <deque>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "video/mouse.h"

namespace rv {

namespace {

constexpr size_t EventsKept = 64;

struct InputState {
  std::array<bool, 128> Down{};
  std::deque<KeyEvent> Events;
};

InputState input;

}  // namespace

void PollInput() {
  for (uint8_t code = platform::ReadScanCode(); code != 0; code = platform::ReadScanCode()) {
    const bool pressed = (code & platform::BreakBit) == 0;
    const auto make = static_cast<uint8_t>(code & ~platform::BreakBit);
    input.Down[make] = pressed;
    // A full queue drops its oldest event, so the latest 64 remain; Down is unaffected.
    if (input.Events.size() == EventsKept) input.Events.pop_front();
    input.Events.push_back({static_cast<Key>(make), pressed});
  }
}

// The mask keeps the index inside the 128 entries for any Key value.
bool KeyDown(Key key) { return input.Down[static_cast<uint8_t>(key) & 0x7F]; }

bool NextKeyEvent(KeyEvent& event) {
  if (input.Events.empty()) return false;
  event = input.Events.front();
  input.Events.pop_front();
  return true;
}

bool ButtonDown(Button button) { return (Mouse.MouseButtons & static_cast<uint16_t>(button)) != 0; }

bool CloseRequested() { return platform::CloseRequested(); }

void ResetInput() { input = InputState{}; }

}  // namespace rv
