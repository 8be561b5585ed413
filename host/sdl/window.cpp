// The SDL2 window front end: shows the emulated display at each vertical
// retrace, scaled with sharp pixels, and feeds the machine the player's
// mouse and keys.
//
// Two threads. The window's own thread owns everything SDL: it takes the
// host's events and turns them into input for the machine, and scales and
// presents the pictures it is handed. The program's thread, at each retrace,
// hands over the display's picture and applies the input gathered since the
// last retrace; it never waits for the X server to take a picture, which
// under a software-rendered display costs several milliseconds a frame, so
// the program keeps its whole frame. Only the mailbox between them is
// shared; the machine is touched on the program's thread alone.
//
// Presenting never waits for the host's refresh (no vsync). A picture handed
// over while the last is still being presented replaces any that waited,
// and a retrace that arrives late is not shown at all, so the emulated
// refresh keeps its own rate. A picture the same as the one shown is not
// drawn again, which keeps a waiting program cheap.
#include <SDL.h>
#include <errno.h>  // program_invocation_short_name: the app's name for the title

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/png.h"
#include "host/recorder.h"
#include "host/script.h"
#include "host/layout.h"
#include "host/window.h"
#include "machine/console.h"
#include "machine/display.h"
#include "machine/input.h"

namespace host {

namespace {

// How long a program that watches the close request has to end itself.
constexpr double kCloseGraceSeconds = 2.0;
// Used when a window cannot be opened, as for unusable options.
constexpr int kHostErrorStatus = 2;
// Room left on the desktop for the window's title bar and frame.
constexpr int kDecorationAllowance = 64;
// Used when the desktop cannot tell its size.
constexpr Extent kFallbackDesktop{1024, 768};

struct SdlKeyName {
  SDL_Keycode Code;
  const char* Name;
};

// Printable characters come as text input (layout and shift applied); these
// are the keys that produce none. F12 and Alt+Enter are the host's own.
constexpr SdlKeyName kNamedKeys[] = {
    {SDLK_RETURN, "enter"}, {SDLK_KP_ENTER, "enter"}, {SDLK_ESCAPE, "esc"},  {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},      {SDLK_UP, "up"},          {SDLK_DOWN, "down"},    {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},  {SDLK_HOME, "home"},      {SDLK_END, "end"},      {SDLK_PAGEUP, "pgup"},
    {SDLK_PAGEDOWN, "pgdn"}, {SDLK_INSERT, "ins"},    {SDLK_DELETE, "del"},   {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},        {SDLK_F3, "f3"},          {SDLK_F4, "f4"},        {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},        {SDLK_F7, "f7"},          {SDLK_F8, "f8"},        {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},      {SDLK_F11, "f11"},
};

const char* MachineKeyName(SDL_Keycode code) {
  for (const SdlKeyName& key : kNamedKeys)
    if (key.Code == code) return key.Name;
  return nullptr;
}

// The key's make code by its place on the keyboard, whatever the layout.
uint8_t MakeCode(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return machine::ScanCodeOf("enter");
    case SDL_SCANCODE_ESCAPE: return machine::ScanCodeOf("esc");
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return machine::ScanCodeOf("shift");
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return machine::ScanCodeOf("ctrl");
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return machine::ScanCodeOf("alt");
    case SDL_SCANCODE_PAGEUP: return machine::ScanCodeOf("pgup");
    case SDL_SCANCODE_PAGEDOWN: return machine::ScanCodeOf("pgdn");
    case SDL_SCANCODE_INSERT: return machine::ScanCodeOf("ins");
    case SDL_SCANCODE_DELETE: return machine::ScanCodeOf("del");
    // Letters, digits, punctuation, space, tab, backspace, arrows, Home,
    // End and F-keys go by SDL's own names for them.
    default: return machine::ScanCodeOf(SDL_GetScancodeName(code));
  }
}

bool MachineButton(uint8_t sdlButton, machine::MouseButton& button) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: button = machine::MouseButton::Left; return true;
    case SDL_BUTTON_RIGHT: button = machine::MouseButton::Right; return true;
    case SDL_BUTTON_MIDDLE: button = machine::MouseButton::Middle; return true;
    default: return false;
  }
}

constexpr machine::MouseButton kAllButtons[] = {machine::MouseButton::Left, machine::MouseButton::Right,
                                                machine::MouseButton::Middle};

uint16_t Bit(machine::MouseButton button) { return static_cast<uint16_t>(button); }

