// The text screen as a console, and the end of the program.
#pragma once
#include <string_view>

namespace platform {

// Selects the text screen (screen mode 0).
void SelectTextScreen();
// Sets the text screen's size: 40 x 25 or 80 x 25.
void SetTextSize(int columns, int rows);
// One line of text on the console.
void PrintLine(std::string_view text);
// True once the user has asked the host to close the program (the window's
// close button). A host ends a program that does not end itself a short
// while after it first asked (docs/window.md); one that never asks is
// ended at once.
bool CloseRequested();
// Ends the program with an exit status; does not return.
[[noreturn]] void EndProgram(int status);
// The program has begun a fatal end that will end it with `status` once it
// has shown `message` (and perhaps waited for a key): a host that ends the
// run before then ends it with this status, and every host can tell the
// user the message wherever the program showed it.
void BeginFatalEnd(int status, std::string_view message);

}  // namespace platform
