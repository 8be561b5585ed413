// The extended-memory driver.
//
//   int 2Fh AX = 4300h  AL = 80h when installed
//   int 2Fh AX = 4310h  ES:BX = the driver's far entry
//   entry AH = 08h      AX = largest free block KB, DX = total free KB
//   entry AH = 0Ah      free block DX
//   entry AH = 0Bh      move by the 16-byte record at DS:SI
//   entry AH = 89h      allocate EDX KB -> DX handle
//
// Handles are 0A10h, 0A20h, ... (slot n is 0A10h + 10h * n), the lowest free
// slot first. Sixteen blocks apart, handles share their low byte (0A10h and
// 0B10h), which the library's tables indexed by that byte must live with.
// Every block is its own host allocation; there is no fragmentation, so the
// largest free block is all the free memory.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "machine/devices.h"
#include "machine/machine.h"
#include "machine/memory_map.h"
#include "machine/page_memory.h"
#include "platform/xms_driver.h"

namespace machine {

namespace {

using platform::FarAddress;
using platform::XmsError;
using platform::XmsResult;

constexpr uint16_t FirstHandle = 0x0A10;
constexpr uint16_t HandleStep = 0x10;
constexpr size_t HandleSlots = 64;
constexpr uint8_t Installed = 0x80;
constexpr FarAddress EntryPoint{XmsEntrySegment, 0};
constexpr uint8_t FarReturn = 0xCB;

struct Block {
  bool Used = false;
  PageAlignedBytes Bytes;
};

// The host view of the 64 KB of real-mode memory around a move's real-mode
// end, kept from one move to the next. Only a request can change what the
// real-mode addresses show, and a move changes nothing of it, so the view is
// still the one a lookup would give while the machine has had no request
// since the last move but this one.
struct HeldSegment {
  uint64_t Generation = UINT64_MAX;  // after the move that took it; never real
  uint32_t Base = 0;
  uint8_t* Bytes = nullptr;  // nullptr: no single view of those 64 KB
};

constexpr uint32_t SegmentBytes = 0x10000;

struct Xms {
  bool Present = false;
  uint32_t FreeKB = 0;
  std::array<Block, HandleSlots> Blocks{};
  HeldSegment HeldSource;
  HeldSegment HeldTarget;
};

Xms xms;

uint16_t HandleOfSlot(size_t slot) { return static_cast<uint16_t>(FirstHandle + slot * HandleStep); }

// The block a handle names, or nullptr.
Block* BlockOf(uint16_t handle) {
  if (handle < FirstHandle || (handle - FirstHandle) % HandleStep != 0) return nullptr;
  const size_t slot = (handle - FirstHandle) / HandleStep;
  if (slot >= HandleSlots || !xms.Blocks[slot].Used) return nullptr;
  return &xms.Blocks[slot];
}

// A far call that reaches no driver returns with AX still 0 and BL 80h.
bool ReachesDriver(FarAddress entry) {
  return xms.Present && entry.Segment == EntryPoint.Segment && entry.Offset == EntryPoint.Offset;
}

XmsResult Failure(XmsError error) { return {0, error, 0}; }
XmsResult Success(uint16_t ax = 1, uint16_t dx = 0) { return {ax, XmsError::None, dx}; }

// AX from the error alone, AX and BL stored as one word (DX is 0): built
// field by field, the result went through the stack in pieces and its
// reload as a whole stalled every move.
XmsResult Outcome(XmsError error) {
  static_assert(std::is_trivially_copyable_v<XmsResult>);
  static_assert(offsetof(XmsResult, Ax) == 0 && offsetof(XmsResult, Error) == 2);
  const uint32_t axAndBl = (error == XmsError::None ? 1u : 0u) | uint32_t{static_cast<uint8_t>(error)} << 16;
  XmsResult result;
  std::memcpy(static_cast<void*>(&result), &axAndBl, sizeof axAndBl);
  return result;
}

uint16_t ClampKB(uint32_t kilobytes) { return static_cast<uint16_t>(std::min<uint32_t>(kilobytes, 0xFFFF)); }

// One end of a move: a block, or (handle 0) real-mode memory by linear address.
struct MoveEnd {
  Block* ExtendedBlock = nullptr;
  uint32_t Offset = 0;  // in the block, or linear
};

// Checks one end of a move before anything is moved.
XmsError ResolveEnd(uint16_t handle, uint32_t offset, uint32_t length, XmsError badHandle,
                    XmsError badOffset, MoveEnd& end) {
  if (handle == 0) {
    end = {nullptr, FarAddress::FromPacked(offset).Linear()};
    return uint64_t{end.Offset} + length > RealAddressLimit ? XmsError::InvalidLength : XmsError::None;
  }
  Block* block = BlockOf(handle);
  if (!block) return badHandle;
  if (offset > block->Bytes.size()) return badOffset;
  if (uint64_t{offset} + length > block->Bytes.size()) return XmsError::InvalidLength;
  end = {block, offset};
  return XmsError::None;
}

// Host bytes of a real-mode end when it is one run of memory that takes the
// move as it stands, else nullptr: split runs, gaps, the EMS frame's
// scattered pages and the ROM as a target go through the memory map.
uint8_t* RealBytes(uint32_t linear, uint32_t length, bool target) {
  const std::span<uint8_t> view = LinearView(linear, length);
  if (view.empty()) return nullptr;
  if (target) {
    // Writes to the ROM are ignored; its view must not take them.
    const std::span<const uint8_t> rom = VideoRom();
    const std::less<const uint8_t*> before;
    if (before(view.data(), rom.data() + rom.size()) && before(rom.data(), view.data() + view.size())) return nullptr;
  }
  return view.data();
}

// RealBytes through the held view of the end's 64 KB, taken again when a
// request other than the current move came between or the end moved on.
uint8_t* HeldRealBytes(HeldSegment& held, uint32_t linear, uint32_t length, bool target) {
  const uint32_t base = linear & ~(SegmentBytes - 1);
  // Unsigned: a move past the held 64 KB cannot wrap into them.
  if (uint64_t{linear - base} + length > SegmentBytes) return RealBytes(linear, length, target);
  const uint64_t generation = MapGeneration();
  if (held.Generation + 1 != generation || held.Base != base) {
    held.Base = base;
    held.Bytes = RealBytes(base, SegmentBytes, target);
  }
  held.Generation = generation;
  return held.Bytes ? held.Bytes + (linear - base) : RealBytes(linear, length, target);
}

uint8_t* HostBytes(const MoveEnd& end, uint32_t length, bool target) {
  if (end.ExtendedBlock) return end.ExtendedBlock->Bytes.data() + end.Offset;
  return HeldRealBytes(target ? xms.HeldTarget : xms.HeldSource, end.Offset, length, target);
}

// Overlapping ranges move as if through a buffer, whichever ends they are.
// Nearly every move has host bytes at both ends: one memmove, whatever they are.
void MoveBytes(const MoveEnd& from, const MoveEnd& to, uint32_t length) {
  if (length == 0) return;
  const uint8_t* source = HostBytes(from, length, false);
  uint8_t* target = HostBytes(to, length, true);
  if (source && target) {
    std::memmove(target, source, length);
  } else if (from.ExtendedBlock) {
    WriteLinear(to.Offset, std::span(from.ExtendedBlock->Bytes).subspan(from.Offset, length));
  } else if (to.ExtendedBlock) {
    ReadLinear(from.Offset, std::span(to.ExtendedBlock->Bytes).subspan(to.Offset, length));
  } else {
    std::vector<uint8_t> staging(length);
    ReadLinear(from.Offset, staging);
    WriteLinear(to.Offset, staging);
  }
}

XmsError Move(const platform::XmsMoveRecord& record) {
  MoveEnd from, to;
  XmsError error = ResolveEnd(record.SourceHandle, record.SourceOffset, record.Length,
                              XmsError::InvalidSourceHandle, XmsError::InvalidSourceOffset, from);
  if (error == XmsError::None)
    error = ResolveEnd(record.DestHandle, record.DestOffset, record.Length, XmsError::InvalidDestHandle,
                       XmsError::InvalidDestOffset, to);
  if (error == XmsError::None) MoveBytes(from, to, record.Length);
  return error;
}

XmsResult Allocate(uint32_t kilobytes) {
  if (kilobytes > xms.FreeKB) return Failure(XmsError::OutOfMemory);
  for (size_t slot = 0; slot < HandleSlots; ++slot) {
    Block& block = xms.Blocks[slot];
    if (block.Used) continue;
    block = {true, PageAlignedBytes(size_t{kilobytes} * 1024)};
    xms.FreeKB -= kilobytes;
    return Success(1, HandleOfSlot(slot));
  }
  return Failure(XmsError::OutOfHandles);
}

XmsResult Free(uint16_t handle) {
  Block* block = BlockOf(handle);
  if (!block) return Failure(XmsError::InvalidHandle);
  xms.FreeKB += static_cast<uint32_t>(block->Bytes.size() / 1024);
  *block = {};
  return Success();
}

XmsResult QueryFree() {
  // With nothing left the driver fails the query, as real drivers do.
  if (xms.FreeKB == 0) return Failure(XmsError::OutOfMemory);
  return Success(ClampKB(xms.FreeKB), ClampKB(xms.FreeKB));
}

}  // namespace

void ResetXms(uint32_t kilobytes) {
  xms = Xms{};
  if (kilobytes == 0) return;
  xms.Present = true;
  xms.FreeKB = kilobytes;
  const uint8_t stub[] = {FarReturn};
  WriteLinear(EntryPoint.Linear(), stub);
}

}  // namespace machine

