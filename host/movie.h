// --movie FILE: the run as an animated GIF, written through giflib.
//
// The display is taken at each vertical retrace and once more when the run
// ends. A picture that differs from the last one kept becomes a frame once
// at least 2 centiseconds have passed since that one (browsers show shorter
// delays as 10 cs); each frame holds the rectangle of pixels that changed
// and its delay is the time until the next frame, counted on the
// machine's clock and rounded to centiseconds from the start, so the delays
// add up without drift. Headless, the clock is virtual and the same script
// makes the same file.
//
// Colours: in an 8-bit mode the palette is the DAC (6-bit c becomes
// (c << 2) | (c >> 4)); otherwise the changed rectangle's own colours when
// there are at most 256 (in order of first appearance, row by row), else
// giflib's median cut (GifQuantizeBuffer). The first frame's palette is the
// global colour table; a frame with another palette carries its own.
//
// The movie is as large as its first frame; a later picture of another size
// (after a mode change) is placed at the top-left, cut or padded with black.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/display.h"
#include "machine/machine.h"

namespace host {

class MovieWriter {
 public:
  MovieWriter();
  ~MovieWriter();
  MovieWriter(const MovieWriter&) = delete;
  MovieWriter& operator=(const MovieWriter&) = delete;

  // Creates the file; false with `error` set when it cannot be written.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const;
  // The display at machine time `nanoseconds`; `dac` when its colours are
  // the DAC's (256 x red, green, blue, 6 bits each). `last`: the end of the
  // run, kept even when it comes sooner than the shortest delay.
  void Take(const machine::Picture& picture, const uint8_t* dac, uint64_t nanoseconds, bool last = false);
  // Writes the last frame and closes the file.
  bool Close(uint64_t nanoseconds, std::string& error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The movie of the running host; closed unless --movie was given.
MovieWriter& Movie();

// `inner` with the display given to Movie() at each retrace, before inner
// presents it or runs its script; each display pixel a `scale` x `scale`
// square of the movie's (headless --scale: a picture people can see, sharp).
std::unique_ptr<machine::Frontend> FilmRetraces(std::unique_ptr<machine::Frontend> inner, int scale = 1);

// Gives Movie() the display as it is now (the end of the run) and closes it.
bool FinishMovie(std::string& error);

}  // namespace host
