// The extended-memory interface of the library: the XMS driver's entry,
// blocks, and moves between conventional and extended memory.
//
// Without a driver nothing is ever sent to one: XmsAlloc gives handle 0 and
// the other calls do nothing. Handle 0 names no block (a refused allocation
// gives it): freeing, storing into or loading from it does nothing.
#pragma once
#include <cstdint>

#include "platform/realmode.h"

// -1 when an XMS driver is installed (its entry is then kept), else 0.
int16_t XmsDetect();
// A block of (bytes >> 10) + 1 KB; 0 when there is no driver or it refuses.
uint16_t XmsAlloc(int32_t bytes);
// Releases an XMS block.
void XmsFree(uint16_t handle);
// Free extended memory in bytes, cut down to a multiple of 64 KB.
int32_t XmsFreeBytes();
// Copies `length` bytes from conventional memory into the block at `offset`.
void XmsStore(uint16_t handle, platform::FarAddress source, uint32_t length, uint32_t offset);
// Copies `length` bytes of the block from `offset` into conventional memory.
void XmsLoad(uint16_t handle, platform::FarAddress destination, uint32_t length, uint32_t offset);

// Sends Offscreen.MoveRecord to the driver's move function; true when the
// driver moved the bytes. A record with handle 0 at both ends is never sent.
bool XmsMoveShared();
