// The real-mode address map.
//
//   00000h-9FFFFh  conventional memory: interrupt vectors (0000h), driver
//                  headers (1000h..), DOS allocations (2000h..9FFFFh)
//   A0000h-AFFFFh  the adapter's bank window: reads reach the bank of the
//                  window that reads, writes that of the window that writes
//   B8000h-        the text buffer
//   C0000h-        the video ROM (read-only: writes are ignored)
//   frame segment  the EMS page frame, 64 KB, when an EMS driver is present
//   elsewhere      nothing: reads give FFh, writes are lost
//
// Addresses are linear: segment * 16 + offset, up to FFFF:FFFF. A copy does
// not wrap at the end of a segment; it runs on into the next bytes, as a
// driver's block move does.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "machine/devices.h"
#include "machine/machine.h"
#include "machine/memory_map.h"
#include "platform/realmode.h"

namespace machine {

namespace {

constexpr uint32_t ConventionalBytes = 0xA0000;
constexpr uint32_t WindowStart = 0xA0000;
constexpr uint32_t TextStart = 0xB8000;
constexpr uint32_t RomStart = 0xC0000;
constexpr uint32_t FrameBytes = 0x10000;

// Every vector starts out pointing at an IRET, so that no vector names a
// driver that is not there.
constexpr uint16_t IretSegment = 0x00F0;
constexpr uint8_t Iret = 0xCF;

// DOS allocations come from here up to the end of conventional memory.
constexpr uint16_t ArenaFirst = 0x0200;
constexpr uint16_t ArenaEnd = 0xA000;

struct MemoryMap {
  std::array<uint8_t, ConventionalBytes> Conventional{};
  std::map<uint16_t, uint16_t> Allocations;  // segment -> paragraphs
};

MemoryMap memory;

enum class Area { Unmapped, Host, EmsFrame };

// Area::Host: reads come from `Host`, writes go to `Written` (the same
// bytes, except in the window of an adapter whose windows are split and show
// different banks); writes to a region with nothing written are lost.
struct Region {
  Area Kind = Area::Unmapped;
  uint32_t Start = 0;
  uint32_t Size = 0;
  std::span<uint8_t> Host;
  std::span<uint8_t> Written;
};

Region HostRegion(uint32_t start, std::span<uint8_t> bytes) {
  return {Area::Host, start, static_cast<uint32_t>(bytes.size()), bytes, bytes};
}

Region ConventionalRegion() { return HostRegion(0, memory.Conventional); }

Region WindowRegion() {
  Region window = HostRegion(WindowStart, WindowView());
  window.Written = WriteWindowView();
  return window;
}

Region RomRegion() {
  const std::span<const uint8_t> rom = VideoRom();
  // The ROM is shown through the same mutable view type as RAM; writing
  // through a view of it is the caller's fault, WriteLinear never does.
  const std::span<uint8_t> bytes{const_cast<uint8_t*>(rom.data()), rom.size()};
  return {Area::Host, RomStart, static_cast<uint32_t>(rom.size()), bytes, {}};
}

std::array<Region, 5> MappedRegions() {
  const uint16_t frame = EmsFrameSegmentValue();
  const std::span<uint8_t> text = TextBuffer();
  return {{
      ConventionalRegion(),
      WindowRegion(),
      HostRegion(TextStart, text),
      RomRegion(),
      {frame ? Area::EmsFrame : Area::Unmapped, uint32_t{frame} << 4, frame ? FrameBytes : 0, {}, {}},
  }};
}

bool Holds(const Region& region, uint32_t linear) {
  // Unsigned: addresses below the region wrap high.
  return linear - region.Start < region.Size;
}

// The region holding `linear`; an unmapped gap reaches up to the next region.
Region RegionAt(uint32_t linear) {
  // Nearly every lookup is for the bank window, where drawing goes, the ROM
  // fonts text is drawn from, or conventional memory: found without
  // building the whole map. Each overlaps no other region and comes before
  // the EMS frame in the map's order.
  if (linear < ConventionalBytes) return ConventionalRegion();
  if (const Region window = WindowRegion(); Holds(window, linear)) return window;
  if (const Region rom = RomRegion(); Holds(rom, linear)) return rom;
  uint32_t gapEnd = UINT32_MAX;
  for (const Region& region : MappedRegions()) {
    if (region.Kind == Area::Unmapped || region.Size == 0) continue;
    if (Holds(region, linear)) return region;
    if (region.Start > linear) gapEnd = std::min(gapEnd, region.Start);
  }
  return {Area::Unmapped, linear, gapEnd - linear, {}, {}};
}

// Calls `step(region, offsetInRegion, position, count)` for each run of the
// range that lies in one region.
template <typename Step>
void ForEachRun(uint32_t linear, size_t length, Step step) {
  size_t position = 0;
  while (position < length) {
    const uint32_t at = linear + static_cast<uint32_t>(position);
    const Region region = RegionAt(at);
    const uint32_t offset = at - region.Start;
    const size_t count = std::min<size_t>(length - position, region.Size - offset);
    step(region, offset, position, count);
    position += count;
  }
}

// First fit over the arena; 0 when no gap is large enough.
uint16_t AllocateParagraphs(uint16_t paragraphs) {
  uint32_t candidate = ArenaFirst;
  for (const auto& [segment, size] : memory.Allocations) {
    if (segment - candidate >= paragraphs) break;
    candidate = uint32_t{segment} + size;
  }
  if (candidate + paragraphs > ArenaEnd) return 0;
  const auto segment = static_cast<uint16_t>(candidate);
  memory.Allocations[segment] = paragraphs;
  std::memset(&memory.Conventional[uint32_t{segment} << 4], 0, uint32_t{paragraphs} << 4);
  return segment;
}

}  // namespace

void ResetMemoryMap(const Profile&) {
  memory.Conventional.fill(0);
  memory.Allocations.clear();
  memory.Conventional[uint32_t{IretSegment} << 4] = Iret;
  for (int interrupt = 0; interrupt < 256; ++interrupt)
    SetInterruptVector(static_cast<uint8_t>(interrupt), {IretSegment, 0});
}

std::span<uint8_t> LinearView(uint32_t linear, uint32_t length) {
  if (length == 0) return {};
  const Region region = RegionAt(linear);
  const uint32_t offset = linear - region.Start;
  if (region.Kind == Area::Unmapped || length > region.Size - offset) return {};
  if (region.Kind == Area::EmsFrame) return EmsFrameView(offset, length);
  // One view serves reads and writes alike: none while the two reach
  // different bytes (split windows apart); the ROM's view is for reading.
  const bool oneForBoth = region.Written.empty() || region.Written.data() == region.Host.data();
  return oneForBoth ? region.Host.subspan(offset, length) : std::span<uint8_t>{};
}

void ReadLinear(uint32_t linear, std::span<uint8_t> into) {
  ForEachRun(linear, into.size(), [&](const Region& region, uint32_t offset, size_t position, size_t count) {
    uint8_t* to = into.data() + position;
    switch (region.Kind) {
      case Area::Host:
        std::memmove(to, region.Host.data() + offset, count);
        break;
      case Area::EmsFrame:
        for (size_t i = 0; i < count; ++i) to[i] = EmsFrameRead(offset + static_cast<uint32_t>(i));
        break;
      case Area::Unmapped:
        std::memset(to, 0xFF, count);
        break;
    }
  });
}

void WriteLinear(uint32_t linear, std::span<const uint8_t> from) {
  ForEachRun(linear, from.size(), [&](const Region& region, uint32_t offset, size_t position, size_t count) {
    const uint8_t* source = from.data() + position;
    if (region.Kind == Area::Host && !region.Written.empty()) {
      std::memmove(region.Written.data() + offset, source, count);
    } else if (region.Kind == Area::EmsFrame) {
      for (size_t i = 0; i < count; ++i) EmsFrameWrite(offset + static_cast<uint32_t>(i), source[i]);
    }
  });
}

void SetInterruptVector(uint8_t interrupt, platform::FarAddress vector) {
  uint8_t* entry = &memory.Conventional[uint32_t{interrupt} * 4];
  entry[0] = static_cast<uint8_t>(vector.Offset);
  entry[1] = static_cast<uint8_t>(vector.Offset >> 8);
  entry[2] = static_cast<uint8_t>(vector.Segment);
  entry[3] = static_cast<uint8_t>(vector.Segment >> 8);
}

}  // namespace machine

