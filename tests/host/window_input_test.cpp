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
  // Text goes through Printable because a raw NUL byte in the log could not be matched by the
  // plain C strings the cases expect.
  void Key(const std::string& text) override { Add("key " + Printable(text)); }
  void KeyTransition(uint8_t code, bool down) override {
    char line[16];
    // Codes are logged as two uppercase hex digits, so 0x1E going down reads "make 1E" and coming
    // up "break 1E".
    std::snprintf(line, sizeof line, "%s %02X", down ? "make" : "break", code);
    Add(line);
  }
  void Move(int x, int y) override { Add("move " + std::to_string(x) + "," + std::to_string(y)); }
  void Button(MouseButton button, bool down) override {
    const char* name = button == MouseButton::Left ? "left" : button == MouseButton::Right ? "right" : "middle";
    Add(std::string(name) + (down ? " down" : " up"));
  }
  // Only the very first mark goes without a leading space. Every later entry brings its own, so a
  // retrace that delivers nothing still shows as a bare "|" and the expected strings must match to
  // the space.
  void Retrace() { text_ += text_.empty() ? "|" : " |"; }
  const std::string& Text() const { return text_; }

 private:
  void Add(const std::string& line) { text_ += (text_.empty() ? "" : " ") + line; }
  // A two-byte text that starts with NUL is shown by the decimal value of its second byte: "\0H"
  // becomes "NUL+72". The cast to uint8_t keeps bytes above 127 from printing as negative numbers.
  static std::string Printable(const std::string& text) {
    return text.size() == 2 && text[0] == '\0' ? "NUL+" + std::to_string(uint8_t(text[1])) : text;
  }
  std::string text_;
};

// A step of a case: an event, or the next retrace (a null event).
struct Step {
  // When this is set, Play ignores Event.
  bool Retrace = false;
  InputEvent Event;
};
const Step Retrace{.Retrace = true};
// The default position 5,7 is what shows up as "move 5,7" in the expected logs of cases that do
// not care where the pointer is.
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
const Step FocusLost = Of(InputEvent::Kind::FocusLost);

// Each call builds a new log and a new WindowInput, so nothing held in one case carries into the
// next. The log is declared first and therefore outlives the input that reports to it.
std::string Play(const std::vector<Step>& steps) {
  Log log;
  host::WindowInput input(log);
  for (const Step& step : steps) {
    if (step.Retrace) {
      // The mark goes in before BeginRetrace, so releases that were put off to this retrace are
      // logged after its "|".
      log.Retrace();
      input.BeginRetrace();
    } else {
      input.Apply(step.Event);
    }
  }
  return log.Text();
}

// Reached holds one "|" for each Retrace in Steps, followed by what was sent before the next one.
struct Case {
  const char* Name;
  std::vector<Step> Steps;
  const char* Reached;
};

// Up is 72 in decimal, the same value as 'H'. One key press therefore logs as "make 48" in hex and
// "NUL+72" in decimal.
constexpr uint8_t A = 0x1E, Shift = 0x2A, Up = 0x48;
constexpr auto Left = MouseButton::Left, Right = MouseButton::Right, Middle = MouseButton::Middle;

