// gfxsh commands of the shapes and text of the video core.
#include "apps/gfxsh/commands.h"
#include "video/shapes.h"
#include "video/text.h"

namespace gfxsh {

// The entries here are plain Procedures, so argument kinds follow from the library signatures and
// a changed signature changes the command with it.
const std::vector<Command>& ShapeCommands() {
  // The compiler checks how many names an entry has, not their order. DrawHLine takes y before xa
  // and xb; swapping two names would still compile, but `help` and the argument labels would then
  // describe the wrong values.
  static const std::vector<Command> commands = {
      // Spans, boxes, lines and circles.
      Procedure<DrawHLine>("DrawHLine", {"y", "xa", "xb", "colour"}, "Span of row y from xa to xb, both included."),
      Procedure<ClearScreen>("ClearScreen", {"colour"}, "Fills the whole page or surface."),
      Procedure<FillBox>("FillBox", {"x1", "y1", "x2", "y2", "colour"}, "Filled rectangle, corners in any order, both included."),
      Procedure<DrawBox>("DrawBox", {"x1", "y1", "x2", "y2", "colour"}, "Outlined rectangle, corners in any order, both included."),
      Procedure<DrawLine>("DrawLine", {"x1", "y1", "x2", "y2", "colour", "style"}, "Line from (x1, y1) to (x2, y2) with a 16-bit dash style (FFFFh solid)."),
      Procedure<DrawCircle>("DrawCircle", {"x", "y", "radius", "colour"}, "Circle outline of radius around (x, y)."),
      Procedure<FillCircle>("FillCircle", {"x", "y", "radius", "colour"}, "Disc of radius around (x, y)."),
      // Text in the current font.
      Procedure<DrawText>("DrawText", {"x", "y", "text", "foreground", "background"}, "Text at (x, y) in the current font; a negative colour is not drawn."),
  };
  return commands;
}

}  // namespace gfxsh
