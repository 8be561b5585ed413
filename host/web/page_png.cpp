// Shots in the browser: the page encodes the picture as a PNG and offers
// it for download under the shot's file name; nothing is written.
#include <filesystem>

#include "host/png.h"
#include "host/web/page.h"

namespace host {

bool WritePng(const std::string& path, const machine::Picture& picture, std::string& /*error*/) {
  const std::string name = std::filesystem::path(path).filename().string();
  rv_page_shot(name.c_str(), picture.Rgb.data(), picture.Width, picture.Height);
  return true;
}

}  // namespace host
