// The extended-memory driver: found through the multiplex interrupt 2Fh
// (AX = 4300h installation check, AX = 4310h entry address), then called
// through its far entry with the function in AH. The functions return AX
// (1 = success, 0 = failure) and the error code in BL.
#pragma once
#include <cstdint>

#include "platform/realmode.h"

namespace platform {

enum class XmsError : uint8_t {
  None = 0x00,
  NotImplemented = 0x80,
  OutOfMemory = 0xA0,
  OutOfHandles = 0xA1,
  InvalidHandle = 0xA2,
  InvalidSourceHandle = 0xA3,
  InvalidSourceOffset = 0xA4,
  InvalidDestHandle = 0xA5,
  InvalidDestOffset = 0xA6,
  InvalidLength = 0xA7,
  BlockLocked = 0xAB,
};

// The 16-byte request record of function 0Bh. For handle 0 the offset is a
// real-mode address: offset in the low word, segment in the high word.
#pragma pack(push, 1)
struct XmsMoveRecord {
  uint32_t Length = 0;
  uint16_t SourceHandle = 0;
  uint32_t SourceOffset = 0;
  uint16_t DestHandle = 0;
  uint32_t DestOffset = 0;
};
#pragma pack(pop)
static_assert(sizeof(XmsMoveRecord) == 16);

struct XmsResult {
  uint16_t Ax = 0;              // 1 = success
  XmsError Error = XmsError::None;  // BL
  uint16_t Dx = 0;
};

uint8_t XmsInstallationCheck();   // int 2Fh AX = 4300h: AL = 80h when installed
FarAddress XmsGetEntry();         // int 2Fh AX = 4310h: ES:BX

// Far calls to the entry. A call to an address that is not the driver's
// entry reaches no driver: it returns AX = 0, BL = 80h.
XmsResult XmsQueryFree(FarAddress entry);                          // 08h: AX largest KB, DX total KB
XmsResult XmsFreeBlock(FarAddress entry, uint16_t handle);         // 0Ah: DX = handle
XmsResult XmsMove(FarAddress entry, const XmsMoveRecord& record);  // 0Bh: DS:SI = record
XmsResult XmsAllocateAny(FarAddress entry, uint32_t kilobytes);    // 89h: EDX = KB -> DX handle

}  // namespace platform
