// Window layout arithmetic.
#include "host/layout.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Works out where a picture goes inside a window and how points there map back to its pixels.
// ShownExtent gives the shape to display, FitInOutput turns such a shape into a centred Placement,
// and OutputToPicture, IsWholeMultiple and PrescaleFactors take a Placement together with the
// unstretched picture size. Nothing here keeps state, and sizes of zero are answered with a
// fallback instead of a division.
bool IsFourThreeMode(int lines) { return lines == 200 || lines == 400; }

// Rounds up for a numerator of at least 0 and a positive denominator: 700 over 320 gives 1019 /
// 320 = 3.
int CeilDiv(int numerator, int denominator) { return (numerator + denominator - 1) / denominator; }

}  // namespace

Extent ShownExtent(Extent picture, bool keepAspect) {
  if (!keepAspect || !IsFourThreeMode(picture.Height)) return picture;
  // Grow, never shrink: 320x200 becomes 320x240, a 40-column 320x400 text
  // screen 533x400.
  if (picture.Width * 3 >= picture.Height * 4) return {picture.Width, picture.Width * 3 / 4};
  return {picture.Height * 4 / 3, picture.Height};
}

Placement FitInOutput(Extent shown, Extent output) {
  if (shown.Width <= 0 || shown.Height <= 0 || output.Width <= 0 || output.Height <= 0) return {};
  // The tighter axis decides: 320x240 in 1000x700 gives min(3, 2) = 2, so 640x480 placed at (180,
  // 110). It is 0 when either side is too big.
  const int whole = std::min(output.Width / shown.Width, output.Height / shown.Height);
  Extent placed{shown.Width * whole, shown.Height * whole};
  if (whole == 0) {
    const double fraction = std::min(static_cast<double>(output.Width) / shown.Width,
                                     static_cast<double>(output.Height) / shown.Height);
    // The cast rounds down, so neither side outgrows the output; a very thin picture still keeps
    // one pixel per side.
    placed = {std::max(1, static_cast<int>(shown.Width * fraction)),
              std::max(1, static_cast<int>(shown.Height * fraction))};
  }
  return {(output.Width - placed.Width) / 2, (output.Height - placed.Height) / 2, placed.Width, placed.Height};
}

int WindowScale(Extent shown, Extent bounds, int wanted) {
  if (shown.Width <= 0 || shown.Height <= 0) return 1;
  const int fitting = std::max(1, std::min(bounds.Width / shown.Width, bounds.Height / shown.Height));
  return wanted > 0 ? std::min(wanted, fitting) : fitting;
}

Extent LargestWindow(int maxTextureSide, int pixelsPerPoint, Extent screens) {
  const int side = maxTextureSide / std::max(1, pixelsPerPoint);
  return {screens.Width > 0 ? std::min(side, screens.Width) : side,
          screens.Height > 0 ? std::min(side, screens.Height) : side};
}

void OutputToPicture(double x, double y, const Placement& placement, Extent picture, int& pictureX,
                     int& pictureY) {
  if (placement.Width <= 0 || placement.Height <= 0) {
    pictureX = pictureY = 0;
    return;
  }
  // Floor, not a bare cast, which rounds towards zero: a point just left of the picture must give
  // -1, not column 0.
  pictureX = static_cast<int>(std::floor((x - placement.X) * picture.Width / placement.Width));
  pictureY = static_cast<int>(std::floor((y - placement.Y) * picture.Height / placement.Height));
}

bool IsWholeMultiple(Extent picture, const Placement& placement) {
  if (picture.Width <= 0 || picture.Height <= 0 || placement.Width % picture.Width != 0) return false;
  const int factor = placement.Width / picture.Width;
  return factor > 0 && placement.Height == picture.Height * factor;
}

Extent PrescaleFactors(Extent picture, const Placement& placement, int maxSide) {
  auto factor = [maxSide](int side, int placed) {
    if (side <= 0) return 1;
    // std::clamp needs its upper bound no lower than its lower one, hence the inner max when a
    // side already exceeds maxSide.
    return std::clamp(CeilDiv(placed, side), 1, std::max(1, maxSide / side));
  };
  return {factor(picture.Width, placement.Width), factor(picture.Height, placement.Height)};
}

}  // namespace host
