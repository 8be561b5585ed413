#include "gfx/mode_report.h"

std::string VesaModeName(int16_t) { return {}; }
