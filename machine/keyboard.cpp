// The keyboard buffer: 15 keys, as the BIOS keeps them. An ordinary key is
// its character; an extended key (arrows, F-keys, ...) is a NUL followed by
// its scan code. Keys that arrive while the buffer is full are lost.
#include <algorithm>
#include <cctype>
#include <deque>
#include <string>

#include "machine/devices.h"
#include "machine/input.h"
#include "machine/machine.h"
#include "platform/keyboard.h"

namespace machine {

namespace {

constexpr size_t kBufferKeys = 15;

struct NamedKey {
  std::string_view name;
  std::string_view text;
};

using namespace std::string_view_literals;

constexpr NamedKey kNamedKeys[] = {
    {"enter", "\r"},      {"esc", "\x1b"},      {"space", " "},       {"tab", "\t"},
    {"backspace", "\b"},  {"up", "\0\x48"sv},   {"down", "\0\x50"sv}, {"left", "\0\x4b"sv},
    {"right", "\0\x4d"sv}, {"home", "\0\x47"sv}, {"end", "\0\x4f"sv},  {"pgup", "\0\x49"sv},
    {"pgdn", "\0\x51"sv}, {"ins", "\0\x52"sv},  {"del", "\0\x53"sv},  {"f1", "\0\x3b"sv},
    {"f2", "\0\x3c"sv},   {"f3", "\0\x3d"sv},   {"f4", "\0\x3e"sv},   {"f5", "\0\x3f"sv},
    {"f6", "\0\x40"sv},   {"f7", "\0\x41"sv},   {"f8", "\0\x42"sv},   {"f9", "\0\x43"sv},
    {"f10", "\0\x44"sv},  {"f11", "\0\x85"sv},  {"f12", "\0\x86"sv},
};

std::deque<std::string> buffer;

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string TakeKey() {
  if (buffer.empty()) return {};
  std::string key = std::move(buffer.front());
  buffer.pop_front();
  return key;
}

}  // namespace

void ResetKeyboard() { buffer.clear(); }

std::string KeyText(std::string_view name) {
  // A single character names itself, case and all ("f" and "F" differ).
  if (name.size() == 1) return std::isprint(static_cast<unsigned char>(name[0])) ? std::string(name) : "";
  const std::string lower = Lowercase(name);
  for (const NamedKey& key : kNamedKeys)
    if (key.name == lower) return std::string(key.text);
  return {};
}

bool PressNamedKey(std::string_view name) {
  std::string text = KeyText(name);
  if (text.empty()) return false;
  PushKey(std::move(text));
  return true;
}

void PushKey(std::string text) {
  if (buffer.size() < kBufferKeys) buffer.push_back(std::move(text));
}

}  // namespace machine

namespace platform {

std::string ReadKey() {
  machine::CountRequest(machine::Request::KeyRead);
  machine::Poll(machine::PollCost, machine::buffer.empty());
  return machine::TakeKey();
}

// Waits as long as it takes: only the front end (or a tick handler) can put
// a key in the buffer.
std::string WaitKey() {
  machine::CountRequest(machine::Request::KeyWait);
  while (machine::buffer.empty()) machine::Poll(machine::PollCost, true);
  return machine::TakeKey();
}

}  // namespace platform