// A release in the same retrace as its press still moves the pointer at once, but the button goes
// up only when the next retrace begins. Pressing again before then cancels that pending release
// and sends a second down. In the last case the first release comes a retrace after its press and
// goes out immediately, while the tap that follows it is put off again.
TEST(WindowInput, ButtonsAreHeldForAtLeastOneRetrace) {
  const Case cases[] = {
      {"a press aims the pointer first", {Retrace, Press(Left, 12, 34)}, "| move 12,34 left down"},
      {"a tap within one retrace reads as down for that retrace and is released at the next",
       {Retrace, Press(Left), Release(Left), Retrace, Retrace, Retrace},
       "| move 5,7 left down move 5,7 | left up | |"},
      {"a press held over a retrace is released when it is",
       {Retrace, Press(Right), Retrace, Release(Right, 8, 9), Retrace},
       "| move 5,7 right down | move 8,9 right up |"},
      {"a tap pressed again in the same retrace stays down",
       {Retrace, Press(Left), Release(Left), Press(Left), Retrace, Retrace},
       "| move 5,7 left down move 5,7 move 5,7 left down | |"},
      {"taps of two buttons are released together, left first",
       {Retrace, Press(Middle), Release(Middle), Press(Left), Release(Left), Retrace},
       "| move 5,7 middle down move 5,7 move 5,7 left down move 5,7 | left up middle up"},
      {"a tap released in the next retrace is released at once",
       {Retrace, Press(Left), Retrace, Release(Left), Press(Left), Release(Left), Retrace},
       "| move 5,7 left down | move 5,7 left up move 5,7 left down move 5,7 | left up"},
  };
  // Play returns a std::string, so the comparison is by content and not by pointer.
  for (const Case& c : cases) EXPECT_EQ(Play(c.Steps), c.Reached) << c.Name;
}

// Transitions and text are separate events: a repeated transition sends nothing by itself, and the
// text is logged again only because the case supplies it again. That is why the last retrace of
// the second case, a repeat without text, shows just "break 48". For code 0x80 the break is
// dropped along with the make.
TEST(WindowInput, KeysSendOneMakeAndOneBreakAndTheirTextOnEveryRepeat) {
  const Case cases[] = {
      {"a press and release", {Retrace, KeyDown(A), Text("a"), KeyUp(A)}, "| make 1E key a break 1E"},
      {"a repeat sends the text again but no second make",
       {Retrace, KeyDown(Up), Text(std::string("\0H", 2)), KeyRepeat(Up), Text(std::string("\0H", 2)), Retrace,
        KeyRepeat(Up), KeyUp(Up)},
       "| make 48 key NUL+72 key NUL+72 | break 48"},
      {"a make code past the set's 7 bits is not sent", {Retrace, KeyDown(0x80), KeyUp(0x80)}, "|"},
      {"the host's own events are not input", {Retrace, Of(InputEvent::Kind::Screenshot), Of(InputEvent::Kind::Close)},
       "|"},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.Steps), c.Reached) << c.Name;
}

// A focus loss sends button releases without a pointer move, unlike an ordinary release. It also
// clears a tap's pending release, so the next retrace adds no second "left up", and a repeated
// focus loss finds nothing left to release. A real button release that arrives afterwards is
// passed on even so, which is why the last case logs "left up" twice.
TEST(WindowInput, FocusLossReleasesEverythingHeldOnce) {
  const Case cases[] = {
      {"held keys and buttons, buttons first",
       {Retrace, KeyDown(Shift), KeyDown(A), Press(Right), Retrace, Move(1, 2), FocusLost, Retrace},
       "| make 2A make 1E move 5,7 right down | move 1,2 right up break 1E break 2A |"},
      {"a tap is released with the rest, not again at the next retrace",
       {Retrace, Press(Left), Release(Left), FocusLost, Retrace, Retrace},
       "| move 5,7 left down move 5,7 left up | |"},
      {"a tap released at the next retrace is not released again by a focus loss",
       {Retrace, Press(Left), Release(Left), Retrace, FocusLost, Retrace},
       "| move 5,7 left down move 5,7 | left up |"},
      {"keys released by the player or by a focus loss are not released again",
       {Retrace, KeyDown(A), KeyUp(A), KeyDown(Up), FocusLost, FocusLost}, "| make 1E break 1E make 48 break 48"},
      {"a release after the focus came back is still sent",
       {Retrace, Press(Left), Retrace, FocusLost, Retrace, Release(Left)},
       "| move 5,7 left down | left up | move 5,7 left up"},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.Steps), c.Reached) << c.Name;
}

}  // namespace
