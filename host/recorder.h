// --record FILE: what the player did in a window, written as a script in the
// host script language, so that a headless run with the same --time-of-day
// (and --adapter) plays the session again frame for frame.
//
// The window front end reports, at each retrace, the retrace number and then
// every input it delivers to the machine; the recorder writes each as a line
// and puts a `wait` before the first line of a later retrace. F12 shots
// become `shot` lines of the same name.
#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "machine/input.h"
#include "machine/machine.h"

namespace host {

class InputRecorder {
 public:
  // Starts writing to `path`, beginning with a comment naming the options a
  // replay needs. False with `error` set when the file cannot be written.
  bool Start(const std::string& path, const std::string& replayOptions, std::string& error);
  // Closes the file; false with `error` set when a line could not be
  // written (a full disk): the recording is then incomplete.
  bool Stop(std::string& error);
  bool Active() const { return out_.is_open(); }

  // The start of retrace `frame` (machine::FrameNumber()), before its input.
  void AtRetrace(uint64_t frame);
  void Move(int x, int y);
  void Button(machine::MouseButton button, bool down);
  // A key as it went into the keyboard buffer (machine::KeyText form).
  void Key(const std::string& bufferText);
  void Shot(const std::string& name);

 private:
  void Line(const std::string& text);

  std::ofstream out_;
  std::string path_;
  bool failed_ = false;    // a write did not reach the file
  uint64_t frame_ = 1;     // the retrace now delivering input
  uint64_t scripted_ = 1;  // the retrace the script's next line runs at
};

// The recorder of the running host; inactive unless --record was given.
InputRecorder& Recorder();

// `inner` on virtual time held to the real pace of the display: each
// retrace first waits until its moment of real time has come. A recorded
// window session runs so, because a real-time run is not repeatable (the
// game seeds its random source from the time of day, to the nanosecond).
std::unique_ptr<machine::Frontend> PaceToRealTime(std::unique_ptr<machine::Frontend> inner);

}  // namespace host
