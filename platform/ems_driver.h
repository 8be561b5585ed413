// The expanded-memory driver (int 67h). Each function is one driver request
// and returns the status the driver leaves in AH (0 = success).
#pragma once
#include <cstdint>

#include "platform/realmode.h"

namespace platform {

enum class EmsStatus : uint8_t {
  Ok = 0x00,
  SoftwareMalfunction = 0x80,
  InvalidHandle = 0x83,
  UnknownFunction = 0x84,
  NoHandlesLeft = 0x85,
  MoreThanTotalPages = 0x87,
  MoreThanFreePages = 0x88,
  ZeroPages = 0x89,
  LogicalPageOutOfRange = 0x8A,
  PhysicalPageOutOfRange = 0x8B,
  SaveAreaFull = 0x8C,
  MapAlreadySaved = 0x8D,
  NoSavedMap = 0x8E,
  InvalidSubfunction = 0x8F,
};

inline constexpr uint16_t EmsPageBytes = 16384;

EmsStatus EmsGetPageFrame(uint16_t& segment);                               // 41h: BX
EmsStatus EmsGetPageCounts(uint16_t& freePages, uint16_t& totalPages);     // 42h: BX free, DX total
EmsStatus EmsAllocatePages(uint16_t pages, uint16_t& handle);              // 43h: BX pages -> DX
EmsStatus EmsMapHandlePage(uint8_t physicalPage, uint16_t logicalPage, uint16_t handle);  // 44h
EmsStatus EmsDeallocatePages(uint16_t handle);                             // 45h
EmsStatus EmsGetVersion(uint8_t& version);                                 // 46h: AL, BCD
EmsStatus EmsSavePageMap(uint16_t handle);                                 // 47h
EmsStatus EmsRestorePageMap(uint16_t handle);                              // 48h
// 5800h: fills the array at ES:DI with (segment, physical page) word pairs; CX = entries.
EmsStatus EmsGetMappablePages(FarAddress array, uint16_t& entries);
EmsStatus EmsGetMappablePageCount(uint16_t& entries);                      // 5801h: CX

}  // namespace platform