Extent PictureExtent(const machine::Picture& picture) { return {picture.Width, picture.Height}; }

// Into a texture of SDL_PIXELFORMAT_RGB888: one 32-bit word per pixel,
// 00RRGGBBh in the host's byte order.
void CopyAsXrgb(const machine::Picture& picture, uint8_t* to, int pitch) {
  const uint8_t* from = picture.Rgb.data();
  for (int y = 0; y < picture.Height; ++y, to += pitch) {
    auto* row = reinterpret_cast<uint32_t*>(to);
    for (int x = 0; x < picture.Width; ++x, from += 3)
      row[x] = uint32_t{from[0]} << 16 | uint32_t{from[1]} << 8 | from[2];
  }
}

bool SamePicture(const machine::Picture& a, const machine::Picture& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Rgb == b.Rgb;
}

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

// SDL falls back to an invisible offscreen "display" when it finds no real
// one, and the game would run unseen; so unless SDL_VIDEODRIVER says
// otherwise only drivers that show something are tried. Wayland is left out
// where no Wayland session can be, because it complains on stderr.
void ChooseVideoDrivers() {
  if (std::getenv("SDL_VIDEODRIVER")) return;
  const bool waylandPossible = std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR");
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev" || (name == "wayland" && !waylandPossible))
      continue;
    drivers += (drivers.empty() ? "" : ",") + name;
  }
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// Input reaches the machine through these, so that --record sees all of it.
void DeliverKey(const std::string& text) {
  machine::PushKey(text);
  Recorder().Key(text);
}

void DeliverButton(machine::MouseButton button, bool down) {
  machine::MouseButtonChange(button, down);
  Recorder().Button(button, down);
}

// Another retrace is due already: drawing this one would only fall further behind.
bool RetraceIsLate() { return machine::Now() >= (machine::FrameNumber() + 1) * machine::RefreshPeriod(); }

// When this retrace fell due (the machine counts it before delivering it).
uint64_t RetraceDueAt() { return machine::FrameNumber() * machine::RefreshPeriod(); }

// Input the window thread gathered, applied by the program's thread at the
// next retrace in the order it came.
struct InputEvent {
  enum class Kind { Key, KeyTransition, Move, Button, FocusLost, Screenshot, Close } What = Kind::Key;
  std::string Text;     // Key: the buffer text
  uint8_t Code = 0;     // KeyTransition: the make code
  int X = 0, Y = 0;     // Move, Button: pixels of the current mode
  machine::MouseButton Button = machine::MouseButton::Left;
  bool Down = false;

  static InputEvent Of(Kind what) {
    InputEvent event;
    event.What = what;
    return event;
  }
  static InputEvent Transition(uint8_t code, bool down) {
    InputEvent event = Of(Kind::KeyTransition);
    event.Code = code;
    event.Down = down;
    return event;
  }
  static InputEvent KeyText(std::string text) {
    InputEvent event = Of(Kind::Key);
    event.Text = std::move(text);
    return event;
  }
};

// What passes between the two threads.
struct Mailbox {
  std::mutex lock;
  std::condition_variable wake;
  machine::Picture picture;  // the latest picture handed over, not yet taken
  bool pictureWaiting = false;
  std::vector<InputEvent> input;
  bool stop = false;
  // Opening: the window thread says how it went before the program starts.
  bool openDone = false;
  std::string openError;
};

// How often the window thread looks at the host's events when no picture
// comes (a program waiting for a key on an unchanged screen).
constexpr auto kEventInterval = std::chrono::milliseconds(4);

// The window itself: runs on its own thread, owns every SDL object.
class WindowView {
 public:
  WindowView(const HostOptions& options, Mailbox& mailbox) : options_(options), mailbox_(mailbox) {}
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;
  // Opens the window, then shows pictures and gathers input until stopped;
  // everything SDL is made and ended on this one thread.
  void Run();
  uint64_t Presents() const { return presents_.load(); }

 private:
  bool Open(std::string& error);
  void TakeRendererInfo();
  void Close();
  void ReportOpened(const std::string& error);
  bool TakePicture(machine::Picture& picture);
  void HandleEvents();
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void HandleKey(const SDL_KeyboardEvent& event);
  void HandleText(const char* text);
  void HandleButton(const SDL_MouseButtonEvent& event);
  void Post(InputEvent event);
  bool PointerInMode(int windowX, int windowY, int& modeX, int& modeY) const;
  void ToggleFullscreen();

