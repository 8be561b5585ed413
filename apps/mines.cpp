// mines: the mine-field game under the host the options choose.
#include "game/mines.h"
#include "host/run.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, MinesProgram); }
