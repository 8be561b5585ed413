/*
 * Turns a Target into the parts of a case: a label and the two sides, both measured against that
 * Target's own background.
 */
#include "bench/cases.h"

namespace bench {

std::string Target::Label(const std::string& name) const {
  return name + "/" + std::to_string(Width) + "x" + std::to_string(Height) + "x" +
         std::to_string(BytesPerPixel * 8);
}

// Boots at once, not when the side runs, so call it from a case's setup.
Side BootedProjectSide(const Target& target, std::function<void()> run, ModeSetter setMode) {
  BootProject(target.Width, target.Height, target.Depth(), setMode);
  return ProjectSide(std::move(run), target.Background());
}

Side AllegroDrawing(const Target& target, std::function<void(allegro::Bitmap&)> draw) {
  allegro::BitmapPtr bitmap = allegro::Create(target.Width, target.Height, target.BytesPerPixel);
  // The bitmap is captured too, so it lives as long as the callback.
  return allegro::AllegroSide("allegro", bitmap, [bitmap, draw = std::move(draw)] { draw(*bitmap); },
                              target.Background());
}

}  // namespace bench
