// Names of the VESA modes the adapter lists, for mode reports.
#pragma once
#include <cstdint>
#include <string>

// "640x480 8 Bits (101h)" for the n-th mode of the list; "" past its end.
std::string VesaModeName(int16_t n);