  Extent OutputSize() const;
  Extent DesktopBounds() const;
  void FitWindowTo(Extent shown);
  void ShowWindowFirstTime(Extent shown);
  bool UploadPicture(machine::Picture picture);
  bool UpdateTexture();
  void DropTextures();
  void Present();

  HostOptions options_;
  Mailbox& mailbox_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool renderTargets_ = false;
  int maxTextureSide_ = 0;
  SDL_Texture* source_ = nullptr;
  Extent sourceSize_;
  SDL_Texture* prescaled_ = nullptr;
  Extent prescaledSize_;

  machine::Picture picture_;  // what the window shows
  Extent shownExtent_;        // its shape on screen (aspect applied)
  bool visible_ = false;
  bool redraw_ = true;        // the window needs drawing even if the picture is the same
  bool focused_ = false;
  bool fullscreen_ = false;
  bool userSized_ = false;    // the player resized the window: keep it so
  Extent requestedSize_;      // the window size the host last asked for
  Extent windowedSize_;       // restored when leaving fullscreen
  Extent presentedSize_;      // the output size at the last present
  std::atomic<uint64_t> presents_{0};
};

void WindowView::Close() {
  DropTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
  return renderer ? renderer : SDL_CreateRenderer(window, -1, 0);
}

bool WindowView::Open(std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  ChooseVideoDrivers();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  // Hidden until the first picture, when the program has chosen its mode
  // and the window can get that mode's size.
  window_ = SDL_CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kFallbackDesktop.Width / 2, kFallbackDesktop.Height / 2,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) renderer_ = CreateRenderer(window_);
  if (!renderer_) {
    error = SDL_GetError();
    return false;
  }
  TakeRendererInfo();
  return true;
}

void WindowView::TakeRendererInfo() {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    renderTargets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    maxTextureSide_ = std::min(info.max_texture_width, info.max_texture_height);
  }
  if (maxTextureSide_ <= 0) maxTextureSide_ = 4096;
}

void WindowView::DropTextures() {
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  if (source_) SDL_DestroyTexture(source_);
  prescaled_ = source_ = nullptr;
}

void WindowView::ReportOpened(const std::string& error) {
  std::lock_guard hold(mailbox_.lock);
  mailbox_.openDone = true;
  mailbox_.openError = error;
  mailbox_.wake.notify_all();
}

void WindowView::Run() {
  std::string error;
  const bool opened = Open(error);
  ReportOpened(opened ? std::string() : error.empty() ? std::string("unknown error") : error);
  struct Closing {
    WindowView& view;
    ~Closing() { view.Close(); }
  } closing{*this};
  if (!opened) return;
  for (;;) {
    machine::Picture picture;
    const bool fresh = TakePicture(picture);
    if (fresh && !picture.Rgb.empty()) {
      if (UploadPicture(std::move(picture)) || redraw_) Present();
    }
    HandleEvents();
    // A resize the X server finished after the last present may have come
    // without an event this thread saw in time.
    const Extent output = OutputSize();
    if (output.Width != presentedSize_.Width || output.Height != presentedSize_.Height) redraw_ = true;
    if (redraw_ && visible_) Present();
    std::lock_guard hold(mailbox_.lock);
    if (mailbox_.stop) return;
  }
}

// Waits a little for a picture; false when none came (or the run ends).
bool WindowView::TakePicture(machine::Picture& picture) {
  std::unique_lock hold(mailbox_.lock);
  mailbox_.wake.wait_for(hold, kEventInterval, [this] { return mailbox_.pictureWaiting || mailbox_.stop; });
  if (!mailbox_.pictureWaiting) return false;
  picture = std::move(mailbox_.picture);
  mailbox_.pictureWaiting = false;
  return true;
}

void WindowView::Post(InputEvent event) {
  std::lock_guard hold(mailbox_.lock);
  mailbox_.input.push_back(std::move(event));
}

void WindowView::HandleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: Post(InputEvent::Of(InputEvent::Kind::Close)); break;
      case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
      case SDL_KEYDOWN: HandleKey(event.key); break;
      case SDL_KEYUP:
        if (const uint8_t code = MakeCode(event.key.keysym.scancode)) Post(InputEvent::Transition(code, false));
        break;
      case SDL_TEXTINPUT: HandleText(event.text.text); break;
      case SDL_MOUSEMOTION: {
        InputEvent move = InputEvent::Of(InputEvent::Kind::Move);
        if (focused_ && PointerInMode(event.motion.x, event.motion.y, move.X, move.Y)) Post(std::move(move));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: HandleButton(event.button); break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: redraw_ = true; break;
      default: break;
    }
  }
}

