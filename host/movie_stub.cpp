// A build configured without giflib (RV_MOVIE off) has no GIF writer:
// --movie then fails at the start of the run with a message saying so.
#ifndef RV_HAVE_GIF
#include "host/movie.h"

namespace host {

struct MovieWriter::State {};

MovieWriter::MovieWriter() = default;
MovieWriter::~MovieWriter() = default;

bool MovieWriter::Open(const std::string&, std::string& error) {
  error = "--movie: this build has no GIF writer (configured with RV_MOVIE off, see docs/build.md)";
  return false;
}

bool MovieWriter::IsOpen() const { return false; }

void MovieWriter::Take(const machine::Picture&, const uint8_t*, uint64_t, bool) {}

bool MovieWriter::Close(uint64_t, std::string&) { return true; }

}  // namespace host
#endif
