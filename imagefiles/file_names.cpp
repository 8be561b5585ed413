/*
 * Completes image names in place in the caller's string and opens files as readers, which the
 * caller must release with CloseReader.
 */
#include "imagefiles/file_names.h"

#include <algorithm>
#include <cctype>

#include "imagefiles/stop.h"

// An empty name would become the bare extension, so SaveBmp returns on one before calling this.
void CompleteDotlessName(std::string& name, std::string_view extension, bool trimSpaces) {
  if (name.find('.') != std::string::npos) return;
  if (trimSpaces) name.erase(name.find_last_not_of(' ') + 1);  // npos + 1 wraps to 0: all spaces go
  name += extension;
}

void CompleteGifName(std::string& name) {
  constexpr std::string_view Extension = ".GIF";
  // The size test comes first because the subtraction would wrap on shorter names. Only the name's
  // side is upper-cased, so Extension must stay in capitals: "a.gif" is kept, "a.bmp" becomes
  // "a.bmp.GIF".
  const bool hasExtension =
      name.size() >= Extension.size() &&
      std::ranges::equal(std::string_view(name).substr(name.size() - Extension.size()), Extension,
                         [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
  if (!hasExtension) name += Extension;
}

ByteReader OpenImageFile(const std::string& name) {
  const platform::FileHandle file = platform::FileOpen(name);
  if (file == platform::NoFile) EndForFileError("Cannot open " + name);
  return FileReader(file);
}
