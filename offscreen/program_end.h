// The way back to the text screen, and the program's fatal end. It sits
// with the off-screen interfaces because the way back frees the library's
// extended-memory table block, and the expanded-memory interface ends
// through it; everything above (mode selection, the file readers, the
// game) ends through here too.
#pragma once
#include <string>

// Detaches the mouse handler, returns to the 80x25 text screen and frees the
// library's extended-memory table block.
void RestoreTextMode();
void RemoveMouseHandler();

// The text screen back, then the end with `status`.
[[noreturn]] void EndOnTextScreen(int status);
// The text screen back, `text` on it as one line, a key waited for when
// asked, then the end with `status`.
[[noreturn]] void EndWithMessage(const std::string& text, bool waitForKey, int status);
