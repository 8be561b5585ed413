// gfxsh commands of the image files. The file name is in-out: the
// completed name prints under the parameter's name, as integers do.
#include <iostream>

#include "apps/gfxsh/commands.h"
#include "imagefiles/bmp_reader.h"
#include "imagefiles/bmp_writer.h"
#include "imagefiles/gif_reader.h"
#include "imagefiles/pcx_reader.h"

namespace gfxsh {

namespace {

void ReportName(const std::string& name) { std::cout << "fileName -> " << Format(name) << "\n"; }

// A procedure of (name, a, b) with a and b 16-bit.
template <void (*Load)(std::string&, int16_t, int16_t)>
Command NameAndPair(std::string_view name, std::string_view a, std::string_view b, std::string_view summary) {
  return {.Name = name,
          .Params = {{"fileName", ArgKind::Text}, {a, ArgKind::Int16}, {b, ArgKind::Int16}},
          .Run = +[](Call& call) {
            std::string fileName = call.Text(0);
            Load(fileName, call.Int16(1), call.Int16(2));
            ReportName(fileName);
          },
          .Summary = summary};
}

Command SaveCommand(std::string_view summary) {
  return {.Name = "SaveBmp",
          .Params = {{"fileName", ArgKind::Text}},
          .Run = +[](Call& call) {
            std::string fileName = call.Text(0);
            SaveBmp(fileName);
            ReportName(fileName);
          },
          .Summary = summary};
}

}  // namespace

const std::vector<Command>& ImageCommands() {
  static const std::vector<Command> commands = {
      NameAndPair<LoadBmp>("LoadBmp", "x", "y", "Draws a BMP file with its top-left pixel at (x, y)."),
      NameAndPair<LoadGif>("LoadGif", "maxX", "maxY", "Draws a GIF87a file where it says, up to (maxX, maxY)."),
      NameAndPair<LoadPcx>("LoadPcx", "x", "y", "Draws an 8-bit PCX file with its top-left pixel at (x, y)."),
      SaveCommand("Writes the drawing target as a BMP file."),
  };
  return commands;
}

}  // namespace gfxsh
