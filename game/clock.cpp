// The clock, the end of a game and the replay prompt.
#include <cstdint>
#include <limits>
#include <string>

#include "game/game_state.h"
#include "game/mines.h"
#include "gfx/library_procs.h"
#include "offscreen/program_end.h"
#include "platform/keyboard.h"

namespace {

constexpr int32_t TextColour = 1;
constexpr int32_t NoBackground = -1;

}  // namespace

void ClockTick() {
  // Sixteen bits hold a little over nine hours; past that the count stays
  // at its largest value instead of wrapping to a negative time.
  if (Game.Won == 0 && Game.ElapsedSeconds < std::numeric_limits<int16_t>::max()) ++Game.ElapsedSeconds;
}

void RunEndOfFrameTests() {
  // Only mines count: flags on safe squares neither help nor hurt.
  if (Game.MineCount <= Game.FlaggedMineCount) Game.Won = 1;
  if (Game.Won == 1) {
    PrintText(1, 20, std::string("you did it in:").append(NumberText(Game.ElapsedSeconds).View()), TextColour, NoBackground);
    Game.InputFrozen = 1;
  }
}

void AskPlayAgain() {
  for (;;) {
    Game.Reply.clear();
    // On the drawing page, which is the one shown; nothing is redrawn while waiting.
    PrintText(1, 1, "Play again ???", TextColour, NoBackground);
    do {
      Game.Reply = platform::ReadKey();
    } while (Game.Reply.empty());
    // Exact: "Y", "N" and extended keys ask again.
    if (Game.Reply == "y") return;
    if (Game.Reply == "n") EndOnTextScreen(0);
  }
}
