// What an image file is and whether the readers draw it, told from its
// bytes before anything is drawn: a viewer chooses its mode from it and
// turns away, with a line of its own, what would end in a reader's message
// on the graphics screen or in a blank screen.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

enum class ImageKind { Bmp, Gif, Pcx };

struct ImageFacts {
  ImageKind Kind = ImageKind::Bmp;
  int32_t Width = 0;     // the picture's size in pixels
  int32_t Height = 0;
  bool TrueColour = false;  // a 24-bit BMP: drawn only on a direct-colour display
  std::string Refusal;      // empty when the readers draw it, else what it is ("an RLE8-compressed BMP")
};

// The facts of `file` (the whole file); nothing when it is no BMP, GIF or PCX.
std::optional<ImageFacts> CheckImageFile(std::span<const uint8_t> file);
