// The game's frame, without the time its retrace waits spend polling, and
// the window host's conversion of a frame, against the display's rate.
#include <memory>

#include "bench/cases.h"
#include "game/game_state.h"
#include "game/mines.h"
#include "bench/pictures.h"
#include "machine/devices.h"
#include "machine/display.h"
#include "machine/machine.h"
#include "platform/ports.h"
#include "video/screen_state.h"
#include "video/sprites.h"

namespace bench {

namespace {

// What the display needs: one frame per refresh.
constexpr double DisplayFramesPerSecond = 70;

Side DisplaySide() {
  Side display;
  display.Name = "display";
  display.FixedRate = DisplayFramesPerSecond;
  return display;
}

// Every safe square open: each frame draws the pressed tiles and their
// digits, the heaviest frame of a game still being played.
void OpenSafeSquares() {
  for (int16_t c = 1; c <= FieldSize; ++c) {
    for (int16_t r = 1; r <= FieldSize; ++r) {
      Cell& cell = CellAt(c, r);
      if (cell.HasMine == 0) cell.Opened = 1;
    }
  }
}

PixelView DrawnPage() {
  PixelView view = ProjectView();
  view.Base += size_t{static_cast<uint16_t>(Game.FramePage)} * Screen.Height * Screen.BytesPerLine;
  return view;
}

struct FrameCounts {
  uint64_t Frames = 0;
  uint64_t RetracePolls = 0;
};

// A fast refresh keeps the retrace waits to a few polls per frame; those
// polls are then timed on their own and taken off.
constexpr double FastRefreshHz = 10'000;

Case FrameCase() {
  return {"RunFrame/320x200x8", [] {
            BootProject(320, 200, 8, nullptr, FastRefreshHz);
            ResetGameState();
            SetUpGame();
            OpenSafeSquares();
            auto counts = std::make_shared<FrameCounts>();
            CaseSetup setup;
            setup.Project.Name = "project";
            setup.Project.Run = [counts] {
              const uint64_t before = machine::RequestCount(machine::Request::PortIn3DA);
              RunFrame();
              counts->RetracePolls += machine::RequestCount(machine::Request::PortIn3DA) - before;
              ++counts->Frames;
            };
            setup.Project.Changed = ChangedPixels(DrawnPage, 0);
            setup.Project.Excluded = [] { platform::InPort(platform::PortInputStatus1); };
            setup.Project.ExcludedPerRun = [counts] {
              return static_cast<double>(counts->RetracePolls) / static_cast<double>(counts->Frames);
            };
            setup.Peers.push_back(DisplaySide());
            // The tiles cover most of the board's 130 x 130 pixels.
            setup.MinChanged = 100 * 100;
            setup.MaxChanged = 130 * 130 + 1;
            return setup;
          }};
}

// What the window host does with each new frame before the texture upload
// (which needs a display): the DAC turns the 8-bit screen into RGB.
Case WindowConversionCase() {
  const Target target = Screen320x200x8;
  return {"WindowConversion/320x200x8", [target] {
            BootProject(target.Width, target.Height, target.Depth());
            const Picture pattern = PatternPicture(target.Width, target.Height, 1);
            auto sprite = std::make_shared<const std::vector<uint8_t>>(SpriteBufferOf(pattern));
            auto shown = std::make_shared<machine::Picture>();
            CaseSetup setup;
            setup.Project.Name = "project";
            setup.Project.Reset = [sprite] { PutSprite(0, 0, *sprite); };
            setup.Project.Run = [shown] { *shown = machine::CaptureDisplay(); };
            setup.Project.Changed = [shown] {
              return CountDiffering({shown->Rgb.data(), size_t{shown->Width} * 3, shown->Width, shown->Height, 3}, 0);
            };
            setup.Peers.push_back(DisplaySide());
            // The default palette's last entries are black: a few pattern
            // pixels stay black in RGB.
            setup.MinChanged = 60000;
            setup.MaxChanged = 64000;
            return setup;
          }};
}

}  // namespace

void AddGameCases(std::vector<Case>& cases) {
  cases.push_back(FrameCase());
  cases.push_back(WindowConversionCase());
}

}  // namespace bench
