// The BMP writer: the whole current drawing target as a Windows bitmap, an
// 8-bit file with the DAC's palette on a palette display, a 24-bit file on
// 15-, 16- and 32-bit displays.
#pragma once
#include <string>

// A name without a "." loses its trailing spaces and gets ".bmp"; the
// caller's variable keeps the completed name. An empty name writes nothing.
// An older, longer file of the same name is cut to the new length.
void SaveBmp(std::string& fileName);