void WindowView::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      Post(InputEvent::Of(InputEvent::Kind::FocusLost));
      break;
    case SDL_WINDOWEVENT_RESIZED:
      if (!fullscreen_ && (event.data1 != requestedSize_.Width || event.data2 != requestedSize_.Height))
        userSized_ = true;
      redraw_ = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED: redraw_ = true; break;
    default: break;
  }
}

void WindowView::HandleKey(const SDL_KeyboardEvent& event) {
  const SDL_Keycode code = event.keysym.sym;
  const bool isEnter = code == SDLK_RETURN || code == SDLK_KP_ENTER;
  if (isEnter && (event.keysym.mod & KMOD_ALT)) {
    if (!event.repeat) ToggleFullscreen();
    return;
  }
  if (code == SDLK_F12) {
    if (!event.repeat) Post(InputEvent::Of(InputEvent::Kind::Screenshot));
    return;
  }
  const uint8_t make = MakeCode(event.keysym.scancode);
  if (make && !event.repeat) Post(InputEvent::Transition(make, true));
  // Held keys repeat, as the BIOS keyboard's typematic repeat does.
  if (const char* name = MachineKeyName(code)) Post(InputEvent::KeyText(machine::KeyText(name)));
}

// Text input is UTF-8; the keyboard buffer takes the printable ASCII of it.
void WindowView::HandleText(const char* text) {
  for (const char* c = text; *c; ++c)
    if (*c >= ' ' && *c <= '~') Post(InputEvent::KeyText(std::string(1, *c)));
}

void WindowView::HandleButton(const SDL_MouseButtonEvent& event) {
  machine::MouseButton button{};
  if (!MachineButton(event.button, button)) return;
  // A click is aimed where it happens, even if the pointer moved while the
  // window had no focus.
  InputEvent posted = InputEvent::Of(InputEvent::Kind::Button);
  posted.Button = button;
  posted.Down = event.type == SDL_MOUSEBUTTONDOWN;
  if (!PointerInMode(event.x, event.y, posted.X, posted.Y)) return;
  Post(std::move(posted));
}

bool WindowView::PointerInMode(int windowX, int windowY, int& modeX, int& modeY) const {
  if (picture_.Width == 0) return false;
  int pointsWide = 0, pointsHigh = 0;
  SDL_GetWindowSize(window_, &pointsWide, &pointsHigh);
  const Extent output = OutputSize();
  if (pointsWide <= 0 || pointsHigh <= 0) return false;
  // Window points become drawable pixels (more of them on a high-DPI screen).
  const double x = static_cast<double>(windowX) * output.Width / pointsWide;
  const double y = static_cast<double>(windowY) * output.Height / pointsHigh;
  OutputToPicture(x, y, FitInOutput(shownExtent_, output), PictureExtent(picture_), modeX, modeY);
  return true;
}

void WindowView::ToggleFullscreen() {
  if (!fullscreen_) {
    SDL_GetWindowSize(window_, &windowedSize_.Width, &windowedSize_.Height);
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
  } else {
    if (SDL_SetWindowFullscreen(window_, 0) != 0) return;
    requestedSize_ = windowedSize_;
    SDL_SetWindowSize(window_, windowedSize_.Width, windowedSize_.Height);
  }
  fullscreen_ = !fullscreen_;
  redraw_ = true;
}

Extent WindowView::OutputSize() const {
  Extent output;
  SDL_GetRendererOutputSize(renderer_, &output.Width, &output.Height);
  return output;
}

Extent WindowView::DesktopBounds() const {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable) != 0)
    return kFallbackDesktop;
  return {usable.w - kDecorationAllowance, usable.h - kDecorationAllowance};
}

// A new display shape gets a window of whole multiples of it, unless the
// player chose the window's size or plays in fullscreen.
void WindowView::FitWindowTo(Extent shown) {
  if (fullscreen_ || userSized_) return;
  const int scale = WindowScale(shown, DesktopBounds(), options_.Scale);
  requestedSize_ = {shown.Width * scale, shown.Height * scale};
  SDL_SetWindowSize(window_, requestedSize_.Width, requestedSize_.Height);
}

