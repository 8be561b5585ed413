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

// Only PushKey enforces this limit: a sixteenth key is dropped, and the fifteen already waiting
// stay in order.
constexpr size_t BufferKeys = 15;

struct NamedKey {
  std::string_view Name;
  // Holds its own length, so a text that begins with NUL keeps its second byte.
  std::string_view Text;
};

using namespace std::string_view_literals;

// The sv suffix is what keeps the extended keys: built from a plain literal, the view would end at
// the NUL and "up" would have an empty text, which PressNamedKey takes for an unknown name. Names
// are in lower case because KeyText lowers its argument before comparing.
constexpr NamedKey NamedKeys[] = {
    {"enter", "\r"},      {"esc", "\x1b"},      {"space", " "},       {"tab", "\t"},
    {"backspace", "\b"},  {"up", "\0\x48"sv},   {"down", "\0\x50"sv}, {"left", "\0\x4b"sv},
    {"right", "\0\x4d"sv}, {"home", "\0\x47"sv}, {"end", "\0\x4f"sv},  {"pgup", "\0\x49"sv},
    {"pgdn", "\0\x51"sv}, {"ins", "\0\x52"sv},  {"del", "\0\x53"sv},  {"f1", "\0\x3b"sv},
    {"f2", "\0\x3c"sv},   {"f3", "\0\x3d"sv},   {"f4", "\0\x3e"sv},   {"f5", "\0\x3f"sv},
    {"f6", "\0\x40"sv},   {"f7", "\0\x41"sv},   {"f8", "\0\x42"sv},   {"f9", "\0\x43"sv},
    {"f10", "\0\x44"sv},  {"f11", "\0\x85"sv},  {"f12", "\0\x86"sv},
};

// Scan code set 1, by the characters and names of the script language.
struct ScanCode {
  std::string_view Name;
  uint8_t Code;
};

// These are make codes, not buffer texts, and the two tables can differ for one key: f11 is 0x57
// here but NUL plus 0x85 in NamedKeys. Every code is non-zero and below 0x80, since KeyTransition
// refuses others.
constexpr ScanCode ScanCodes[] = {
    {"esc", 0x01},   {"1", 0x02},     {"2", 0x03},     {"3", 0x04},      {"4", 0x05},     {"5", 0x06},
    {"6", 0x07},     {"7", 0x08},     {"8", 0x09},     {"9", 0x0A},      {"0", 0x0B},     {"-", 0x0C},
    {"=", 0x0D},     {"backspace", 0x0E}, {"tab", 0x0F}, {"q", 0x10},    {"w", 0x11},     {"e", 0x12},
    {"r", 0x13},     {"t", 0x14},     {"y", 0x15},     {"u", 0x16},      {"i", 0x17},     {"o", 0x18},
    {"p", 0x19},     {"[", 0x1A},     {"]", 0x1B},     {"enter", 0x1C},  {"ctrl", 0x1D},  {"a", 0x1E},
    {"s", 0x1F},     {"d", 0x20},     {"f", 0x21},     {"g", 0x22},      {"h", 0x23},     {"j", 0x24},
    {"k", 0x25},     {"l", 0x26},     {";", 0x27},     {"'", 0x28},      {"`", 0x29},     {"shift", 0x2A},
    {"\\", 0x2B},  {"z", 0x2C},     {"x", 0x2D},     {"c", 0x2E},      {"v", 0x2F},     {"b", 0x30},
    {"n", 0x31},     {"m", 0x32},     {",", 0x33},     {".", 0x34},      {"/", 0x35},     {"alt", 0x38},
    {"space", 0x39}, {" ", 0x39},     {"f1", 0x3B},    {"f2", 0x3C},     {"f3", 0x3D},    {"f4", 0x3E},
    {"f5", 0x3F},    {"f6", 0x40},    {"f7", 0x41},    {"f8", 0x42},     {"f9", 0x43},    {"f10", 0x44},
    {"home", 0x47},  {"up", 0x48},    {"pgup", 0x49},  {"left", 0x4B},   {"right", 0x4D}, {"end", 0x4F},
    {"down", 0x50},  {"pgdn", 0x51},  {"ins", 0x52},   {"del", 0x53},    {"f11", 0x57},   {"f12", 0x58},
};

