// Input recording as script lines.
#include "host/recorder.h"

#include <array>
#include <chrono>
#include <string_view>
#include <thread>

namespace host {

namespace {

constexpr std::array<std::string_view, 27> KeyNames = {
    "enter", "esc", "space", "tab", "backspace", "up",  "down", "left", "right",
    "home",  "end", "pgup",  "pgdn", "ins",      "del", "f1",   "f2",   "f3",
    "f4",    "f5",  "f6",    "f7",  "f8",        "f9",  "f10",  "f11",  "f12",
};

// The script's word for a key: the character itself when printable (a blank
// would vanish between words, so it has its name), else the key's name.
std::string KeyWord(const std::string& bufferText) {
  if (bufferText.size() == 1 && bufferText[0] > ' ' && bufferText[0] <= '~') return bufferText;
  for (const std::string_view name : KeyNames)
    if (machine::KeyText(name) == bufferText) return std::string(name);
  return "";
}

const char* ButtonWord(machine::MouseButton button) {
  switch (button) {
    case machine::MouseButton::Left: return "left";
    case machine::MouseButton::Right: return "right";
    case machine::MouseButton::Middle: return "middle";
  }
  return "left";
}

}  // namespace

bool InputRecorder::Start(const std::string& path, const std::string& replayOptions, std::string& error) {
  error = "cannot write the recording " + path;
  out_.open(path, std::ios::trunc);
  if (!out_) return false;
  frame_ = scripted_ = 1;
  path_ = path;
  failed_ = false;
  out_ << "# recorded input; replay with --headless --script FILE " << replayOptions << "\n";
  out_.flush();
  // A file that takes nothing (/dev/full, a full disk) is known at once.
  if (!out_) {
    out_.close();
    return false;
  }
  error.clear();
  return true;
}

bool InputRecorder::Stop(std::string& error) {
  if (!out_.is_open()) return true;
  out_.close();
  if (!failed_ && out_) return true;
  error = "cannot write the recording " + path_ + ": it is incomplete";
  return false;
}

void InputRecorder::AtRetrace(uint64_t frame) { frame_ = frame; }

void InputRecorder::Move(int x, int y) { Line("move " + std::to_string(x) + " " + std::to_string(y)); }

void InputRecorder::Button(machine::MouseButton button, bool down) {
  Line(std::string(down ? "press " : "release ") + ButtonWord(button));
}

void InputRecorder::Key(const std::string& bufferText) {
  const std::string word = KeyWord(bufferText);
  // A key the script language cannot name is left out rather than guessed.
  if (!word.empty()) Line("key " + word);
}

void InputRecorder::Shot(const std::string& name) { Line("shot " + name); }

// Flushed line by line: a window closed by a signal still leaves the whole
// session behind.
void InputRecorder::Line(const std::string& text) {
  if (!out_.is_open()) return;
  // Input of retrace 0 (before the first refresh) can only be played at 1.
  if (frame_ > scripted_) {
    out_ << "wait " << frame_ - scripted_ << "\n";
    scripted_ = frame_;
  }
  out_ << text << "\n";
  out_.flush();
  // The stream stops writing after a failure; the end reports it.
  if (!out_) failed_ = true;
}

InputRecorder& Recorder() {
  static InputRecorder recorder;
  return recorder;
}

namespace {

class PacedFrontend final : public machine::Frontend {
 public:
  explicit PacedFrontend(std::unique_ptr<machine::Frontend> inner)
      : inner_(std::move(inner)), start_(std::chrono::steady_clock::now()) {}

  void OnRetrace() override {
    // Virtual nanoseconds since boot are the real ones since this was made.
    std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(machine::Now()));
    inner_->OnRetrace();
  }

 private:
  std::unique_ptr<machine::Frontend> inner_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

std::unique_ptr<machine::Frontend> PaceToRealTime(std::unique_ptr<machine::Frontend> inner) {
  return std::make_unique<PacedFrontend>(std::move(inner));
}

}  // namespace host