namespace platform {

using machine::Request;

uint8_t XmsInstallationCheck() {
  machine::CountRequest(Request::XmsInstallCheck);
  return machine::xms.Present ? machine::Installed : 0;
}

FarAddress XmsGetEntry() {
  machine::CountRequest(Request::XmsGetEntry);
  // Without a driver int 2Fh leaves ES:BX as it found it; 0:0 here.
  return machine::xms.Present ? machine::EntryPoint : FarAddress{};
}

XmsResult XmsQueryFree(FarAddress entry) {
  machine::LogRequest(Request::XmsQueryFree);
  if (!machine::ReachesDriver(entry)) return machine::Failure(XmsError::NotImplemented);
  return machine::QueryFree();
}

XmsResult XmsFreeBlock(FarAddress entry, uint16_t handle) {
  machine::LogRequest(Request::XmsFreeBlock, handle);
  if (!machine::ReachesDriver(entry)) return machine::Failure(XmsError::NotImplemented);
  return machine::Free(handle);
}

XmsResult XmsMove(FarAddress entry, const XmsMoveRecord& record) {
  machine::LogRequest(Request::XmsMove, record.Length, uint32_t{record.SourceHandle} << 16 | record.DestHandle);
  return machine::Outcome(machine::ReachesDriver(entry) ? machine::Move(record) : XmsError::NotImplemented);
}

XmsResult XmsAllocateAny(FarAddress entry, uint32_t kilobytes) {
  machine::LogRequest(Request::XmsAllocate, kilobytes);
  if (!machine::ReachesDriver(entry)) return machine::Failure(XmsError::NotImplemented);
  return machine::Allocate(kilobytes);
}

}  // namespace platform
