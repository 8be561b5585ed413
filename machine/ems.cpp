// The expanded-memory driver (stub).
#include "platform/ems_driver.h"
#include "machine/devices.h"
namespace machine {
void ResetEms(uint32_t) {}
uint16_t EmsFrameSegmentValue() { return 0; }
std::span<uint8_t> EmsFrameView(uint32_t, uint32_t) { return {}; }
uint8_t EmsFrameRead(uint32_t) { return 0xFF; }
void EmsFrameWrite(uint32_t, uint8_t) {}
}  // namespace machine
namespace platform {
EmsStatus EmsGetPageFrame(uint16_t&) { return EmsStatus::SoftwareMalfunction; }
EmsStatus EmsGetPageCounts(uint16_t&, uint16_t&) { return EmsStatus::SoftwareMalfunction; }
EmsStatus EmsAllocatePages(uint16_t, uint16_t&) { return EmsStatus::SoftwareMalfunction; }
EmsStatus EmsMapHandlePage(uint8_t, uint16_t, uint16_t) { return EmsStatus::SoftwareMalfunction; }
EmsStatus EmsDeallocatePages(uint16_t) { return EmsStatus::SoftwareMalfunction; }
EmsStatus EmsGetVersion(uint8_t&) { return EmsStatus::SoftwareMalfunction; }
EmsStatus EmsSavePageMap(uint16_t) { return EmsStatus::SoftwareMalfunction; }
EmsStatus EmsRestorePageMap(uint16_t) { return EmsStatus::SoftwareMalfunction; }
EmsStatus EmsGetMappablePages(FarAddress, uint16_t&) { return EmsStatus::SoftwareMalfunction; }
EmsStatus EmsGetMappablePageCount(uint16_t&) { return EmsStatus::SoftwareMalfunction; }
}  // namespace platform
