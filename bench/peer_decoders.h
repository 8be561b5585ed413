// giflib and stb_image as peers of the image readers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "bench/harness.h"
#include "bench/pictures.h"

namespace bench::decoders {

// Writes the 8-bit picture as a GIF87a file with a grey table.
void WriteGif(const Picture& picture, const std::string& path);
// Pixels as the peer decoded them, kept in the peer's own memory (no copy,
// which would be work the project's readers do not do).
struct Decoded {
  std::shared_ptr<void> Owner;
  PixelView View;
};

// DGifSlurp of the whole file, showing its first image; throws on failure.
Decoded SlurpGif(const std::string& path);
// stb_image at the file's own channels (paletted files come out as RGB).
Decoded StbLoad(const std::string& path);

}  // namespace bench::decoders
