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

constexpr uint32_t kConventionalBytes = 0xA0000;
constexpr uint32_t kWindowStart = 0xA0000;
constexpr uint32_t kTextStart = 0xB8000;
constexpr uint32_t kRomStart = 0xC0000;
constexpr uint32_t kFrameBytes = 0x10000;

// Every vector starts out pointing at an IRET, so that no vector names a
// driver that is not there.
constexpr uint16_t kIretSegment = 0x00F0;
constexpr uint8_t kIret = 0xCF;

// DOS allocations come from here up to the end of conventional memory.
constexpr uint16_t kArenaFirst = 0x0200;
constexpr uint16_t kArenaEnd = 0xA000;

struct MemoryMap {
  std::array<uint8_t, kConventionalBytes> conventional{};
  std::map<uint16_t, uint16_t> allocations;  // segment -> paragraphs
};

MemoryMap memory;

enum class Area { Unmapped, Host, EmsFrame };

// Area::Host: reads come from `host`, writes go to `written` (the same
// bytes, except in the window of an adapter whose windows are split and show
// different banks); writes to a region with nothing written are lost.
struct Region {
  Area area = Area::Unmapped;
  uint32_t start = 0;
  uint32_t size = 0;
  std::span<uint8_t> host;
  std::span<uint8_t> written;
};

Region HostRegion(uint32_t start, std::span<uint8_t> bytes) {
  return {Area::Host, start, static_cast<uint32_t>(bytes.size()), bytes, bytes};
}

Region ConventionalRegion() { return HostRegion(0, memory.conventional); }

Region WindowRegion() {
  Region window = HostRegion(kWindowStart, WindowView());
  window.written = WriteWindowView();
  return window;
}

Region RomRegion() {
  const std::span<const uint8_t> rom = VideoRom();
  // The ROM is shown through the same mutable view type as RAM; writing
  // through a view of it is the caller's fault, WriteLinear never does.
  const std::span<uint8_t> bytes{const_cast<uint8_t*>(rom.data()), rom.size()};
  return {Area::Host, kRomStart, static_cast<uint32_t>(rom.size()), bytes, {}};
}

std::array<Region, 5> MappedRegions() {
  const uint16_t frame = EmsFrameSegmentValue();
  const std::span<uint8_t> text = TextBuffer();
  return {{
      ConventionalRegion(),
      WindowRegion(),
      HostRegion(kTextStart, text),
      RomRegion(),
      {frame ? Area::EmsFrame : Area::Unmapped, uint32_t{frame} << 4, frame ? kFrameBytes : 0, {}, {}},
  }};
}

bool Holds(const Region& region, uint32_t linear) {
  // Unsigned: addresses below the region wrap high.
  return linear - region.start < region.size;
}

// The region holding `linear`; an unmapped gap reaches up to the next region.
Region RegionAt(uint32_t linear) {
  // Nearly every lookup is for the bank window, where drawing goes, the ROM
  // fonts text is drawn from, or conventional memory: found without
  // building the whole map. Each overlaps no other region and comes before
  // the EMS frame in the map's order.
  if (linear < kConventionalBytes) return ConventionalRegion();
  if (const Region window = WindowRegion(); Holds(window, linear)) return window;
  if (const Region rom = RomRegion(); Holds(rom, linear)) return rom;
  uint32_t gapEnd = UINT32_MAX;
  for (const Region& region : MappedRegions()) {
    if (region.area == Area::Unmapped || region.size == 0) continue;
    if (Holds(region, linear)) return region;
    if (region.start > linear) gapEnd = std::min(gapEnd, region.start);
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
    const uint32_t offset = at - region.start;
    const size_t count = std::min<size_t>(length - position, region.size - offset);
    step(region, offset, position, count);
    position += count;
  }
}

// First fit over the arena; 0 when no gap is large enough.
uint16_t AllocateParagraphs(uint16_t paragraphs) {
  uint32_t candidate = kArenaFirst;
  for (const auto& [segment, size] : memory.allocations) {
    if (segment - candidate >= paragraphs) break;
    candidate = uint32_t{segment} + size;
  }
  if (candidate + paragraphs > kArenaEnd) return 0;
  const auto segment = static_cast<uint16_t>(candidate);
  memory.allocations[segment] = paragraphs;
  std::memset(&memory.conventional[uint32_t{segment} << 4], 0, uint32_t{paragraphs} << 4);
  return segment;
}

}  // namespace

void ResetMemoryMap(const Profile&) {
  memory.conventional.fill(0);
  memory.allocations.clear();
  memory.conventional[uint32_t{kIretSegment} << 4] = kIret;
  for (int interrupt = 0; interrupt < 256; ++interrupt)
    SetInterruptVector(static_cast<uint8_t>(interrupt), {kIretSegment, 0});
}

std::span<uint8_t> LinearView(uint32_t linear, uint32_t length) {
  if (length == 0) return {};
  const Region region = RegionAt(linear);
  const uint32_t offset = linear - region.start;
  if (region.area == Area::Unmapped || length > region.size - offset) return {};
  if (region.area == Area::EmsFrame) return EmsFrameView(offset, length);
  // One view serves reads and writes alike: none while the two reach
  // different bytes (split windows apart); the ROM's view is for reading.
  const bool oneForBoth = region.written.empty() || region.written.data() == region.host.data();
  return oneForBoth ? region.host.subspan(offset, length) : std::span<uint8_t>{};
}

void ReadLinear(uint32_t linear, std::span<uint8_t> into) {
  ForEachRun(linear, into.size(), [&](const Region& region, uint32_t offset, size_t position, size_t count) {
    uint8_t* to = into.data() + position;
    switch (region.area) {
      case Area::Host:
        std::memmove(to, region.host.data() + offset, count);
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
    if (region.area == Area::Host && !region.written.empty()) {
      std::memmove(region.written.data() + offset, source, count);
    } else if (region.area == Area::EmsFrame) {
      for (size_t i = 0; i < count; ++i) EmsFrameWrite(offset + static_cast<uint32_t>(i), source[i]);
    }
  });
}

void SetInterruptVector(uint8_t interrupt, platform::FarAddress vector) {
  uint8_t* entry = &memory.conventional[uint32_t{interrupt} * 4];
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
  if (address.Segment == machine::kWindowStart >> 4) return machine::WindowBankView(address.Offset, length);
  // The EMS frame, where images are moved through, as directly.
  const uint16_t frame = machine::EmsFrameSegmentValue();
  if (frame != 0 && address.Segment == frame) return machine::EmsFrameView(address.Offset, length);
  return machine::LinearView(address.Linear(), length);
}

void ReadReal(FarAddress address, std::span<uint8_t> into) { machine::ReadLinear(address.Linear(), into); }

void WriteReal(FarAddress address, std::span<const uint8_t> from) { machine::WriteLinear(address.Linear(), from); }

FarAddress DosGetInterruptVector(uint8_t interrupt) {
  machine::LogRequest(machine::Request::DosGetVector, interrupt);
  const uint8_t* entry = &machine::memory.conventional[uint32_t{interrupt} * 4];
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
  machine::memory.allocations.erase(segment_);
}

std::span<uint8_t> ConventionalBuffer::Bytes() const {
  if (size_ == 0) return {};
  return std::span<uint8_t>(machine::memory.conventional).subspan(uint32_t{segment_} << 4, size_);
}

}  // namespace platform
