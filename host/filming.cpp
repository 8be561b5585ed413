// The movie of the running host and the retraces that feed it; the GIF
// writer itself is host/movie.cpp (or its stand-in in a build without giflib).
#include "host/movie.h"

#include "machine/devices.h"

namespace host {

MovieWriter& Movie() {
  static MovieWriter movie;
  return movie;
}

namespace {

const uint8_t* ShownDac() { return machine::DisplayShowsDac() ? machine::DacEntries().data() : nullptr; }

class Filming : public machine::Frontend {
 public:
  explicit Filming(std::unique_ptr<machine::Frontend> inner) : inner_(std::move(inner)) {}
  void OnRetrace() override {
    Movie().Take(machine::CaptureDisplay(), ShownDac(), machine::Now());
    inner_->OnRetrace();
  }

 private:
  std::unique_ptr<machine::Frontend> inner_;
};

}  // namespace

std::unique_ptr<machine::Frontend> FilmRetraces(std::unique_ptr<machine::Frontend> inner) {
  return std::make_unique<Filming>(std::move(inner));
}

bool FinishMovie(std::string& error) {
  if (!Movie().IsOpen()) return true;
  const uint64_t now = machine::Now();
  Movie().Take(machine::CaptureDisplay(), ShownDac(), now, true);
  return Movie().Close(now, error);
}

}  // namespace host
