// What the off-screen memory interfaces keep between calls.
#pragma once
#include <cstdint>

#include "platform/realmode.h"
#include "platform/xms_driver.h"

// EmsTransferPage when no page of the transfer handle is known to be mapped.
// FFFFh is also the driver's "unmap" page number, so no image page has it.
inline constexpr uint16_t NoTransferPage = 0xFFFF;

struct OffscreenState {
  platform::FarAddress XmsEntry{};         // 0:0 until the XMS driver is found
  platform::XmsMoveRecord MoveRecord{};    // the one request record of every move
  uint16_t EmsTransferHandle = 0;          // image last moved through physical page 0
  uint16_t EmsTransferPage = 0;            // its logical page mapped there
  uint16_t TableBlockHandle = 0;           // XmsHandle of the table block; 0 = none yet
  uint16_t UserFontLoaded = 0;             // 1 once a font file is kept in the block
};

extern OffscreenState Offscreen;
void ResetOffscreenState();  // every field back to its initial value
