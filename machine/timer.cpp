// The timer service (stub).
#include "platform/timer.h"
#include "machine/devices.h"
namespace machine {
void ResetTimerService(double) {}
}  // namespace machine
namespace platform {
void TickOff() {}
void TickOn() {}
void TickSet(double, TickHandler) {}
double TimeOfDay() { return 0; }
void SeedRandom(double) {}
float RandomFraction() { return 0; }
}  // namespace platform
