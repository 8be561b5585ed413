// The library's own extended-memory block: the loaded user font and the size
// tables of the off-screen images, indexed by the low byte of a handle.
//
//   0000h  4100 bytes   UserFontArea: a font file's first 4100 bytes
//   1004h  256 x 4      EmsImageSizes: MaxY word, MaxX word   [EmsHandle & 255]
//   1404h  256 x 2      VirtualScreenMap: EmsHandle           [n & 255]
//   1604h  256 x 2      XmsImageSizes: MaxX                    [XmsHandle & 255]
//   1804h  256 x 2      XmsImageSizes: MaxY                    [XmsHandle & 255]
//
// Until the block exists (no XMS driver, or a refused allocation) records
// are dropped and look-ups find nothing.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/realmode.h"

inline constexpr int32_t TableBlockRequestBytes = 65536;
inline constexpr uint32_t UserFontAreaOffset = 0x0000;
inline constexpr uint32_t UserFontAreaBytes = 4100;
inline constexpr uint32_t EmsImageSizesOffset = 0x1004;
inline constexpr uint32_t VirtualScreenMapOffset = 0x1404;
inline constexpr uint32_t XmsImageMaxXOffset = 0x1604;
inline constexpr uint32_t XmsImageMaxYOffset = 0x1804;

// The largest x and y inside an image: width - 1, height - 1.
struct ImageSize {
  int16_t MaxX = 0;
  int16_t MaxY = 0;
};

// Allocates the block when TableBlockHandle is 0.
void EnsureTableBlock();

// Records in the block, and look-ups of them (nothing when there is no block).
void RecordEmsImageSize(uint16_t handle, ImageSize size);
std::optional<ImageSize> RecordedEmsImageSize(uint16_t handle);
void RecordVirtualScreen(int16_t n, uint16_t handle);
std::optional<uint16_t> RecordedVirtualScreen(int16_t n);
void RecordXmsImageSize(uint16_t handle, ImageSize size);
std::optional<ImageSize> RecordedXmsImageSize(uint16_t handle);

// The UserFontArea to and from conventional memory (UserFontAreaBytes at
// the address); false when there is no block.
bool StoreUserFont(platform::FarAddress source);
bool LoadUserFont(platform::FarAddress destination);
