// What the page (host/web/library_page.js) offers the browser front end.
#pragma once
#include <cstdint>

namespace host {

// Events the canvas collected, oldest first.
enum class PageEventKind : int {
  None = -1,
  Move = 0,    // a, b: the pointer in pixels of the current mode
  Button = 1,  // a: the button's bit (1 left, 2 right, 4 middle); b: 1 down, 0 up
  Key = 2,     // text: a printable character or a key name of the window host
  KeyTransition = 3,  // text: the key's script name, by its place on the keyboard; b: 1 down, 0 up
};

}  // namespace host

extern "C" {
// Listens to the canvas (Module.canvas) for the mouse and the keys.
void rv_page_attach();
host::PageEventKind rv_page_peek_event();
// Removes the oldest event; `text` gets a key's text, NUL-terminated.
void rv_page_take_event(int* a, int* b, char* text, int textSize);
// Draws a width x height RGB picture, scaled to the page as shownWidth x
// shownHeight (its shape on a monitor of the day).
void rv_page_present(const uint8_t* rgb, int width, int height, int shownWidth, int shownHeight);
// The program's work since it last resumed, once per retrace.
void rv_page_frame_cost(double busyMs);
void rv_page_ended(int status);
// rv_page_ended with the status the program gave std::exit.
void rv_page_exited();
// The page wants the program stopped (to run it afresh).
bool rv_page_stop_requested();
// A shot: the page makes a PNG file of the width x height RGB picture.
void rv_page_shot(const char* name, const uint8_t* rgb, int width, int height);
}
