// The expanded-memory interface: thin requests with a fatal end on failure.
#include "offscreen/ems.h"

#include <algorithm>

#include "offscreen/offscreen_state.h"
#include "offscreen/program_end.h"
#include "platform/ems_driver.h"
#include "platform/realmode.h"
#include "video/pixel_engine.h"
#include "video/screen_state.h"

namespace {

using platform::EmsStatus;

constexpr uint8_t EmsInterrupt = 0x67;
constexpr uint16_t DeviceNameOffset = 0x0A;
constexpr char DeviceName[] = "EMMXXXX0";
constexpr size_t DeviceNameBytes = 8;
constexpr uint32_t MappableEntryBytes = 4;

// Exit status of every failed expanded-memory request.
constexpr int EmsErrorStatus = 1;

[[noreturn]] void EndWithEmsMessage(const char* message) { EndWithMessage(message, false, EmsErrorStatus); }

void Check(EmsStatus status) {
  if (status != EmsStatus::Ok) EndWithEmsMessage("EMM:Critical Error");
}

// Any change of the frame's mapping: the transfer engines and an EMS drawing
// target must map their pages again before they trust the frame.
void ForgetFrameMapping() {
  Offscreen.EmsTransferPage = NoTransferPage;
  ForgetEmsBank();
}

// Page count rule of the allocation, held to 16 bits: a count that does
// not fit asks for more pages than any system has instead of wrapping to a
// small allocation.
uint16_t PagesFor(int32_t bytes) {
  const uint32_t pages = static_cast<uint32_t>(bytes) / platform::EmsPageBytes + 1;
  return static_cast<uint16_t>(std::min<uint32_t>(pages, 0xFFFF));
}

}  // namespace

int16_t EmsPresent() {
  const platform::FarAddress vector = platform::DosGetInterruptVector(EmsInterrupt);
  uint8_t name[DeviceNameBytes];
  platform::ReadReal({vector.Segment, DeviceNameOffset}, name);
  return std::equal(name, name + DeviceNameBytes, DeviceName) ? -1 : 0;
}

uint16_t EmsAlloc(int32_t bytes) {
  uint16_t handle = 0;
  const EmsStatus status = platform::EmsAllocatePages(PagesFor(bytes), handle);
  if (status == EmsStatus::MoreThanTotalPages) EndWithEmsMessage("Error:Out of expanded memory");
  Check(status);
  return handle;
}

void EmsFree(uint16_t handle) {
  Check(platform::EmsDeallocatePages(handle));
  // The driver unmapped the handle's pages from the frame.
  ForgetFrameMapping();
}

float EmsVersion() {
  uint8_t version = 0;
  Check(platform::EmsGetVersion(version));
  return EmsVersionNumber(version);
}

float EmsVersionNumber(uint8_t bcd) {
  const int high = bcd >> 4;
  const int low = bcd & 0x0F;
  // A hexadecimal letter ends the number where it stands.
  if (high > 9) return 0.0f;
  if (low > 9) return static_cast<float>(high);
  return static_cast<float>(high) + static_cast<float>(low) / 10.0f;
}

int16_t EmsMappablePageCount() {
  uint16_t entries = 0;
  Check(platform::EmsGetMappablePageCount(entries));
  return static_cast<int16_t>(entries);
}

void EmsMappablePages(std::span<uint8_t> array) {
  // The driver writes every entry it has: ask how many first and let it
  // write into memory of that size, then hand over what fits.
  uint16_t entries = 0;
  Check(platform::EmsGetMappablePageCount(entries));
  if (entries == 0) return;
  const platform::ConventionalBuffer list(uint32_t{entries} * MappableEntryBytes);
  if (list.Empty()) return;
  Check(platform::EmsGetMappablePages(list.Address(), entries));
  const size_t bytes = std::min(array.size() / MappableEntryBytes * MappableEntryBytes, list.Bytes().size());
  std::copy_n(list.Bytes().begin(), bytes, array.begin());
}

void EmsMapPage(uint16_t handle, int16_t physicalPage, int16_t logicalPage) {
  // AL takes the low byte of the physical page number.
  const auto physical = static_cast<uint8_t>(physicalPage & 0xFF);
  Check(platform::EmsMapHandlePage(physical, static_cast<uint16_t>(logicalPage), handle));
  ForgetFrameMapping();
}

uint16_t EmsPageFrame() {
  uint16_t segment = 0;
  Check(platform::EmsGetPageFrame(segment));
  return segment;
}

uint16_t EmsTotalPages() {
  uint16_t freePages = 0, totalPages = 0;
  Check(platform::EmsGetPageCounts(freePages, totalPages));
  return totalPages;
}

uint16_t EmsFreePages() {
  uint16_t freePages = 0, totalPages = 0;
  Check(platform::EmsGetPageCounts(freePages, totalPages));
  return freePages;
}