void WindowView::ShowWindowFirstTime(Extent shown) {
  FitWindowTo(shown);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  focused_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  visible_ = true;
  if (options_.Fullscreen) ToggleFullscreen();
}

// Takes a picture into the texture; true when it differs from the one shown.
bool WindowView::UploadPicture(machine::Picture picture) {
  if (picture.Width == 0 || picture.Height == 0) return false;
  if (visible_ && SamePicture(picture, picture_)) return false;
  const Extent shown = ShownExtent(PictureExtent(picture), options_.KeepAspect);
  if (!visible_) {
    ShowWindowFirstTime(shown);
  } else if (shown.Width != shownExtent_.Width || shown.Height != shownExtent_.Height) {
    FitWindowTo(shown);
  }
  shownExtent_ = shown;
  picture_ = std::move(picture);
  return UpdateTexture();
}

// The shown picture into the source texture.
bool WindowView::UpdateTexture() {
  const Extent size = PictureExtent(picture_);
  if (!source_ || size.Width != sourceSize_.Width || size.Height != sourceSize_.Height) {
    if (source_) SDL_DestroyTexture(source_);
    // The renderers' own format: an RGB24 texture would be converted again
    // at every copy.
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, size.Width,
                                size.Height);
    if (!source_) return false;
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    sourceSize_ = size;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(source_, nullptr, &pixels, &pitch) != 0) return false;
  CopyAsXrgb(picture_, static_cast<uint8_t*>(pixels), pitch);
  SDL_UnlockTexture(source_);
  return true;
}

// The picture is enlarged by whole numbers with nearest-neighbour into a
// target texture, which is then smoothed down to the placement: sharp
// pixels even where the 4:3 correction makes rows 4.8 pixels high. A
// placement that is itself a whole multiple needs only the nearest copy.
void WindowView::Present() {
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) return;
  if (!source_) return;
  presentedSize_ = OutputSize();
  const Placement placement = FitInOutput(shownExtent_, presentedSize_);
  const SDL_Rect target{placement.X, placement.Y, placement.Width, placement.Height};
  SDL_Texture* shown = source_;
  if (renderTargets_ && !IsWholeMultiple(sourceSize_, placement)) {
    const Extent factors = PrescaleFactors(sourceSize_, placement, maxTextureSide_);
    const Extent size{sourceSize_.Width * factors.Width, sourceSize_.Height * factors.Height};
    if (!prescaled_ || size.Width != prescaledSize_.Width || size.Height != prescaledSize_.Height) {
      if (prescaled_) SDL_DestroyTexture(prescaled_);
      prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, size.Width,
                                     size.Height);
      if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
      prescaledSize_ = size;
    }
    if (prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
      SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      shown = prescaled_;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, shown, nullptr, &target);
  SDL_RenderPresent(renderer_);
  ++presents_;
  redraw_ = false;
}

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
  void ApplyButton(const InputEvent& event);
  void ReleaseDeferredButtons();
  void ReleaseHeldButtons();
  void TransitKey(uint8_t code, bool down);
  void ReleaseHeldKeys();
  void AskToClose();
  void SaveScreenshot() const;
  void HandOver(machine::Picture picture);
  void PrintStats() const;

  HostOptions options_;
  Mailbox mailbox_;
  WindowView view_;
  std::thread thread_;
  std::vector<InputEvent> taken_;  // reused: the input of one retrace

  uint16_t heldButtons_ = 0;
  uint16_t pressedThisRetrace_ = 0;
  uint16_t deferredReleases_ = 0;
  std::array<bool, 128> heldKeys_{};  // by make code
  std::optional<uint64_t> closeAtFrame_;  // a close was asked for: the run ends then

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
  std::unique_lock hold(mailbox_.lock);
  mailbox_.wake.wait(hold, [this] { return mailbox_.openDone; });
  error = mailbox_.openError;
  return error.empty();
}

