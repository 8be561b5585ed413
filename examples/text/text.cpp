// text: the three ROM fonts, text with and without a background, every
// character code, and a font file of our own, made from the 8x8 glyphs
// (each row doubled and slanted), written and loaded. A counter drawn
// with its background overwrites itself each retrace. Any key ends it.
//
//   text --headless --script text.script --shots out   # writes out/text.png
#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "host/run.h"
#include "imagefiles/font_file.h"
#include "platform/keyboard.h"
#include "retrovga/frame.h"
#include "video/font.h"
#include "video/framebuffer.h"
#include "video/shapes.h"

namespace {

// Entries of the default palette; text colours are colour values too, and
// a negative one is not drawn.
constexpr int32_t Black = 0, Blue = 1, Red = 4, Yellow = 14, White = 15, None = -1;
constexpr int32_t Wheel = 32;  // the default palette's hue wheel starts here
const char* const FontFile = "slanted.fnt";

// A font file is a word of width, a word of height, then 16 rows of 256
// glyphs, one byte a row with bit 7 leftmost. Ours: each 8x8 ROM glyph,
// read back from the screen, two rows per row, the top leaning right.
void WriteSlantedFont() {
  SelectRomFont(0);
  std::array<uint8_t, 4 + 256 * 16> file{8, 0, 16, 0};
  for (int code = 0; code < 256; ++code) {
    PrintText(0, 0, std::string(1, static_cast<char>(code)), White, Black);
    for (int16_t row = 0; row < 16; ++row) {
      uint8_t bits = 0;
      for (int16_t column = 0; column < 8; ++column) {
        bits = static_cast<uint8_t>(bits << 1 | (GetPixel(column, static_cast<int16_t>(row / 2)) == White));
      }
      file[4 + code * 16 + row] = static_cast<uint8_t>(bits >> ((15 - row) / 6));
    }
  }
  std::ofstream(FontFile, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

// Fonts 0, 1 and 2 are 8 pixels wide and 8, 16 and 14 high.
void ShowRomFonts() {
  const char* names[] = {"ROM font 0: 8 x 8", "ROM font 1: 8 x 16", "ROM font 2: 8 x 14"};
  const int16_t rows[] = {8, 24, 48};
  for (int16_t font = 0; font < 3; ++font) {
    SelectRomFont(font);
    PrintText(8, rows[font], names[font], White, None);
  }
}

// A background colour fills each cell behind the glyph; none lets the
// stripes show through.
void ShowColours() {
  for (int16_t x = 0; x < 640; x += 16) {
    FillBox(x, 72, static_cast<int16_t>(x + 7), 103, Wheel + x / 16 % 24);
  }
  SelectRomFont(1);
  PrintText(16, 72, " yellow on red ", Yellow, Red);
  PrintText(16, 88, " white and nothing behind it ", White, None);
}

// Every code is a glyph, even the controls: 8 rows of 32 in the 8x8 font.
void ShowAllCodes() {
  SelectRomFont(0);
  for (int code = 0; code < 256; ++code) {
    const auto x = static_cast<int16_t>(8 + code % 32 * 12), y = static_cast<int16_t>(120 + code / 32 * 12);
    PrintText(x, y, std::string(1, static_cast<char>(code)), Yellow, None);
  }
}

void Text() {
  int16_t depth = 8;
  SetMode640x480(depth);
  WriteSlantedFont();
  ClearScreen(Blue);
  ShowRomFonts();
  ShowColours();
  ShowAllCodes();
  // From here on PrintText draws in the loaded font.
  LoadFontFile(FontFile);
  PrintText(8, 240, "a font of our own, loaded from slanted.fnt", White, None);
  for (int frame = 0; platform::ReadKey().empty(); ++frame) {
    PrintText(8, 280, "retraces so far: " + std::to_string(frame), Yellow, Blue);
    rv::WaitRetrace();
  }
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "text",
    .Summary = "The ROM fonts, colours, every code, and a font written and loaded; any key ends it.",
    .Examples = {"text --headless --script text.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, Text); }
