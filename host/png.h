// Screenshots as PNG files: 8-bit RGB at the picture's own size.
#pragma once
#include <string>

#include "machine/display.h"

namespace host {

bool WritePng(const std::string& path, const machine::Picture& picture, std::string& error);
// Reads any PNG back as 8-bit RGB; used to check shots.
bool ReadPng(const std::string& path, machine::Picture& picture, std::string& error);

}  // namespace host
