// Fills, spans, lines, circles and text.
#include <cstring>
#include <string>

#include "bench/cases.h"
#include "bench/pictures.h"
#include "gfx/mode_select.h"
#include "video/shapes.h"
#include "video/text.h"

namespace bench {

namespace {

constexpr uint16_t SolidLine = 0xFFFF;

// Allegro's clear, and memset of the same bytes (only where each byte of
// the fill is the same, which holds for the 8-bit colour).
Case ClearCase(const Target& target) {
  return {target.Label("ClearScreen"), [target] {
            const auto colour = static_cast<int32_t>(target.Colour());
            CaseSetup setup;
            setup.Project = BootedProjectSide(target, [colour] { ClearScreen(colour); });
            setup.Peers.push_back(AllegroDrawing(target, [colour](allegro::Bitmap& b) {
              allegro::ClearToColour(b, static_cast<uint32_t>(colour));
            }));
            auto memory = std::make_shared<MemoryTarget>(target.Width, target.Height, target.BytesPerPixel);
            Side memset;
            memset.Name = "memset";
            memset.Reset = [memory, target] { memory->Fill(target.Background()); };
            // A fill of the 32-bit colour is a word pattern; memset of its
            // low byte moves the same bytes, which is what the ratio is for.
            memset.Run = [memory, colour] {
              std::memset(memory->Bytes.data(), colour & 0xFF, memory->Bytes.size());
              KeepStores();
            };
            memset.Changed = ChangedPixels([memory] { return memory->View(); }, target.Background());
            setup.Peers.push_back(memset);
            const uint64_t pixels = uint64_t{target.Width} * target.Height;
            setup.MinChanged = setup.MaxChanged = pixels;
            return setup;
          }};
}

// One shape, drawn by the project and by Allegro at the same place.
struct ShapeCase {
  std::string Name;
  std::function<void(int32_t colour)> Project;
  std::function<void(allegro::Bitmap&, uint32_t colour)> Allegro;
  uint64_t MinChanged;
  uint64_t MaxChanged;
};

Case MakeShapeCase(const Target& target, const ShapeCase& shape) {
  return {target.Label(shape.Name), [target, shape] {
            const uint32_t colour = target.Colour();
            CaseSetup setup;
            setup.Project = BootedProjectSide(
                target, [draw = shape.Project, colour] { draw(static_cast<int32_t>(colour)); });
            setup.Peers.push_back(AllegroDrawing(
                target, [draw = shape.Allegro, colour](allegro::Bitmap& b) { draw(b, colour); }));
            setup.MinChanged = shape.MinChanged;
            setup.MaxChanged = shape.MaxChanged;
            return setup;
          }};
}

// Centred on (320, 240) of a 640x480 screen, so that in 8 bits the fills
// cross the bank boundary after row 204 as drawings on real screens do.
std::vector<ShapeCase> Shapes() {
  return {
      {"FillBox", [](int32_t c) { FillBox(270, 190, 369, 289, c); },
       [](allegro::Bitmap& b, uint32_t c) { allegro::RectFill(b, 270, 190, 369, 289, c); }, 10000, 10000},
      {"DrawHLine", [](int32_t c) { DrawHLine(240, 220, 419, c); },
       [](allegro::Bitmap& b, uint32_t c) { allegro::HLine(b, 220, 240, 419, c); }, 200, 200},
      {"DrawLine", [](int32_t c) { DrawLine(220, 140, 419, 339, c, SolidLine); },
       [](allegro::Bitmap& b, uint32_t c) { allegro::Line(b, 220, 140, 419, 339, c); }, 200, 200},
      {"DrawCircle", [](int32_t c) { DrawCircle(320, 240, 50, c); },
       [](allegro::Bitmap& b, uint32_t c) { allegro::Circle(b, 320, 240, 50, c); }, 250, 420},
      {"FillCircle", [](int32_t c) { FillCircle(320, 240, 50, c); },
       [](allegro::Bitmap& b, uint32_t c) { allegro::CircleFill(b, 320, 240, 50, c); }, 7500, 8200},
  };
}

constexpr const char* Text40 = "The quick brown fox jumps over the dog!!";

// 40 cells of 8x8 fill the 320-pixel line; the fixed-resolution procedure
// selects the 8x8 font as the game's start-up does.
Case TextCase(const Target& target, ModeSetter setMode) {
  return {target.Label("DrawText"), [target, setMode] {
            const auto fg = static_cast<int32_t>(target.Colour());
            const auto bg = static_cast<int32_t>(target.Background() ^ 0x0F);
            CaseSetup setup;
            setup.Project = BootedProjectSide(target, [fg, bg] { DrawText(0, 96, Text40, fg, bg); }, setMode);
            setup.Peers.push_back(AllegroDrawing(target, [fg, bg](allegro::Bitmap& b) {
              allegro::TextOut(b, Text40, 0, 96, fg, bg);
            }));
            // Every cell's background changes too: all 40 x 64 pixels.
            setup.MinChanged = setup.MaxChanged = 40 * 64;
            return setup;
          }};
}

}  // namespace

void AddShapeCases(std::vector<Case>& cases) {
  cases.push_back(ClearCase(Screen320x200x8));
  cases.push_back(ClearCase(Screen640x480x32));
  for (const Target& target : {Screen640x480x8, Screen640x480x32}) {
    for (const ShapeCase& shape : Shapes()) cases.push_back(MakeShapeCase(target, shape));
  }
  cases.push_back(TextCase(Screen320x200x8, SetMode320x200));
  cases.push_back(TextCase(Target{320, 240, 4}, SetMode320x240));
}

}  // namespace bench
