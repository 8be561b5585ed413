// The SDL2 window front end: shows the emulated display at each vertical
// retrace, scaled with sharp pixels, and feeds the machine the player's
// mouse and keys.
//
// Presenting never waits for the host's refresh (no vsync): the program's
// retrace waits pace it, and a retrace that arrives late is not drawn at all
// so the emulated refresh keeps its own rate. A picture that has not changed
// since the last present is not drawn again, which keeps a waiting program
// cheap.
#include <SDL.h>
#include <errno.h>  // program_invocation_short_name: the app's name for the title

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

class WindowFrontend final : public machine::Frontend {
 public:
  explicit WindowFrontend(const HostOptions& options) : options_(options) {}
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;
  ~WindowFrontend() override;

  bool Open(std::string& error);
  void OnRetrace() override;

 private:
  void HandleEvents();
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void HandleKey(const SDL_KeyboardEvent& event);
  static void HandleText(const char* text);
  void HandleButton(const SDL_MouseButtonEvent& event);
  void MovePointer(int windowX, int windowY);
  void ReleaseDeferredButtons();
  void ReleaseHeldButtons();
  void ToggleFullscreen();
  void SaveScreenshot() const;

  Extent OutputSize() const;
  Extent DesktopBounds() const;
  void FitWindowTo(Extent shown);
  void ShowWindowFirstTime(Extent shown);
  bool UploadPicture();
  void Present();

  HostOptions options_;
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

  uint16_t heldButtons_ = 0;
  uint16_t pressedThisRetrace_ = 0;
  uint16_t deferredReleases_ = 0;
};

WindowFrontend::~WindowFrontend() {
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  if (source_) SDL_DestroyTexture(source_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool WindowFrontend::Open(std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  ChooseVideoDrivers();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  // Hidden until the first retrace, when the program has chosen its mode and
  // the window can get that mode's size.
  window_ = SDL_CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kFallbackDesktop.Width / 2, kFallbackDesktop.Height / 2,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    error = SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    renderTargets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    maxTextureSide_ = std::min(info.max_texture_width, info.max_texture_height);
  }
  if (maxTextureSide_ <= 0) maxTextureSide_ = 4096;
  return true;
}

void WindowFrontend::OnRetrace() {
  Recorder().AtRetrace(machine::FrameNumber());
  ReleaseDeferredButtons();
  HandleEvents();
  Script().OnRetrace();
  if (RetraceIsLate()) return;
  if (UploadPicture() || redraw_) Present();
}

void WindowFrontend::HandleEvents() {
  pressedThisRetrace_ = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: throw machine::ProgramEnd{machine::StatusIfEndedNow()};
      case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
      case SDL_KEYDOWN: HandleKey(event.key); break;
      case SDL_TEXTINPUT: HandleText(event.text.text); break;
      case SDL_MOUSEMOTION:
        if (focused_) MovePointer(event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: HandleButton(event.button); break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: redraw_ = true; break;
      default: break;
    }
  }
}

void WindowFrontend::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      ReleaseHeldButtons();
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

void WindowFrontend::HandleKey(const SDL_KeyboardEvent& event) {
  const SDL_Keycode code = event.keysym.sym;
  const bool isEnter = code == SDLK_RETURN || code == SDLK_KP_ENTER;
  if (isEnter && (event.keysym.mod & KMOD_ALT)) {
    if (!event.repeat) ToggleFullscreen();
    return;
  }
  if (code == SDLK_F12) {
    if (!event.repeat) SaveScreenshot();
    return;
  }
  // Held keys repeat, as the BIOS keyboard's typematic repeat does.
  if (const char* name = MachineKeyName(code)) DeliverKey(machine::KeyText(name));
}

// Text input is UTF-8; the keyboard buffer takes the printable ASCII of it.
void WindowFrontend::HandleText(const char* text) {
  for (const char* c = text; *c; ++c)
    if (*c >= ' ' && *c <= '~') DeliverKey(std::string(1, *c));
}

