// gfxsh commands of the shapes and text of the video core.
#include "apps/gfxsh/commands.h"
#include "video/shapes.h"
#include "video/text.h"

namespace gfxsh {

const std::vector<Command>& ShapeCommands() {
  static const std::vector<Command> commands = {
      // Spans, boxes, lines and circles.
      Procedure<DrawHLine>("DrawHLine", {"y", "xa", "xb", "colour"}),
      Procedure<ClearScreen>("ClearScreen", {"colour"}),
      Procedure<FillBox>("FillBox", {"x1", "y1", "x2", "y2", "colour"}),
      Procedure<DrawBox>("DrawBox", {"x1", "y1", "x2", "y2", "colour"}),
      Procedure<DrawLine>("DrawLine", {"x1", "y1", "x2", "y2", "colour", "style"}),
      Procedure<DrawCircle>("DrawCircle", {"x", "y", "radius", "colour"}),
      Procedure<FillCircle>("FillCircle", {"x", "y", "radius", "colour"}),
      // Text in the current font.
      Procedure<DrawText>("DrawText", {"x", "y", "text", "foreground", "background"}),
  };
  return commands;
}

}  // namespace gfxsh
