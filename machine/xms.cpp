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

// One end of a move resolved to host bytes: offsets (block offsets, or for
// handle 0 linear addresses) from Start to Start + Size are Bytes onwards.
struct ResolvedEnd {
  uint8_t* Bytes = nullptr;
  uint32_t Start = 0;
  uint64_t Size = 0;
};

// The ends of the last move, reused by the next one when it names the same
// handles and no other request came between: only a request can free a
// block or change what real-mode addresses show, and a move does neither.
struct LastMove {
  uint64_t Generation = UINT64_MAX;  // after the move that resolved them; never real
  uint32_t Handles = 0;              // source handle high, destination low
  ResolvedEnd Source;
  ResolvedEnd Dest;
};

constexpr uint32_t SegmentBytes = 0x10000;

struct Xms {
  bool Present = false;
  uint32_t FreeKB = 0;
  std::array<Block, HandleSlots> Blocks{};
  LastMove Last;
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

// The host bytes of a move's end, and in `reusable` what a next move with
// the same handles may take them from: the whole block, or the 64 KB of
// real-mode memory around the address when they are one view that takes
// this move (else it is left empty). nullptr: the end has no single view.
uint8_t* EndBytes(const MoveEnd& end, uint32_t length, bool target, ResolvedEnd& reusable) {
  reusable = {};
  if (end.ExtendedBlock) {
    reusable = {end.ExtendedBlock->Bytes.data(), 0, end.ExtendedBlock->Bytes.size()};
    return reusable.Bytes + end.Offset;
  }
  const uint32_t base = end.Offset & ~(SegmentBytes - 1);
  // Unsigned: a move past these 64 KB cannot wrap into them.
  if (uint64_t{end.Offset - base} + length <= SegmentBytes) {
    if (uint8_t* segment = RealBytes(base, SegmentBytes, target)) {
      reusable = {segment, base, SegmentBytes};
      return segment + (end.Offset - base);
    }
  }
  return RealBytes(end.Offset, length, target);
}

uint32_t HandlePair(const platform::XmsMoveRecord& record) {
  return uint32_t{record.SourceHandle} << 16 | record.DestHandle;
}

// Overlapping ranges move as if through a buffer, whichever ends they are.
// Nearly every move has host bytes at both ends: one memmove, whatever they
// are. The ends are kept for the next move when both are host bytes.
void MoveBytes(const MoveEnd& from, const MoveEnd& to, const platform::XmsMoveRecord& record) {
  const uint32_t length = record.Length;
  if (length == 0) return;
  LastMove& last = xms.Last;
  const uint8_t* source = EndBytes(from, length, false, last.Source);
  uint8_t* target = EndBytes(to, length, true, last.Dest);
  if (last.Source.Bytes && last.Dest.Bytes) {
    last.Generation = MapGeneration();
    last.Handles = HandlePair(record);
  }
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
  if (error == XmsError::None) MoveBytes(from, to, record);
  return error;
}

// The host bytes of [address, address + length) in a kept end, or nullptr.
uint8_t* KeptBytes(const ResolvedEnd& end, uint32_t address, uint32_t length) {
  // Unsigned: an address below Start wraps far past Size.
  const uint32_t position = address - end.Start;
  return uint64_t{position} + length <= end.Size ? end.Bytes + position : nullptr;
}

uint32_t EndAddress(uint16_t handle, uint32_t offset) {
  return handle == 0 ? FarAddress::FromPacked(offset).Linear() : offset;
}

// The move through the last move's ends, checked as Move checks it; false
// when they do not take it, and it must be resolved afresh. Image rows come
// as hundreds of moves between the same two ends.
bool MoveThroughLast(const platform::XmsMoveRecord& record) {
  LastMove& last = xms.Last;
  if (last.Generation + 1 != MapGeneration() || last.Handles != HandlePair(record)) return false;
  const uint8_t* source = KeptBytes(last.Source, EndAddress(record.SourceHandle, record.SourceOffset), record.Length);
  uint8_t* target = KeptBytes(last.Dest, EndAddress(record.DestHandle, record.DestOffset), record.Length);
  if (!source || !target) return false;
  std::memmove(target, source, record.Length);
  last.Generation = MapGeneration();
  return true;
}

// Out of line, so that the move through the kept ends saves no registers.
[[gnu::noinline]] XmsResult MoveAfresh(FarAddress entry, const platform::XmsMoveRecord& record) {
  return Outcome(ReachesDriver(entry) ? Move(record) : XmsError::NotImplemented);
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
  machine::LogRequest(Request::XmsMove, record.Length, machine::HandlePair(record));
  // Kept ends exist only after a move that reached the driver.
  if (entry.Packed() == machine::EntryPoint.Packed() && machine::MoveThroughLast(record))
    return machine::Outcome(XmsError::None);
  return machine::MoveAfresh(entry, record);
}

XmsResult XmsAllocateAny(FarAddress entry, uint32_t kilobytes) {
  machine::LogRequest(Request::XmsAllocate, kilobytes);
  if (!machine::ReachesDriver(entry)) return machine::Failure(XmsError::NotImplemented);
  return machine::Allocate(kilobytes);
}

}  // namespace platform
