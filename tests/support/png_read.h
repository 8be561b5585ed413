// Screenshots read back: a PNG file as a picture, and its pixels.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/png.h"
#include "machine/display.h"

namespace rvtest {

using PixelRgb = std::array<uint8_t, 3>;

// Reads the PNG at `path` into `picture`; a failure carries the reader's
// message.
inline testing::AssertionResult ReadsPng(const std::string& path, machine::Picture& picture) {
  std::string error;
  if (host::ReadPng(path, picture, error)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << error;
}

inline PixelRgb PixelAt(const machine::Picture& picture, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * picture.Width + static_cast<size_t>(x)) * 3;
  return {picture.Rgb[at], picture.Rgb[at + 1], picture.Rgb[at + 2]};
}

}  // namespace rvtest
