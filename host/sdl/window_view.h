// The window's own thread and the mailbox it shares with the program's
// thread (host/sdl/window.cpp tells the whole story).
#pragma once
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "host/layout.h"
#include "host/options.h"
#include "host/window_input.h"
#include "machine/display.h"

namespace host {

// What passes between the two threads.
struct Mailbox {
  std::mutex Lock;
  std::condition_variable OpenReported;
  machine::Picture Picture;  // the latest picture handed over, not yet taken
  bool PictureWaiting = false;
  std::vector<InputEvent> Input;
  bool WakeUpPosted = false;  // the window's thread has yet to look at the mailbox
  bool Stop = false;
  // Opening: the window thread says how it went before the program starts.
  bool OpenDone = false;
  std::string OpenError;
};

// The window itself: runs on its own thread, owns every SDL object.
class WindowView {
 public:
  WindowView(const HostOptions& options, Mailbox& mailbox) : options_(options), mailbox_(mailbox) {}
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;
  // Opens the window, then shows pictures and gathers input until stopped;
  // everything SDL is made and ended on this one thread.
  void Run();
  // Wakes the window's thread to look at the mailbox: the one member the
  // program's thread may call, with the mailbox locked, once the window
  // opened.
  void WakeUp();
  uint64_t Presents() const { return presents_.load(); }

 private:
  bool Open(std::string& error);
  void TakeRendererInfo();
  void Close();
  void ReportOpened(const std::string& error);
  bool TakePicture(machine::Picture& picture);
  void HandleEvents();
  void Handle(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void HandleKey(const SDL_KeyboardEvent& event);
  void HandleText(const char* text);
  void HandleButton(const SDL_MouseButtonEvent& event);
  void Post(InputEvent event);
  bool PointerInMode(int windowX, int windowY, int& modeX, int& modeY) const;
  void ToggleFullscreen();

  Extent OutputSize() const;
  Extent DesktopBounds() const;
  Extent WindowSizeLimit() const;
  void KeepWithinLargest(Extent size);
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

}  // namespace host
