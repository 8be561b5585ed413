// Pictures that both sides of a case draw: one set of pixels, turned into a
// SpriteBuffer for the project and into a bitmap or surface for a peer.
#pragma once
#include <cstdint>
#include <vector>

#include "bench/harness.h"
#include "machine/page_memory.h"

namespace bench {

struct Picture {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t BytesPerPixel = 1;
  machine::PageAlignedBytes Pixels;  // rows without padding

  PixelView View() const { return {Pixels.data(), size_t{Width} * BytesPerPixel, Width, Height, BytesPerPixel}; }
};

// A pattern with no pixel equal to a key (0, FF00FFh) or the background, so
// a side that drew it changed every pixel it covers.
Picture PatternPicture(uint32_t width, uint32_t height, uint32_t bytesPerPixel);
// The pattern inside the inscribed disc, `key` outside it.
Picture DiscPicture(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t key);

// Width - 1, height - 1, then the rows.
std::vector<uint8_t> SpriteBufferOf(const Picture& picture);

// A drawing target of plain memory for the memset and memcpy peers. Its
// bytes start on a page, as the emulated memory's do, so that no figure
// hangs on where the heap put either side's buffers.
struct MemoryTarget {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t BytesPerPixel = 1;
  machine::PageAlignedBytes Bytes;

  MemoryTarget(uint32_t width, uint32_t height, uint32_t bytesPerPixel)
      : Width(width), Height(height), BytesPerPixel(bytesPerPixel),
        Bytes(size_t{width} * height * bytesPerPixel) {}
  size_t Pitch() const { return size_t{Width} * BytesPerPixel; }
  uint8_t* Row(uint32_t y) { return Bytes.data() + y * Pitch(); }
  PixelView View() const { return {Bytes.data(), Pitch(), Width, Height, BytesPerPixel}; }
  void Fill(uint32_t value);
};

// The colours the cases draw with: a palette index in 8 bits, 00RRGGBBh in 32.
uint32_t DrawColour(uint32_t bytesPerPixel);
uint32_t BackgroundColour(uint32_t bytesPerPixel);

}  // namespace bench