// Shifted characters are the keys they are typed with.
constexpr std::string_view ShiftedCharacters = "!@#$%^&*()_+{}:\"~|<>?";
// Runs parallel to ShiftedCharacters, position by position, so both must keep the same length and
// order. "?" is at index 20 there, finds "/" here, and so gets code 0x35.
constexpr std::string_view Unshifted = "1234567890-=[];'`\\,./";

constexpr size_t ScanCodesKept = 64;

// Each entry is one whole key, of one or two bytes; the oldest is at the front.
std::deque<std::string> buffer;
std::deque<uint8_t> scanCodes;


std::string Lowercase(std::string_view text) {
  std::string lower(text);
  // The unsigned char parameter matters: tolower is undefined for a negative char.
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

void ResetKeyboard() {
  buffer.clear();
  scanCodes.clear();
}

void KeyTransition(uint8_t makeCode, bool down) {
  // Zero is refused because ReadScanCode returns it for no code, and a value with the break bit
  // already set would read as a release.
  if (makeCode == 0 || makeCode >= platform::BreakBit) return;
  // Unlike the key buffer, a full queue gives up its oldest code, so a program that seldom reads
  // finds the latest 64.
  if (scanCodes.size() == ScanCodesKept) scanCodes.pop_front();
  scanCodes.push_back(down ? makeCode : static_cast<uint8_t>(makeCode | platform::BreakBit));
}

uint8_t ScanCodeOf(std::string_view name) {
  std::string lower = Lowercase(name);
  if (lower.size() == 1) {
    const size_t shifted = ShiftedCharacters.find(lower[0]);
    if (shifted != std::string_view::npos) lower = std::string(1, Unshifted[shifted]);
  }
  for (const ScanCode& key : ScanCodes)
    if (key.Name == lower) return key.Code;
  return 0;
}


// An empty result means no such key: an unknown name, an empty one, or a single unprintable
// character. Longer names ignore case, so "F1" gives NUL plus 0x3b.
std::string KeyText(std::string_view name) {
  // A single character names itself, case and all ("f" and "F" differ).
  if (name.size() == 1) return std::isprint(static_cast<unsigned char>(name[0])) ? std::string(name) : "";
  const std::string lower = Lowercase(name);
  for (const NamedKey& key : NamedKeys)
    if (key.Name == lower) return std::string(key.Text);
  return {};
}

bool PressNamedKey(std::string_view name) {
  std::string text = KeyText(name);
  // True means the name is known, not that the key was kept: PushKey may still drop it when the
  // buffer is full.
  if (text.empty()) return false;
  PushKey(std::move(text));
  return true;
}

void PushKey(std::string text) {
  if (buffer.size() < BufferKeys) buffer.push_back(std::move(text));
}

}  // namespace machine

namespace platform {

std::string ReadKey() {
  machine::CountRequest(machine::Request::KeyRead);
  // The poll comes before the take because it can run the front end, whose new key is then
  // returned by this same call. With a key already waiting it passes Nothing, so the poll does not
  // sleep.
  machine::Poll(machine::PollCost, machine::buffer.empty() ? machine::Waiting::KeyPoll : machine::Waiting::Nothing);
  return machine::TakeKey();
}

uint8_t ReadScanCode() {
  machine::CountRequest(machine::Request::KeyScanRead);
  machine::Poll(machine::PollCost,
                machine::scanCodes.empty() ? machine::Waiting::ScanCodePoll : machine::Waiting::Nothing);
  // Looked at again, since the poll may have delivered a code after the check above.
  if (machine::scanCodes.empty()) return 0;
  const uint8_t code = machine::scanCodes.front();
  machine::scanCodes.pop_front();
  return code;
}

// Waits as long as it takes: only the front end (or a tick handler) can put
// a key in the buffer.
std::string WaitKey() {
  // Counted once, however many polls follow. A key already in the buffer is returned without a
  // poll, so no time passes.
  machine::CountRequest(machine::Request::KeyWait);
  while (machine::buffer.empty()) machine::Poll(machine::PollCost, machine::Waiting::KeyWait);
  return machine::TakeKey();
}

}  // namespace platform
