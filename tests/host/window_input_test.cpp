// The window's input rules, played as the program's thread applies them:
// each case is a run of retraces and the events gathered before each, and
// what reached the machine, retrace by retrace.
#include "host/window_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using host::InputEvent;
using machine::MouseButton;

// What reached the machine, one retrace ("|") after another.
class Log final : public host::InputSink {
 public:
  void Key(const std::string& text) override { Add("key " + Printable(text)); }
  void KeyTransition(uint8_t code, bool down) override {
    char line[16];
    std::snprintf(line, sizeof line, "%s %02X", down ? "make" : "break", code);
    Add(line);
  }
  void Move(int x, int y) override { Add("move " + std::to_string(x) + "," + std::to_string(y)); }
  void Button(MouseButton button, bool down) override {
    const char* name = button == MouseButton::Left ? "left" : button == MouseButton::Right ? "right" : "middle";
    Add(std::string(name) + (down ? " down" : " up"));
  }
  void Retrace() { text_ += text_.empty() ? "|" : " |"; }
  const std::string& Text() const { return text_; }

 private:
  void Add(const std::string& line) { text_ += (text_.empty() ? "" : " ") + line; }
  static std::string Printable(const std::string& text) {
    return text.size() == 2 && text[0] == '\0' ? "NUL+" + std::to_string(uint8_t(text[1])) : text;
  }
  std::string text_;
};

// A step of a case: an event, or the next retrace (a null event).
struct Step {
  bool Retrace = false;
  InputEvent Event;
};
const Step kRetrace{.Retrace = true};
Step Press(MouseButton button, int x = 5, int y = 7) { return {.Event = InputEvent::ButtonAt(button, true, x, y)}; }
Step Release(MouseButton button, int x = 5, int y = 7) {
  return {.Event = InputEvent::ButtonAt(button, false, x, y)};
}
Step KeyDown(uint8_t code) { return {.Event = InputEvent::Transition(code, true)}; }
Step KeyRepeat(uint8_t code) { return {.Event = InputEvent::Transition(code, true, /*repeat=*/true)}; }
Step KeyUp(uint8_t code) { return {.Event = InputEvent::Transition(code, false)}; }
Step Text(const std::string& text) { return {.Event = InputEvent::KeyText(text)}; }
Step Move(int x, int y) { return {.Event = InputEvent::MoveTo(x, y)}; }
Step Of(InputEvent::Kind kind) { return {.Event = InputEvent::Of(kind)}; }
const Step kFocusLost = Of(InputEvent::Kind::FocusLost);

std::string Play(const std::vector<Step>& steps) {
  Log log;
  host::WindowInput input(log);
  for (const Step& step : steps) {
    if (step.Retrace) {
      log.Retrace();
      input.BeginRetrace();
    } else {
      input.Apply(step.Event);
    }
  }
  return log.Text();
}

struct Case {
  const char* name;
  std::vector<Step> steps;
  const char* reached;
};

constexpr uint8_t kA = 0x1E, kShift = 0x2A, kUp = 0x48;
constexpr auto kLeft = MouseButton::Left, kRight = MouseButton::Right, kMiddle = MouseButton::Middle;

TEST(WindowInput, ButtonsAreHeldForAtLeastOneRetrace) {
  const Case cases[] = {
      {"a press aims the pointer first", {kRetrace, Press(kLeft, 12, 34)}, "| move 12,34 left down"},
      {"a tap within one retrace reads as down for that retrace and is released at the next",
       {kRetrace, Press(kLeft), Release(kLeft), kRetrace, kRetrace, kRetrace},
       "| move 5,7 left down move 5,7 | left up | |"},
      {"a press held over a retrace is released when it is",
       {kRetrace, Press(kRight), kRetrace, Release(kRight, 8, 9), kRetrace},
       "| move 5,7 right down | move 8,9 right up |"},
      {"a tap pressed again in the same retrace stays down",
       {kRetrace, Press(kLeft), Release(kLeft), Press(kLeft), kRetrace, kRetrace},
       "| move 5,7 left down move 5,7 move 5,7 left down | |"},
      {"taps of two buttons are released together, left first",
       {kRetrace, Press(kMiddle), Release(kMiddle), Press(kLeft), Release(kLeft), kRetrace},
       "| move 5,7 middle down move 5,7 move 5,7 left down move 5,7 | left up middle up"},
      {"a tap released in the next retrace is released at once",
       {kRetrace, Press(kLeft), kRetrace, Release(kLeft), Press(kLeft), Release(kLeft), kRetrace},
       "| move 5,7 left down | move 5,7 left up move 5,7 left down move 5,7 | left up"},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.steps), c.reached) << c.name;
}

TEST(WindowInput, KeysSendOneMakeAndOneBreakAndTheirTextOnEveryRepeat) {
  const Case cases[] = {
      {"a press and release", {kRetrace, KeyDown(kA), Text("a"), KeyUp(kA)}, "| make 1E key a break 1E"},
      {"a repeat sends the text again but no second make",
       {kRetrace, KeyDown(kUp), Text(std::string("\0H", 2)), KeyRepeat(kUp), Text(std::string("\0H", 2)), kRetrace,
        KeyRepeat(kUp), KeyUp(kUp)},
       "| make 48 key NUL+72 key NUL+72 | break 48"},
      {"a make code past the set's 7 bits is not sent", {kRetrace, KeyDown(0x80), KeyUp(0x80)}, "|"},
      {"the host's own events are not input", {kRetrace, Of(InputEvent::Kind::Screenshot), Of(InputEvent::Kind::Close)},
       "|"},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.steps), c.reached) << c.name;
}

TEST(WindowInput, FocusLossReleasesEverythingHeldOnce) {
  const Case cases[] = {
      {"held keys and buttons, buttons first",
       {kRetrace, KeyDown(kShift), KeyDown(kA), Press(kRight), kRetrace, Move(1, 2), kFocusLost, kRetrace},
       "| make 2A make 1E move 5,7 right down | move 1,2 right up break 1E break 2A |"},
      {"a tap is released with the rest, not again at the next retrace",
       {kRetrace, Press(kLeft), Release(kLeft), kFocusLost, kRetrace, kRetrace},
       "| move 5,7 left down move 5,7 left up | |"},
      {"a tap released at the next retrace is not released again by a focus loss",
       {kRetrace, Press(kLeft), Release(kLeft), kRetrace, kFocusLost, kRetrace},
       "| move 5,7 left down move 5,7 | left up |"},
      {"keys released by the player or by a focus loss are not released again",
       {kRetrace, KeyDown(kA), KeyUp(kA), KeyDown(kUp), kFocusLost, kFocusLost}, "| make 1E break 1E make 48 break 48"},
      {"a release after the focus came back is still sent",
       {kRetrace, Press(kLeft), kRetrace, kFocusLost, kRetrace, Release(kLeft)},
       "| move 5,7 left down | left up | move 5,7 left up"},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.steps), c.reached) << c.name;
}

}  // namespace
