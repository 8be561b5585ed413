// The keyboard buffer (stub).
#include "platform/keyboard.h"
#include "machine/devices.h"
#include "machine/input.h"
namespace machine {
void ResetKeyboard() {}
bool PressNamedKey(std::string_view) { return false; }
std::string KeyText(std::string_view) { return {}; }
void PushKey(std::string) {}
}  // namespace machine
namespace platform {
std::string ReadKey() { return {}; }
std::string WaitKey() { return {}; }
}  // namespace platform