void WindowFrontend::HandleButton(const SDL_MouseButtonEvent& event) {
  machine::MouseButton button{};
  if (!MachineButton(event.button, button)) return;
  const uint16_t bit = Bit(button);
  // A click is aimed where it happens, even if the pointer moved while the
  // window had no focus.
  MovePointer(event.x, event.y);
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    deferredReleases_ = static_cast<uint16_t>(deferredReleases_ & ~bit);
    pressedThisRetrace_ |= bit;
    heldButtons_ |= bit;
    DeliverButton(button, true);
  } else if (pressedThisRetrace_ & bit) {
    // A quick tap pressed and released between two retraces: keep it down
    // for one frame so a program that samples the buttons sees it.
    deferredReleases_ |= bit;
  } else {
    heldButtons_ = static_cast<uint16_t>(heldButtons_ & ~bit);
    DeliverButton(button, false);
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

void WindowFrontend::MovePointer(int windowX, int windowY) {
  if (picture_.Width == 0) return;
  int pointsWide = 0, pointsHigh = 0;
  SDL_GetWindowSize(window_, &pointsWide, &pointsHigh);
  const Extent output = OutputSize();
  if (pointsWide <= 0 || pointsHigh <= 0) return;
  // Window points become drawable pixels (more of them on a high-DPI screen).
  const double x = static_cast<double>(windowX) * output.Width / pointsWide;
  const double y = static_cast<double>(windowY) * output.Height / pointsHigh;
  int modeX = 0, modeY = 0;
  OutputToPicture(x, y, FitInOutput(shownExtent_, output), PictureExtent(picture_), modeX, modeY);
  machine::MouseMoveTo(modeX, modeY);
  Recorder().Move(modeX, modeY);
}

void WindowFrontend::ToggleFullscreen() {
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

Extent WindowFrontend::OutputSize() const {
  Extent output;
  SDL_GetRendererOutputSize(renderer_, &output.Width, &output.Height);
  return output;
}

Extent WindowFrontend::DesktopBounds() const {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable) != 0)
    return kFallbackDesktop;
  return {usable.w - kDecorationAllowance, usable.h - kDecorationAllowance};
}

// A new display shape gets a window of whole multiples of it, unless the
// player chose the window's size or plays in fullscreen.
void WindowFrontend::FitWindowTo(Extent shown) {
  if (fullscreen_ || userSized_) return;
  const int scale = WindowScale(shown, DesktopBounds(), options_.Scale);
  requestedSize_ = {shown.Width * scale, shown.Height * scale};
  SDL_SetWindowSize(window_, requestedSize_.Width, requestedSize_.Height);
}

void WindowFrontend::ShowWindowFirstTime(Extent shown) {
  FitWindowTo(shown);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  focused_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  visible_ = true;
  if (options_.Fullscreen) ToggleFullscreen();
}

// Takes the display's picture; true when it differs from the one shown.
bool WindowFrontend::UploadPicture() {
  machine::Picture picture = machine::CaptureDisplay();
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

  const Extent size = PictureExtent(picture_);
  if (!source_ || size.Width != sourceSize_.Width || size.Height != sourceSize_.Height) {
    if (source_) SDL_DestroyTexture(source_);
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, size.Width,
                                size.Height);
    if (!source_) return false;
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    sourceSize_ = size;
  }
  SDL_UpdateTexture(source_, nullptr, picture_.Rgb.data(), size.Width * 3);
  return true;
}

// The picture is enlarged by whole numbers with nearest-neighbour into a
// target texture, which is then smoothed down to the placement: sharp
// pixels even where the 4:3 correction makes rows 4.8 pixels high.
void WindowFrontend::Present() {
  if (!source_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) return;
  const Placement placement = FitInOutput(shownExtent_, OutputSize());
  const SDL_Rect target{placement.X, placement.Y, placement.Width, placement.Height};
  SDL_Texture* shown = source_;
  if (renderTargets_) {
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
  redraw_ = false;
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
