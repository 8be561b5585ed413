// Reading a movie back through giflib: every frame composed onto the
// picture before it, as a viewer shows it, with its delay.
#pragma once
#include <gif_lib.h>

#include <string>
#include <vector>

#include "machine/display.h"

namespace rvtest {

struct MovieFrame {
  int Delay = 0;             // centiseconds
  int Left = 0, Top = 0, Width = 0, Height = 0;  // the rectangle it holds
  bool LocalColours = false;
  machine::Picture Shown;    // the whole picture once it is drawn
};

struct MovieFile {
  int Width = 0, Height = 0;
  int GlobalColours = 0;  // entries in the global colour table
  std::vector<MovieFrame> Frames;
};

// False with `error` set when giflib cannot read it.
inline bool ReadMovie(const std::string& path, MovieFile& movie, std::string& error) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (!gif) {
    error = GifErrorString(code);
    return false;
  }
  if (DGifSlurp(gif) == GIF_ERROR) {
    error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    return false;
  }
  movie.Width = gif->SWidth;
  movie.Height = gif->SHeight;
  movie.GlobalColours = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
  machine::Picture canvas;
  canvas.Width = static_cast<uint16_t>(gif->SWidth);
  canvas.Height = static_cast<uint16_t>(gif->SHeight);
  canvas.Rgb.assign(size_t(canvas.Width) * canvas.Height * 3, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& desc = image.ImageDesc;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    for (int y = 0; y < desc.Height; ++y)
      for (int x = 0; x < desc.Width; ++x) {
        const GifColorType c = map->Colors[image.RasterBits[y * desc.Width + x]];
        uint8_t* to = &canvas.Rgb[(size_t(desc.Top + y) * canvas.Width + desc.Left + x) * 3];
        to[0] = c.Red, to[1] = c.Green, to[2] = c.Blue;
      }
    movie.Frames.push_back({control.DelayTime, desc.Left, desc.Top, desc.Width, desc.Height, desc.ColorMap != nullptr,
                            canvas});
  }
  DGifCloseFile(gif, &code);
  return true;
}

}  // namespace rvtest
