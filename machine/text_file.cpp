#include "machine/text_file.h"

#include <filesystem>
#include <fstream>

namespace machine {

std::string SizeInWords(size_t bytes) {
  constexpr size_t MiB = size_t{1} << 20;
  if (bytes % MiB == 0) return std::to_string(bytes / MiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::optional<std::string> ReadTextFile(const std::string& path, size_t limit, const std::string& what,
                                        std::string& error) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    error = "cannot read " + what + ": it is a folder";
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + what;
    return std::nullopt;
  }
  // One byte past the limit tells a file of exactly `limit` bytes from a
  // larger one without reading the rest.
  std::string text(limit + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(file.gcount()));
  if (text.size() > limit) {
    error = what + " is larger than " + SizeInWords(limit);
    return std::nullopt;
  }
  return text;
}

}  // namespace machine
