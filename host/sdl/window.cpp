// The SDL2 window front end: shows the emulated display at each vertical
// retrace, scaled with sharp pixels, and feeds the machine the player's
// mouse and keys. This file is the window's own thread: SDL's events
// translated into input, and the pictures scaled and presented; the
// program's side is host/sdl/window_frontend.cpp, the rules of the input
// host/window_input.h.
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
// refresh keeps its own rate. A waiting program costs almost nothing: the
// program's thread hands over a picture only when the display changed, and
// this thread sleeps until SDL or the program's thread has something for
// it; a picture the same as the one shown is not drawn again.
#include <SDL.h>
#include <errno.h>  // program_invocation_short_name: the app's name for the title

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/layout.h"
#include "host/sdl/keys.h"
#include "host/sdl/window_view.h"
#include "machine/input.h"

namespace host {

namespace {

// Room left on the desktop for the window's title bar and frame.
constexpr int DecorationAllowance = 64;
// Used when the desktop cannot tell its size.
constexpr Extent FallbackDesktop{1024, 768};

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

// The window's thread sleeps until an event comes (the program's thread
// pushes one with each picture); without any it still looks around this
// often, for a resize the X server finished without telling it and for the
// quit of a signal that another thread caught.
constexpr int LookAroundMs = 100;

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
  return renderer ? renderer : SDL_CreateRenderer(window, -1, 0);
}

}  // namespace

void WindowView::Close() {
  DropTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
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
                             FallbackDesktop.Width / 2, FallbackDesktop.Height / 2,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) renderer_ = CreateRenderer(window_);
  if (!renderer_) {
    error = SDL_GetError();
    return false;
  }
  TakeRendererInfo();
  const Extent largest = WindowSizeLimit();
  SDL_SetWindowMaximumSize(window_, largest.Width, largest.Height);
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

// A drawable past the renderer's limit crashes the GL driver (llvmpipe at
// 32767 squared) and one of 16384 squared already takes 2 GB, so the window
// grows no bigger than the renderer can draw and the screens can show.
Extent WindowView::WindowSizeLimit() const {
  int pointsWide = 0, pointsHigh = 0;
  SDL_GetWindowSize(window_, &pointsWide, &pointsHigh);
  const Extent output = OutputSize();
  const int pixelsPerPoint = pointsWide > 0 ? std::max(1, (output.Width + pointsWide - 1) / pointsWide) : 1;
  SDL_Rect screens{};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&screens, &bounds, &screens);
  }
  return LargestWindow(maxTextureSide_, pixelsPerPoint, {screens.w, screens.h});
}

// The window manager keeps to the maximum size; a resize by another program
// does not, and is undone here.
void WindowView::KeepWithinLargest(Extent size) {
  const Extent largest = WindowSizeLimit();
  if (size.Width <= largest.Width && size.Height <= largest.Height) return;
  requestedSize_ = {std::min(size.Width, largest.Width), std::min(size.Height, largest.Height)};
  SDL_SetWindowSize(window_, requestedSize_.Width, requestedSize_.Height);
}

void WindowView::DropTextures() {
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  if (source_) SDL_DestroyTexture(source_);
  prescaled_ = source_ = nullptr;
}

void WindowView::ReportOpened(const std::string& error) {
  std::lock_guard hold(mailbox_.Lock);
  mailbox_.OpenDone = true;
  mailbox_.OpenError = error;
  mailbox_.OpenReported.notify_all();
}

void WindowView::Run() {
  std::string error;
  const bool opened = Open(error);
  ReportOpened(opened ? std::string() : error.empty() ? std::string("unknown error") : error);
  struct Closing {
    WindowView& View;
    ~Closing() { View.Close(); }
  } closing{*this};
  if (!opened) return;
  for (;;) {
    HandleEvents();
    machine::Picture picture;
    if (TakePicture(picture) && !picture.Rgb.empty()) {
      if (UploadPicture(std::move(picture)) || redraw_) Present();
    }
    // A resize the X server finished after the last present may have come
    // without an event this thread saw in time.
    const Extent output = OutputSize();
    if (output.Width != presentedSize_.Width || output.Height != presentedSize_.Height) redraw_ = true;
    if (redraw_ && visible_) Present();
    std::lock_guard hold(mailbox_.Lock);
    if (mailbox_.Stop) return;
  }
}

// False when no picture waits.
bool WindowView::TakePicture(machine::Picture& picture) {
  std::lock_guard hold(mailbox_.Lock);
  mailbox_.WakeUpPosted = false;
  if (!mailbox_.PictureWaiting) return false;
  picture = std::move(mailbox_.Picture);
  mailbox_.PictureWaiting = false;
  return true;
}

void WindowView::Post(InputEvent event) {
  std::lock_guard hold(mailbox_.Lock);
  mailbox_.Input.push_back(std::move(event));
}

// The program's thread calls this, with the mailbox locked so that the
// window's thread cannot be ending SDL meanwhile; SDL's event queue may be
// filled from any thread.
void WindowView::WakeUp() {
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
}

// Sleeps until the first event, then takes every one that is there.
void WindowView::HandleEvents() {
  SDL_Event event;
  if (!SDL_WaitEventTimeout(&event, LookAroundMs)) return;
  do {
    Handle(event);
  } while (SDL_PollEvent(&event));
}

void WindowView::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: Post(InputEvent::Of(InputEvent::Kind::Close)); break;
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
    case SDL_KEYDOWN: HandleKey(event.key); break;
    case SDL_KEYUP:
      if (const uint8_t code = MakeCode(event.key.keysym.scancode)) Post(InputEvent::Transition(code, false));
      break;
    case SDL_TEXTINPUT: HandleText(event.text.text); break;
    case SDL_MOUSEMOTION: {
      int x = 0, y = 0;
      if (focused_ && PointerInMode(event.motion.x, event.motion.y, x, y)) Post(InputEvent::MoveTo(x, y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: HandleButton(event.button); break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: redraw_ = true; break;
    default: break;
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
      KeepWithinLargest({event.data1, event.data2});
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
  if (const uint8_t make = MakeCode(event.keysym.scancode)) Post(InputEvent::Transition(make, true, event.repeat));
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
  int x = 0, y = 0;
  if (PointerInMode(event.x, event.y, x, y))
    Post(InputEvent::ButtonAt(button, event.type == SDL_MOUSEBUTTONDOWN, x, y));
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
    return FallbackDesktop;
  return {usable.w - DecorationAllowance, usable.h - DecorationAllowance};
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
  const Extent output = OutputSize();
  // Too big for the renderer until the resize back comes through.
  if (output.Width > maxTextureSide_ || output.Height > maxTextureSide_) return;
  presentedSize_ = output;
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

}  // namespace host
