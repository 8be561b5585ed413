// The extended-memory driver (stub).
#include "platform/xms_driver.h"
#include "machine/devices.h"
namespace machine {
void ResetXms(uint32_t) {}
}  // namespace machine
namespace platform {
namespace {
XmsResult NoDriver() { return {0, XmsError::NotImplemented, 0}; }
}
uint8_t XmsInstallationCheck() { return 0; }
FarAddress XmsGetEntry() { return {}; }
XmsResult XmsQueryFree(FarAddress) { return NoDriver(); }
XmsResult XmsFreeBlock(FarAddress, uint16_t) { return NoDriver(); }
XmsResult XmsMove(FarAddress, const XmsMoveRecord&) { return NoDriver(); }
XmsResult XmsAllocateAny(FarAddress, uint32_t) { return NoDriver(); }
}  // namespace platform
