// The extended-memory interface of the library.
#pragma once
#include <cstdint>

// Releases an XMS block.
void XmsFree(uint16_t handle);
