// The browser front end.
//
// The machine runs on virtual time, paced here to the wall clock. On real
// time the program would wake from a browser timer (a millisecond late at
// best, four once timers nest) long after the 60-microsecond retrace pulse it
// polls for, and would wait for the next one for ever. On virtual time the
// program sees every pulse, and the sleep at each retrace hands the rest of
// the period to the browser: the page stays responsive and nothing spins.
#include "host/web/web_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "host/layout.h"
#include "host/web/page.h"
#include "machine/input.h"

namespace host {

namespace {

// Behind by more than this (a hidden tab gets one timer a second), the
// machine drops the lost time instead of rushing through it.
constexpr double MaxLagMs = 250.0;
constexpr int KeyTextSize = 16;

double NsToMs(uint64_t ns) { return static_cast<double>(ns) / 1e6; }

bool MachineButton(int bit, machine::MouseButton& button) {
  switch (bit) {
    case 1: button = machine::MouseButton::Left; return true;
    case 2: button = machine::MouseButton::Right; return true;
    case 4: button = machine::MouseButton::Middle; return true;
    default: return false;
  }
}

void DeliverPageEvent(PageEventKind kind) {
  int a = 0, b = 0;
  char text[KeyTextSize] = {};
  rv_page_take_event(&a, &b, text, KeyTextSize);
  machine::MouseButton button{};
  switch (kind) {
    case PageEventKind::Move: machine::MouseMoveTo(a, b); break;
    case PageEventKind::Button:
      if (MachineButton(a, button)) machine::MouseButtonChange(button, b != 0);
      break;
    // The page sends the window host's key texts: one printable character
    // or a key name; anything else is not a key of the machine.
    case PageEventKind::Key: machine::PressNamedKey(text); break;
    case PageEventKind::KeyTransition: machine::KeyTransition(machine::ScanCodeOf(text), b != 0); break;
    case PageEventKind::None: break;
  }
}

bool SamePicture(const machine::Picture& a, const machine::Picture& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Rgb == b.Rgb;
}

}  // namespace

WebFrontend::WebFrontend() : wallAtBootMs_(emscripten_get_now()), awakeSinceMs_(wallAtBootMs_) {
  rv_page_attach();
}

void WebFrontend::OnRetrace() {
  WaitForWallClock();
  DeliverPageEvents();
  Present(false);
}

void WebFrontend::ShowFinalPicture() { Present(true); }

void WebFrontend::WaitForWallClock() {
  const double now = emscripten_get_now();
  rv_page_frame_cost(now - awakeSinceMs_);
  if (now - DueMs() > MaxLagMs) wallAtBootMs_ += now - DueMs();
  // Sleeps even when there is no time to spare, so that the page handles
  // its events and paints whatever the machine's pace.
  emscripten_sleep(static_cast<unsigned>(std::lround(std::max(0.0, DueMs() - now))));
  awakeSinceMs_ = emscripten_get_now();
}

double WebFrontend::DueMs() const { return wallAtBootMs_ + NsToMs(machine::Now()); }

// A press, release or key is taken only first in line at a retrace, moves
// follow freely. The program samples the pointer once a frame, before the
// retrace: a click taken with the move that brought the pointer there would
// land where the pointer was, and a tap pressed and released within one
// retrace would not be seen at all.
void WebFrontend::DeliverPageEvents() {
  for (bool first = true;; first = false) {
    const PageEventKind kind = rv_page_peek_event();
    if (kind == PageEventKind::None) break;
    if (kind != PageEventKind::Move && !first) break;
    DeliverPageEvent(kind);
  }
}

void WebFrontend::Present(bool always) {
  machine::Picture picture = machine::CaptureDisplay();
  if (picture.Width == 0 || picture.Height == 0) return;
  if (!always && SamePicture(picture, shown_)) return;
  const Extent shown = ShownExtent({picture.Width, picture.Height}, /*keepAspect=*/true);
  rv_page_present(picture.Rgb.data(), picture.Width, picture.Height, shown.Width, shown.Height);
  shown_ = std::move(picture);
}

}  // namespace host
