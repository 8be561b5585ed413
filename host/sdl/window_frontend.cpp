// The window front end on the program's side: at each retrace the input
// the window's thread gathered goes into the machine, and the display's
// picture goes out to the window (host/sdl/window.cpp).
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/close_request.h"
#include "host/png.h"
#include "host/recorder.h"
#include "host/script.h"
#include "host/sdl/window_view.h"
#include "host/window.h"
#include "host/window_input.h"
#include "machine/console.h"
#include "machine/display.h"
#include "machine/input.h"

namespace host {

namespace {

// The first screenshot-NNNN.png not yet in `dir`.
std::filesystem::path FreeShotPath(const std::filesystem::path& dir) {
  for (int number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "screenshot-%04d.png", number);
    const std::filesystem::path path = dir / name;
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) return path;
  }
}

// Another retrace is due already: drawing this one would only fall further behind.
bool RetraceIsLate() { return machine::Now() >= (machine::FrameNumber() + 1) * machine::RefreshPeriod(); }

// When this retrace fell due (the machine counts it before delivering it).
uint64_t RetraceDueAt() { return machine::FrameNumber() * machine::RefreshPeriod(); }

// The program's side: at each retrace, input in and the picture out.
class WindowFrontend final : public machine::Frontend {
 public:
  explicit WindowFrontend(const HostOptions& options) : options_(options), view_(options, mailbox_) {}
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;
  ~WindowFrontend() override;

  bool Open(std::string& error);
  void OnRetrace() override;

 private:
  void ApplyInput();
  void Apply(const InputEvent& event);
  void SaveScreenshot() const;
  void HandOver(machine::Picture picture);
  void PrintStats() const;

  HostOptions options_;
  Mailbox mailbox_;
  WindowView view_;
  std::thread thread_;
  bool opened_ = false;           // the window's thread runs SDL and can be woken
  machine::DisplayWatch shown_;   // what the last picture handed over was made of
  std::vector<InputEvent> taken_;  // reused: the input of one retrace
  WindowInput input_{MachineInput()};
  CloseRequest close_;

  // --stats: counted from the first retrace, printed when the window closes.
  // A retrace delivered after the next one was due counts as lost: the
  // program could not see it.
  uint64_t firstRetraceAt_ = 0;
  uint64_t onTimeRetraces_ = 0;
  // A retrace that fell due while the last picture was still being captured
  // comes straight after it, before the program could draw anything new.
  // Capturing it too would let a capture slower than a frame (a big mode on
  // a slow or loaded machine) take every retrace and never let the program
  // run again.
  uint64_t capturedUntil_ = 0;
};

bool WindowFrontend::Open(std::string& error) {
  thread_ = std::thread([this] { view_.Run(); });
  std::unique_lock hold(mailbox_.Lock);
  mailbox_.OpenReported.wait(hold, [this] { return mailbox_.OpenDone; });
  error = mailbox_.OpenError;
  opened_ = error.empty();
  return opened_;
}

WindowFrontend::~WindowFrontend() {
  {
    std::lock_guard hold(mailbox_.Lock);
    mailbox_.Stop = true;
    if (opened_) view_.WakeUp();
  }
  if (thread_.joinable()) thread_.join();
  if (options_.Stats) PrintStats();
}

void WindowFrontend::PrintStats() const {
  const double seconds = static_cast<double>(machine::Now() - firstRetraceAt_) / 1e9;
  if (onTimeRetraces_ == 0 || seconds <= 0) return;
  std::printf("stats: %.1f s, %.1f retraces/s delivered, %.1f frames/s presented\n", seconds,
              static_cast<double>(onTimeRetraces_) / seconds, static_cast<double>(view_.Presents()) / seconds);
  std::fflush(stdout);
}

void WindowFrontend::OnRetrace() {
  close_.AtRetrace();
  Recorder().AtRetrace(machine::FrameNumber());
  ApplyInput();
  Script().OnRetrace();
  if (RetraceIsLate() || RetraceDueAt() < capturedUntil_) return;
  if (onTimeRetraces_++ == 0) firstRetraceAt_ = machine::Now();
  // An unchanged display is neither converted nor handed over: a program
  // waiting on a still screen costs the window nothing.
  if (shown_.Changed()) HandOver(machine::CaptureDisplay());
  capturedUntil_ = machine::Now();
}

void WindowFrontend::HandOver(machine::Picture picture) {
  std::lock_guard hold(mailbox_.Lock);
  mailbox_.Picture = std::move(picture);
  mailbox_.PictureWaiting = true;
  if (!mailbox_.WakeUpPosted) view_.WakeUp();
  mailbox_.WakeUpPosted = true;
}

void WindowFrontend::ApplyInput() {
  taken_.clear();
  {
    std::lock_guard hold(mailbox_.Lock);
    taken_.swap(mailbox_.Input);
  }
  input_.BeginRetrace();
  for (const InputEvent& event : taken_) Apply(event);
}

void WindowFrontend::Apply(const InputEvent& event) {
  switch (event.What) {
    case InputEvent::Kind::Screenshot: SaveScreenshot(); break;
    case InputEvent::Kind::Close: close_.Ask(); break;
    default: input_.Apply(event); break;
  }
}

void WindowFrontend::SaveScreenshot() const {
  const std::filesystem::path dir(options_.ShotsDir);
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  const std::string path = FreeShotPath(dir).string();
  std::string error;
  Recorder().Shot(std::filesystem::path(path).stem().string());
  if (WritePng(path, machine::CaptureDisplay(), error)) {
    std::printf("screenshot: %s\n", path.c_str());
    std::fflush(stdout);
  } else {
    std::fprintf(stderr, "%s\n", error.c_str());
  }
}

}  // namespace

bool WindowHostAvailable() { return true; }

// The window was asked for (no --headless) and this build has one, so a
// missing display is the user's to fix, not a reason to run unseen.
std::unique_ptr<machine::Frontend> CreateWindowFrontend(const HostOptions& options, std::string& error) {
  auto frontend = std::make_unique<WindowFrontend>(options);
  std::string sdlError;
  if (frontend->Open(sdlError)) return frontend;
  error = "cannot open a window: no display found (" + sdlError + "); run with --headless to play without one";
  return nullptr;
}

}  // namespace host
