// rv::DecodeImage on any bytes: every format the pictures read (BMP, GIF,
// PCX, PNG, JPEG), no machine. A result is a picture whose samples fill
// its size, or a reason; anything else is a fault.
#include <cstdlib>

#include "retrovga/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const rv::DecodedImage image = rv::DecodeImage({data, size}, error);
  const size_t pixels = size_t(image.Width) * size_t(image.Height);
  const bool picture = error.empty() && image.Width > 0 && image.Height > 0 &&
                       image.Samples.size() == pixels * (image.Indexed ? 1 : 3) &&
                       (image.Transparent.empty() || image.Transparent.size() == pixels);
  if (!picture && error.empty()) std::abort();
  return 0;
}