namespace platform {

namespace seam {
uint64_t viewGeneration = 0;
uint8_t* windowBank = nullptr;
}

std::span<uint8_t> RealView(FarAddress address, uint32_t length) {
  // A view never wraps at the end of its segment.
  if (uint64_t{address.Offset} + length > 0x10000) return {};
  // The bank window, where drawing goes, without a region lookup: the
  // selected bank's base plus the offset.
  if (address.Segment == machine::WindowStart >> 4) return machine::WindowBankView(address.Offset, length);
  // The EMS frame, where images are moved through, as directly.
  const uint16_t frame = machine::EmsFrameSegmentValue();
  if (frame != 0 && address.Segment == frame) return machine::EmsFrameView(address.Offset, length);
  return machine::LinearView(address.Linear(), length);
}

void ReadReal(FarAddress address, std::span<uint8_t> into) { machine::ReadLinear(address.Linear(), into); }

void WriteReal(FarAddress address, std::span<const uint8_t> from) { machine::WriteLinear(address.Linear(), from); }

FarAddress DosGetInterruptVector(uint8_t interrupt) {
  machine::LogRequest(machine::Request::DosGetVector, interrupt);
  const uint8_t* entry = &machine::memory.Conventional[uint32_t{interrupt} * 4];
  return {static_cast<uint16_t>(entry[2] | entry[3] << 8), static_cast<uint16_t>(entry[0] | entry[1] << 8)};
}

ConventionalBuffer::ConventionalBuffer(uint32_t bytes) {
  const uint64_t paragraphs = (uint64_t{bytes} + 15) / 16;
  const bool possible = bytes != 0 && paragraphs <= 0xFFFF;
  const uint16_t segment = possible ? machine::AllocateParagraphs(static_cast<uint16_t>(paragraphs)) : 0;
  machine::LogRequest(machine::Request::DosAllocate, bytes, segment);
  if (segment == 0) return;
  segment_ = segment;
  size_ = bytes;
}

ConventionalBuffer::~ConventionalBuffer() {
  if (size_ == 0) return;
  machine::LogRequest(machine::Request::DosFree, segment_);
  machine::memory.Allocations.erase(segment_);
}

std::span<uint8_t> ConventionalBuffer::Bytes() const {
  if (size_ == 0) return {};
  return std::span<uint8_t>(machine::memory.Conventional).subspan(uint32_t{segment_} << 4, size_);
}

}  // namespace platform
