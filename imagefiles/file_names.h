// Name completion of the image readers and the writer (the name is the
// caller's variable and keeps the completed form), and opening by name.
#pragma once
#include <string>
#include <string_view>

#include "imagefiles/byte_reader.h"

// A name without any "." gets `extension` appended, after its trailing
// spaces are removed when `trimSpaces` is set. A name with a "." anywhere,
// even in a folder name, is left as it is.
void CompleteDotlessName(std::string& name, std::string_view extension, bool trimSpaces);
// A name whose last four characters are not ".GIF" in any case gets ".GIF"
// appended, spaces and all.
void CompleteGifName(std::string& name);
// Opens (or, as the platform does, creates) the named file; a name the file
// system refuses ends the program with an error message.
ByteReader OpenImageFile(const std::string& name);