WindowFrontend::~WindowFrontend() {
  {
    std::lock_guard hold(mailbox_.lock);
    mailbox_.stop = true;
    mailbox_.wake.notify_all();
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
  if (closeAtFrame_ && machine::FrameNumber() >= *closeAtFrame_)
    throw machine::ProgramEnd{machine::StatusIfEndedNow()};
  Recorder().AtRetrace(machine::FrameNumber());
  ReleaseDeferredButtons();
  ApplyInput();
  Script().OnRetrace();
  if (RetraceIsLate() || RetraceDueAt() < capturedUntil_) return;
  if (onTimeRetraces_++ == 0) firstRetraceAt_ = machine::Now();
  HandOver(machine::CaptureDisplay());
  capturedUntil_ = machine::Now();
}

void WindowFrontend::HandOver(machine::Picture picture) {
  std::lock_guard hold(mailbox_.lock);
  mailbox_.picture = std::move(picture);
  mailbox_.pictureWaiting = true;
  mailbox_.wake.notify_all();
}

void WindowFrontend::ApplyInput() {
  taken_.clear();
  {
    std::lock_guard hold(mailbox_.lock);
    taken_.swap(mailbox_.input);
  }
  pressedThisRetrace_ = 0;
  for (const InputEvent& event : taken_) Apply(event);
}

void WindowFrontend::Apply(const InputEvent& event) {
  switch (event.What) {
    case InputEvent::Kind::Key: DeliverKey(event.Text); break;
    case InputEvent::Kind::KeyTransition: TransitKey(event.Code, event.Down); break;
    case InputEvent::Kind::Move:
      machine::MouseMoveTo(event.X, event.Y);
      Recorder().Move(event.X, event.Y);
      break;
    case InputEvent::Kind::Button: ApplyButton(event); break;
    case InputEvent::Kind::FocusLost:
      ReleaseHeldButtons();
      ReleaseHeldKeys();
      break;
    case InputEvent::Kind::Screenshot: SaveScreenshot(); break;
    case InputEvent::Kind::Close: AskToClose(); break;
  }
}

void WindowFrontend::ApplyButton(const InputEvent& event) {
  const uint16_t bit = Bit(event.Button);
  machine::MouseMoveTo(event.X, event.Y);
  Recorder().Move(event.X, event.Y);
  if (event.Down) {
    deferredReleases_ = static_cast<uint16_t>(deferredReleases_ & ~bit);
    pressedThisRetrace_ |= bit;
    heldButtons_ |= bit;
    DeliverButton(event.Button, true);
  } else if (pressedThisRetrace_ & bit) {
    // A quick tap pressed and released between two retraces: keep it down
    // for one frame so a program that samples the buttons sees it.
    deferredReleases_ |= bit;
  } else {
    heldButtons_ = static_cast<uint16_t>(heldButtons_ & ~bit);
    DeliverButton(event.Button, false);
  }
}

void WindowFrontend::ReleaseDeferredButtons() {
  for (const machine::MouseButton button : kAllButtons) {
    if (!(deferredReleases_ & Bit(button))) continue;
    heldButtons_ = static_cast<uint16_t>(heldButtons_ & ~Bit(button));
    DeliverButton(button, false);
  }
  deferredReleases_ = 0;
}

// Buttons held when the window loses focus would otherwise stay down for
// the program until the player comes back.
void WindowFrontend::ReleaseHeldButtons() {
  deferredReleases_ = heldButtons_;
  ReleaseDeferredButtons();
}

void WindowFrontend::TransitKey(uint8_t code, bool down) {
  if (code >= heldKeys_.size()) return;
  heldKeys_[code] = down;
  machine::KeyTransition(code, down);
}

// Keys held when the window loses focus would never see their release.
void WindowFrontend::ReleaseHeldKeys() {
  for (uint8_t code = 0; code < heldKeys_.size(); ++code)
    if (heldKeys_[code]) TransitKey(code, false);
}

// A program that never looked at the close request ends at once; one that
// did gets its grace period to end itself.
void WindowFrontend::AskToClose() {
  machine::RequestClose();
  // Inside a fatal end (its message waiting for a key) the run keeps its status.
  if (!machine::ProgramWatchesClose()) throw machine::ProgramEnd{machine::StatusIfEndedNow()};
  if (!closeAtFrame_)
    closeAtFrame_ = machine::FrameNumber() + static_cast<uint64_t>(kCloseGraceSeconds * 1e9) / machine::RefreshPeriod();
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
std::unique_ptr<machine::Frontend> CreateWindowFrontend(const HostOptions& options) {
  auto frontend = std::make_unique<WindowFrontend>(options);
  std::string error;
  if (!frontend->Open(error)) {
    frontend.reset();
    std::fprintf(stderr, "cannot open a window: no display found (%s); run with --headless to play without one\n",
                 error.c_str());
    std::exit(kHostErrorStatus);
  }
  return frontend;
}

}  // namespace host
