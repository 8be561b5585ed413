/*
 * Moves single colour-table entries through the DAC's ports, where one index write must precede
 * the three data accesses.
 */
#include "imagefiles/dac.h"

#include "platform/ports.h"

void SetDacEntry(uint8_t index, DacColour colour) {
  platform::OutPort(platform::PortDacWriteIndex, index);
  platform::OutPort(platform::PortDacData, colour.Red);
  platform::OutPort(platform::PortDacData, colour.Green);
  platform::OutPort(platform::PortDacData, colour.Blue);
}

DacColour GetDacEntry(uint8_t index) {
  platform::OutPort(platform::PortDacReadIndex, index);
  DacColour colour;
  // Each read advances the DAC to its next component, so the order is fixed.
  colour.Red = platform::InPort(platform::PortDacData);
  colour.Green = platform::InPort(platform::PortDacData);
  colour.Blue = platform::InPort(platform::PortDacData);
  return colour;
}
