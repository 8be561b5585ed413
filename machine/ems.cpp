// The expanded-memory driver (int 67h, LIM 4.0 statuses).
//
//   41h  page frame segment -> BX         45h  free a handle's pages
//   42h  free pages -> BX, total -> DX    46h  version -> AL (40h)
//   43h  allocate BX pages -> DX handle   47h/48h save/restore the frame map
//   44h  map logical BX of handle DX      5800h mappable pages -> ES:DI
//        into physical page AL            5801h mappable page count -> CX
//
// The frame is 64 KB at D000h holding four physical pages of 16 KB. Each
// handle's pages are one host allocation, so physical pages that show
// consecutive logical pages of one handle are one contiguous host run.
// Handles are the numbers 1..254, the lowest free one first; handle 0 is the
// system handle, which owns no pages and is never handed out.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "machine/devices.h"
#include "machine/machine.h"
#include "machine/memory_map.h"
#include "machine/page_memory.h"
#include "platform/ems_driver.h"

namespace machine {

namespace {

using platform::EmsPageBytes;
using platform::EmsStatus;

constexpr uint16_t FrameSegment = 0xD000;
constexpr uint8_t PhysicalPages = 4;
constexpr uint16_t HandleSlots = 255;  // handle 0 included
constexpr uint16_t UnmapPage = 0xFFFF;
constexpr uint8_t Version = 0x40;
// Saved frame maps the driver keeps at once (one per handle at most).
constexpr size_t SaveSlots = 16;

// The driver header: the device name at offset 0Ah is how programs find the
// driver; the vector of int 67h points just past it.
constexpr char DeviceName[] = "EMMXXXX0";
constexpr uint16_t DeviceNameOffset = 0x0A;
constexpr uint16_t EntryOffset = 0x12;

struct Mapping {
  uint16_t Handle = 0;
  uint16_t Logical = UnmapPage;  // nothing shown
};
using FrameMap = std::array<Mapping, PhysicalPages>;

struct Handle {
  bool Used = false;
  uint16_t Pages = 0;
  PageAlignedBytes Bytes;
  std::optional<FrameMap> Saved;
};

struct Ems {
  bool Present = false;
  uint16_t TotalPages = 0;
  uint16_t FreePages = 0;
  std::array<Handle, HandleSlots> Handles{};
  FrameMap Frame{};
};

Ems ems;

bool ValidHandle(uint16_t handle) { return handle < HandleSlots && ems.Handles[handle].Used; }

size_t SavedMaps() {
  size_t count = 0;
  for (const Handle& handle : ems.Handles) count += handle.Saved ? 1 : 0;
  return count;
}

// The host byte behind a frame offset, or nullptr where no page is mapped.
uint8_t* FrameByte(uint32_t offset) {
  if (!ems.Present || offset >= uint32_t{PhysicalPages} * EmsPageBytes) return nullptr;
  const Mapping& mapping = ems.Frame[offset / EmsPageBytes];
  if (mapping.Logical == UnmapPage) return nullptr;
  const size_t at = size_t{mapping.Logical} * EmsPageBytes + offset % EmsPageBytes;
  return &ems.Handles[mapping.Handle].Bytes[at];
}

// Without a driver, int 67h reaches no code that sets a status: report a
// malfunction rather than pretend success.
EmsStatus NoDriver(Request request) {
  CountRequest(request);
  return EmsStatus::SoftwareMalfunction;
}

EmsStatus Allocate(uint16_t pages, uint16_t& handle) {
  if (pages == 0) return EmsStatus::ZeroPages;
  if (pages > ems.TotalPages) return EmsStatus::MoreThanTotalPages;
  if (pages > ems.FreePages) return EmsStatus::MoreThanFreePages;
  for (uint16_t number = 1; number < HandleSlots; ++number) {
    Handle& slot = ems.Handles[number];
    if (slot.Used) continue;
    slot = {true, pages, PageAlignedBytes(size_t{pages} * EmsPageBytes), std::nullopt};
    ems.FreePages = static_cast<uint16_t>(ems.FreePages - pages);
    handle = number;
    return EmsStatus::Ok;
  }
  return EmsStatus::NoHandlesLeft;
}

void WriteDriverHeader() {
  const platform::FarAddress name{EmsHeaderSegment, DeviceNameOffset};
  WriteLinear(name.Linear(), std::span(reinterpret_cast<const uint8_t*>(DeviceName), 8));
  SetInterruptVector(0x67, {EmsHeaderSegment, EntryOffset});
}

}  // namespace

void ResetEms(uint32_t kilobytes) {
  ems = Ems{};
  if (kilobytes == 0) return;
  ems.Present = true;
  const uint32_t pages = kilobytes / (EmsPageBytes / 1024);
  ems.TotalPages = static_cast<uint16_t>(std::min<uint32_t>(pages, 0xFFFF));
  ems.FreePages = ems.TotalPages;
  ems.Handles[0].Used = true;
  WriteDriverHeader();
}

uint16_t EmsFrameSegmentValue() { return ems.Present ? FrameSegment : 0; }

std::span<uint8_t> EmsFrameView(uint32_t offset, uint32_t length) {
  if (!ems.Present || length == 0 || uint64_t{offset} + length > uint32_t{PhysicalPages} * EmsPageBytes) return {};
  const uint32_t first = offset / EmsPageBytes;
  const uint32_t last = (offset + length - 1) / EmsPageBytes;
  const Mapping& start = ems.Frame[first];
  if (start.Logical == UnmapPage) return {};
  for (uint32_t page = first + 1; page <= last; ++page) {
    const Mapping& mapping = ems.Frame[page];
    if (mapping.Handle != start.Handle || mapping.Logical != start.Logical + (page - first)) return {};
  }
  return {FrameByte(offset), length};
}

uint8_t EmsFrameRead(uint32_t offset) {
  const uint8_t* byte = FrameByte(offset);
  return byte ? *byte : 0xFF;
}

void EmsFrameWrite(uint32_t offset, uint8_t value) {
  if (uint8_t* byte = FrameByte(offset)) *byte = value;
}

}  // namespace machine

