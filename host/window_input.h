// The window's input as the machine is to see it, kept apart from SDL so
// that its rules can be tested without a display. The window's thread posts
// what the player did as InputEvents; the program's thread applies them at
// the next retrace, in the order they came, through WindowInput:
//
// - a button pressed and released between two retraces stays down until
//   the next one, so a program that samples the buttons once a frame sees
//   the tap;
// - a key repeat sends the key's text again but no second make code, as
//   the keyboard controller sends one make for one press;
// - keys and buttons held when the window loses the focus are released,
//   since their release would go to another window.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "machine/input.h"

namespace host {

// One thing the player did in the window.
struct InputEvent {
  enum class Kind { Key, KeyTransition, Move, Button, FocusLost, Screenshot, Close } What = Kind::Key;
  std::string Text;     // Key: the keyboard buffer text
  uint8_t Code = 0;     // KeyTransition: the make code
  bool Repeat = false;  // KeyTransition: a held key's typematic repeat
  int X = 0, Y = 0;     // Move, Button: pixels of the current mode
  machine::MouseButton Button = machine::MouseButton::Left;
  bool Down = false;    // KeyTransition, Button

  static InputEvent Of(Kind what);
  static InputEvent KeyText(std::string text);
  static InputEvent Transition(uint8_t code, bool down, bool repeat = false);
  static InputEvent MoveTo(int x, int y);
  static InputEvent ButtonAt(machine::MouseButton button, bool down, int x, int y);
};

// Where applied input goes.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void Key(const std::string& text) = 0;
  virtual void KeyTransition(uint8_t code, bool down) = 0;
  virtual void Move(int x, int y) = 0;
  virtual void Button(machine::MouseButton button, bool down) = 0;
};

// The machine, with the recorder told of everything so that --record sees
// all of it.
InputSink& MachineInput();

// The held keys and buttons between retraces.
class WindowInput {
 public:
  explicit WindowInput(InputSink& sink) : sink_(sink) {}

  // The start of a retrace, before its input: taps of the last retrace are
  // released now.
  void BeginRetrace();
  // Screenshot and Close are the host's own and are not input: ignored.
  void Apply(const InputEvent& event);

 private:
  void ApplyButton(const InputEvent& event);
  void ApplyTransition(const InputEvent& event);
  void ReleaseDeferredButtons();
  void ReleaseEverythingHeld();

  InputSink& sink_;
  uint16_t heldButtons_ = 0;        // machine::MouseButton bits
  uint16_t pressedThisRetrace_ = 0;
  uint16_t deferredReleases_ = 0;   // taps to release at the next retrace
  std::array<bool, 128> heldKeys_{};  // by make code
};

}  // namespace host
