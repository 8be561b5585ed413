/*
 * Defines the one shared Library object and restores its declared defaults.
 */
#include "gfx/library_state.h"

LibraryState Library;

void ResetLibraryState() { Library = LibraryState{}; }
