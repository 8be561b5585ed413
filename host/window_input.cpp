// The window's input rules.
#include "host/window_input.h"

#include "host/recorder.h"

namespace host {

namespace {

constexpr machine::MouseButton AllButtons[] = {machine::MouseButton::Left, machine::MouseButton::Right,
                                                machine::MouseButton::Middle};

// The enum value itself is the mask bit in heldButtons_, pressedThisRetrace_ and
// deferredReleases_, so each button needs a distinct single bit.
uint16_t Bit(machine::MouseButton button) { return static_cast<uint16_t>(button); }

class MachineSink final : public InputSink {
 public:
  void Key(const std::string& text) override {
    machine::PushKey(text);
    Recorder().Key(text);
  }
  void KeyTransition(uint8_t code, bool down) override { machine::KeyTransition(code, down); }
  void Move(int x, int y) override {
    machine::MouseMoveTo(x, y);
    Recorder().Move(x, y);
  }
  void Button(machine::MouseButton button, bool down) override {
    machine::MouseButtonChange(button, down);
    Recorder().Button(button, down);
  }
};

}  // namespace

InputEvent InputEvent::Of(Kind what) {
  InputEvent event;
  event.What = what;
  return event;
}

InputEvent InputEvent::KeyText(std::string text) {
  InputEvent event = Of(Kind::Key);
  event.Text = std::move(text);
  return event;
}

InputEvent InputEvent::Transition(uint8_t code, bool down, bool repeat) {
  InputEvent event = Of(Kind::KeyTransition);
  event.Code = code;
  event.Down = down;
  event.Repeat = repeat;
  return event;
}

InputEvent InputEvent::MoveTo(int x, int y) {
  InputEvent event = Of(Kind::Move);
  event.X = x;
  event.Y = y;
  return event;
}

InputEvent InputEvent::ButtonAt(machine::MouseButton button, bool down, int x, int y) {
  InputEvent event = Of(Kind::Button);
  event.Button = button;
  event.Down = down;
  event.X = x;
  event.Y = y;
  return event;
}

// The sink is made on the first call and lasts until the program exits, so a WindowInput can keep
// the reference.
InputSink& MachineInput() {
  static MachineSink sink;
  return sink;
}

// Must run before the retrace's own events are applied. A press and release applied in one retrace
// send only the press; the release goes out here, at the next one. Clearing the pressed bits
// afterwards lets the release of a longer hold go out at once in ApplyButton.
void WindowInput::BeginRetrace() {
  ReleaseDeferredButtons();
  pressedThisRetrace_ = 0;
}

void WindowInput::Apply(const InputEvent& event) {
  switch (event.What) {
    case InputEvent::Kind::Key: sink_.Key(event.Text); break;
    case InputEvent::Kind::KeyTransition: ApplyTransition(event); break;
    case InputEvent::Kind::Move: sink_.Move(event.X, event.Y); break;
    case InputEvent::Kind::Button: ApplyButton(event); break;
    case InputEvent::Kind::FocusLost: ReleaseEverythingHeld(); break;
    case InputEvent::Kind::Screenshot:
    case InputEvent::Kind::Close: break;
  }
}

// A click is aimed where it happened, so the pointer goes there first.
void WindowInput::ApplyButton(const InputEvent& event) {
  const uint16_t bit = Bit(event.Button);
  sink_.Move(event.X, event.Y);
  if (event.Down) {
    // A new press cancels a waiting release: after down, up, down within one retrace the button is
    // really held, and the next BeginRetrace must not let it go.
    deferredReleases_ = static_cast<uint16_t>(deferredReleases_ & ~bit);
    pressedThisRetrace_ |= bit;
    heldButtons_ |= bit;
    sink_.Button(event.Button, true);
  } else if (pressedThisRetrace_ & bit) {
    // The bit stays set in heldButtons_, so losing the focus before the next retrace still
    // releases the button.
    deferredReleases_ |= bit;
  } else {
    heldButtons_ = static_cast<uint16_t>(heldButtons_ & ~bit);
    sink_.Button(event.Button, false);
  }
}

void WindowInput::ApplyTransition(const InputEvent& event) {
  if (event.Down && event.Repeat) return;
  // A code of 128 or more has no entry in heldKeys_ and is dropped, press and release alike.
  if (event.Code >= heldKeys_.size()) return;
  heldKeys_[event.Code] = event.Down;
  sink_.KeyTransition(event.Code, event.Down);
}

void WindowInput::ReleaseDeferredButtons() {
  for (const machine::MouseButton button : AllButtons) {
    if (!(deferredReleases_ & Bit(button))) continue;
    heldButtons_ = static_cast<uint16_t>(heldButtons_ & ~Bit(button));
    sink_.Button(button, false);
  }
  deferredReleases_ = 0;
}

void WindowInput::ReleaseEverythingHeld() {
  // Making every held button due reuses the release loop, which sends the releases now instead of
  // at the next retrace.
  deferredReleases_ = heldButtons_;
  ReleaseDeferredButtons();
  // The uint8_t counter can end this loop only while the array has fewer than 256 entries.
  for (uint8_t code = 0; code < heldKeys_.size(); ++code) {
    if (!heldKeys_[code]) continue;
    heldKeys_[code] = false;
    sink_.KeyTransition(code, false);
  }
}

}  // namespace host
