// Time: the periodic tick delivered on the program's thread between steps,
// the time of day, and the uniform random source.
#pragma once
#include <cstdint>

namespace platform {

using TickHandler = void (*)();

void TickOff();                                      // drops a tick not yet delivered
void TickOn();
void TickSet(double periodSeconds, TickHandler handler);  // restarts the period

double TimeOfDay();            // seconds since midnight, with fractions
void SeedRandom(double seed);
float RandomFraction();        // uniform in [0, 1)

}  // namespace platform
