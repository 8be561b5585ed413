// The extended-memory interface: every request is a far call to the entry
// the multiplex interrupt gave, found at the first request.
#include "offscreen/xms.h"

#include "offscreen/offscreen_state.h"
#include "platform/xms_driver.h"

namespace {

constexpr uint8_t XmsInstalled = 0x80;
constexpr uint16_t XmsSuccess = 1;
constexpr uint32_t KilobyteShift = 10;
constexpr uint16_t KilobytesPer64K = 6;  // shift from KB to 64 KB units

bool EntryKnown() { return Offscreen.XmsEntry.Segment != 0 || Offscreen.XmsEntry.Offset != 0; }

// Looks for the driver while none is known, so that no request ever goes to
// a zero entry.
bool DriverReady() {
  if (!EntryKnown()) XmsDetect();
  return EntryKnown();
}

void Move(uint32_t length, uint16_t sourceHandle, uint32_t sourceOffset, uint16_t destHandle, uint32_t destOffset) {
  platform::XmsMoveRecord& record = Offscreen.MoveRecord;
  record.Length = length;
  record.SourceHandle = sourceHandle;
  record.SourceOffset = sourceOffset;
  record.DestHandle = destHandle;
  record.DestOffset = destOffset;
  XmsMoveShared();
}

}  // namespace

int16_t XmsDetect() {
  if (platform::XmsInstallationCheck() != XmsInstalled) return 0;
  Offscreen.XmsEntry = platform::XmsGetEntry();
  return -1;
}

uint16_t XmsAlloc(int32_t bytes) {
  // The count is unsigned: 4 GB - 1 bytes ask for 4194304 KB, not a negative size.
  const uint32_t kilobytes = (static_cast<uint32_t>(bytes) >> KilobyteShift) + 1;
  if (!DriverReady()) return 0;
  const platform::XmsResult result = platform::XmsAllocateAny(Offscreen.XmsEntry, kilobytes);
  return result.Ax == XmsSuccess ? result.Dx : 0;
}

void XmsFree(uint16_t handle) {
  if (handle == 0 || !DriverReady()) return;
  platform::XmsFreeBlock(Offscreen.XmsEntry, handle);
}

int32_t XmsFreeBytes() {
  if (!DriverReady()) return 0;
  const platform::XmsResult result = platform::XmsQueryFree(Offscreen.XmsEntry);
  // At most 1023 units of 64 KB: the product fits in 32 signed bits.
  return static_cast<int32_t>(uint32_t{static_cast<uint16_t>(result.Dx >> KilobytesPer64K)} << 16);
}

void XmsStore(uint16_t handle, platform::FarAddress source, uint32_t length, uint32_t offset) {
  if (handle == 0) return;
  Move(length, 0, source.Packed(), handle, offset);
}

void XmsLoad(uint16_t handle, platform::FarAddress destination, uint32_t length, uint32_t offset) {
  if (handle == 0) return;
  Move(length, handle, offset, 0, destination.Packed());
}

bool XmsMoveShared() {
  const platform::XmsMoveRecord& record = Offscreen.MoveRecord;
  // Handle 0 at both ends would copy conventional memory to wherever the
  // offsets point: no library move is one, and a bad handle must not become one.
  if (record.SourceHandle == 0 && record.DestHandle == 0) return false;
  if (!DriverReady()) return false;
  return platform::XmsMove(Offscreen.XmsEntry, record).Ax == XmsSuccess;
}
