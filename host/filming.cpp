// The movie of the running host and the retraces that feed it; the GIF
// writer itself is host/movie.cpp (or its stand-in in a build without giflib).
#include "host/movie.h"

#include <algorithm>

#include "machine/devices.h"

namespace host {

MovieWriter& Movie() {
  static MovieWriter movie;
  return movie;
}

namespace {

const uint8_t* ShownDac() { return machine::DisplayShowsDac() ? machine::DacEntries().data() : nullptr; }

// Movie pixels per display pixel, each way, for the run being filmed.
int filmScale = 1;

// A frame stays within this many pixels each way: 1600 x 1200 at --scale
// 16 would be a gigabyte and more per frame.
constexpr int MostMoviePixels = 4096;

// Each pixel repeated `scale` times along its row, and each row `scale`
// times; less often where the frame would grow past MostMoviePixels.
machine::Picture Enlarged(machine::Picture picture, int scale) {
  while (scale > 1 && std::max(picture.Width, picture.Height) * scale > MostMoviePixels) --scale;
  if (scale == 1) return picture;
  machine::Picture large;
  large.Width = static_cast<uint16_t>(picture.Width * scale);
  large.Height = static_cast<uint16_t>(picture.Height * scale);
  large.Rgb.reserve(size_t{large.Width} * large.Height * 3);
  const size_t rowBytes = size_t{large.Width} * 3;
  for (size_t y = 0; y < picture.Height; ++y) {
    const size_t rowStart = large.Rgb.size();
    for (size_t x = 0; x < picture.Width; ++x) {
      const uint8_t* pixel = &picture.Rgb[(y * picture.Width + x) * 3];
      for (int copy = 0; copy < scale; ++copy) large.Rgb.insert(large.Rgb.end(), pixel, pixel + 3);
    }
    for (int copy = 1; copy < scale; ++copy)
      large.Rgb.insert(large.Rgb.end(), large.Rgb.begin() + rowStart, large.Rgb.begin() + rowStart + rowBytes);
  }
  return large;
}

machine::Picture FilmedDisplay() { return Enlarged(machine::CaptureDisplay(), filmScale); }

class Filming : public machine::Frontend {
 public:
  explicit Filming(std::unique_ptr<machine::Frontend> inner) : inner_(std::move(inner)) {}
  void OnRetrace() override {
    Movie().Take(FilmedDisplay(), ShownDac(), machine::Now());
    inner_->OnRetrace();
  }

 private:
  std::unique_ptr<machine::Frontend> inner_;
};

}  // namespace

std::unique_ptr<machine::Frontend> FilmRetraces(std::unique_ptr<machine::Frontend> inner, int scale) {
  filmScale = scale;
  return std::make_unique<Filming>(std::move(inner));
}

bool FinishMovie(std::string& error) {
  if (!Movie().IsOpen()) return true;
  const uint64_t now = machine::Now();
  Movie().Take(FilmedDisplay(), ShownDac(), now, true);
  return Movie().Close(now, error);
}

}  // namespace host
