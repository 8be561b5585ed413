// The keyboard buffer.
#pragma once
#include <string>

namespace platform {

// Non-blocking: "" when no key waits; one character for an ordinary key; a
// NUL followed by the scan code for an extended key (arrows, F-keys).
std::string ReadKey();
// Waits for a key press and takes it from the buffer.
std::string WaitKey();

}  // namespace platform
