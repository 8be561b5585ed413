// How the image readers end the program when a file cannot be shown.
#pragma once
#include <string>

#include "imagefiles/byte_reader.h"

// The message at the top-left of the graphics screen in colour 15 on 0, the
// file closed, a key waited for, the text screen back, the program ended.
[[noreturn]] void StopWithMessage(const std::string& message, ByteReader& file);
// The same without the key wait and without the text screen.
[[noreturn]] void StopWithoutWait(const std::string& message, ByteReader& file);
// A fault of the file system itself (a name it refuses, a failed write):
// the text screen, one line, the end.
[[noreturn]] void EndForFileError(const std::string& message);

// Exit status of every such end.
inline constexpr int ImageFileErrorStatus = 1;
