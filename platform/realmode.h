// Real-mode addresses: what the logic layers use to name memory that the
// machine owns (the VESA window, the EMS page frame, ROM fonts, driver
// headers) or that a driver must reach by address (XMS moves with handle 0,
// the EMS mappable-page array).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

struct FarAddress {
  uint16_t Segment = 0;
  uint16_t Offset = 0;

  // Segment * 16 + offset, the 20-bit (plus carry) physical address.
  constexpr uint32_t Linear() const { return (uint32_t{Segment} << 4) + Offset; }
  // Offset in the low word, segment in the high word, as XMS move records hold it.
  constexpr uint32_t Packed() const { return (uint32_t{Segment} << 16) | Offset; }
  static constexpr FarAddress FromPacked(uint32_t v) {
    return {static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v & 0xFFFF)};
  }
};

// A host view of `length` bytes at `address`, valid until the next request
// made of the machine. Empty when the bytes are not one contiguous run of
// host memory (unmapped, past the end of a region, an EMS frame whose
// physical pages are not consecutive pages of one handle, or the bank window
// of an adapter that reads through one window and writes through another
// while the two show different banks); callers then use ReadReal/WriteReal.
std::span<uint8_t> RealView(FarAddress address, uint32_t length);

// The machine's count behind RealViewGeneration: it moves it on, callers
// only read it. A plain counter rather than a call, because the drawing code
// checks it before every first store of a call.
namespace seam {
extern uint64_t viewGeneration;
extern uint8_t* windowBank;
}

// Moves on with every request made of the machine and never repeats: a view
// taken while it had one value stays valid for as long as it keeps it, so a
// caller may hold on to a view instead of asking again.
inline uint64_t RealViewGeneration() { return seam::viewGeneration; }

// The host bytes of the 64 KB bank window at A000h, as RealView({A000h, 0},
// 64 KB) gives them (nullptr when it gives none), kept by the machine at
// every window move: the drawing code takes the bank's view after each
// selection without a call.
inline uint8_t* WindowBankBytes() { return seam::windowBank; }

// Byte-wise access that follows the real address map across regions.
// Unmapped bytes read as FFh and ignore writes.
void ReadReal(FarAddress address, std::span<uint8_t> into);
void WriteReal(FarAddress address, std::span<const uint8_t> from);

// DOS function 35h: the vector of an interrupt.
FarAddress DosGetInterruptVector(uint8_t interrupt);

// A block of conventional memory (DOS functions 48h and 49h), released when
// the object goes. Throws nothing: when conventional memory is exhausted the
// block is empty and Address() is 0:0.
class ConventionalBuffer {
 public:
  explicit ConventionalBuffer(uint32_t bytes);
  ~ConventionalBuffer();
  ConventionalBuffer(const ConventionalBuffer&) = delete;
  ConventionalBuffer& operator=(const ConventionalBuffer&) = delete;

  FarAddress Address() const { return {segment_, 0}; }
  std::span<uint8_t> Bytes() const;
  bool Empty() const { return size_ == 0; }

 private:
  uint16_t segment_ = 0;
  uint32_t size_ = 0;
};

}  // namespace platform
