// mines: the mine-field game under the host the options choose.
#include "game/mines.h"
#include "host/run.h"

namespace {

// Hands the host's runner the command line, this help record and the game's entry function, and
// leaves all option handling to it.
const host::AppHelp Help{
    .Name = "mines",
    .Summary = "The mine-field game: the left button opens a square, f flags it or takes the\n"
               "flag away; flag every mine to win. After a game any key, then y or n.\n"
               "\n"
               "Window keys: F12 writes a screenshot (screenshot-NNNN.png in the shots\n"
               "folder), Alt+Enter switches fullscreen on and off, closing the window ends\n"
               "the game.",
    .Examples = {"mines", "mines --scale 3", "mines --headless --script moves.txt --shots out --time-of-day 3600"},
};

}  // namespace

// MinesProgram is passed uncalled, so no game code runs before RunProgram has the arguments; its
// result becomes the exit status.
int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, MinesProgram); }
