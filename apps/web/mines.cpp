// The mine game in the browser.
#include "game/mines.h"
#include "host/web/web_run.h"

int main(int argc, char** argv) { return host::RunInBrowser(argc, argv, MinesProgram); }