namespace platform {

using machine::ems;
using machine::Request;

EmsStatus EmsGetPageFrame(uint16_t& segment) {
  if (!ems.Present) return machine::NoDriver(Request::EmsPageFrame);
  machine::CountRequest(Request::EmsPageFrame);
  segment = machine::FrameSegment;
  return EmsStatus::Ok;
}

EmsStatus EmsGetPageCounts(uint16_t& freePages, uint16_t& totalPages) {
  if (!ems.Present) return machine::NoDriver(Request::EmsPageCounts);
  machine::CountRequest(Request::EmsPageCounts);
  freePages = ems.FreePages;
  totalPages = ems.TotalPages;
  return EmsStatus::Ok;
}

EmsStatus EmsAllocatePages(uint16_t pages, uint16_t& handle) {
  if (!ems.Present) return machine::NoDriver(Request::EmsAllocate);
  const EmsStatus status = machine::Allocate(pages, handle);
  machine::LogRequest(Request::EmsAllocate, pages, status == EmsStatus::Ok ? handle : 0);
  return status;
}

EmsStatus EmsMapHandlePage(uint8_t physicalPage, uint16_t logicalPage, uint16_t handle) {
  if (!ems.Present) return machine::NoDriver(Request::EmsMapPage);
  machine::LogRequest(Request::EmsMapPage, uint32_t{physicalPage} << 16 | logicalPage, handle);
  if (!machine::ValidHandle(handle)) return EmsStatus::InvalidHandle;
  if (physicalPage >= machine::PhysicalPages) return EmsStatus::PhysicalPageOutOfRange;
  machine::Mapping& mapping = ems.Frame[physicalPage];
  if (logicalPage == machine::UnmapPage) {
    mapping = {};
    return EmsStatus::Ok;
  }
  // A refused page leaves the physical page showing what it showed before.
  if (logicalPage >= ems.Handles[handle].Pages) return EmsStatus::LogicalPageOutOfRange;
  mapping = {handle, logicalPage};
  return EmsStatus::Ok;
}

EmsStatus EmsDeallocatePages(uint16_t handle) {
  if (!ems.Present) return machine::NoDriver(Request::EmsDeallocate);
  machine::LogRequest(Request::EmsDeallocate, handle);
  if (!machine::ValidHandle(handle)) return EmsStatus::InvalidHandle;
  // The system handle owns no pages and stays allocated.
  if (handle == 0) return EmsStatus::Ok;
  for (machine::Mapping& mapping : ems.Frame)
    if (mapping.Handle == handle) mapping = {};
  ems.FreePages = static_cast<uint16_t>(ems.FreePages + ems.Handles[handle].Pages);
  ems.Handles[handle] = {};
  return EmsStatus::Ok;
}

EmsStatus EmsGetVersion(uint8_t& version) {
  if (!ems.Present) return machine::NoDriver(Request::EmsVersion);
  machine::CountRequest(Request::EmsVersion);
  version = machine::Version;
  return EmsStatus::Ok;
}

EmsStatus EmsSavePageMap(uint16_t handle) {
  if (!ems.Present) return machine::NoDriver(Request::EmsSavePageMap);
  machine::LogRequest(Request::EmsSavePageMap, handle);
  if (!machine::ValidHandle(handle)) return EmsStatus::InvalidHandle;
  machine::Handle& slot = ems.Handles[handle];
  if (slot.Saved) return EmsStatus::MapAlreadySaved;
  if (machine::SavedMaps() >= machine::SaveSlots) return EmsStatus::SaveAreaFull;
  slot.Saved = ems.Frame;
  return EmsStatus::Ok;
}

EmsStatus EmsRestorePageMap(uint16_t handle) {
  if (!ems.Present) return machine::NoDriver(Request::EmsRestorePageMap);
  machine::LogRequest(Request::EmsRestorePageMap, handle);
  if (!machine::ValidHandle(handle)) return EmsStatus::InvalidHandle;
  machine::Handle& slot = ems.Handles[handle];
  if (!slot.Saved) return EmsStatus::NoSavedMap;
  ems.Frame = *slot.Saved;
  // A handle freed since the save must not come back into view.
  for (machine::Mapping& mapping : ems.Frame)
    if (!machine::ValidHandle(mapping.Handle)) mapping = {};
  slot.Saved.reset();
  return EmsStatus::Ok;
}

EmsStatus EmsGetMappablePages(FarAddress array, uint16_t& entries) {
  if (!ems.Present) return machine::NoDriver(Request::EmsMappablePages);
  machine::LogRequest(Request::EmsMappablePages, array.Packed());
  std::array<uint8_t, machine::PhysicalPages * 4> words{};
  for (uint8_t page = 0; page < machine::PhysicalPages; ++page) {
    const auto segment = static_cast<uint16_t>(machine::FrameSegment + page * (EmsPageBytes >> 4));
    words[page * 4 + 0] = static_cast<uint8_t>(segment);
    words[page * 4 + 1] = static_cast<uint8_t>(segment >> 8);
    words[page * 4 + 2] = page;
    words[page * 4 + 3] = 0;
  }
  WriteReal(array, words);
  entries = machine::PhysicalPages;
  return EmsStatus::Ok;
}

EmsStatus EmsGetMappablePageCount(uint16_t& entries) {
  if (!ems.Present) return machine::NoDriver(Request::EmsMappablePageCount);
  machine::CountRequest(Request::EmsMappablePageCount);
  entries = machine::PhysicalPages;
  return EmsStatus::Ok;
}

}  // namespace platform
