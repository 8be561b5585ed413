// The library's sprite, text and mouse procedures: callers hand in arrays
// and strings; these turn them into what the video core and the mouse
// driver take.
#pragma once
#include <cstdint>
#include <ranges>
#include <span>
#include <string_view>
#include <type_traits>

// Any contiguous array of plain values can hold a SpriteBuffer; only its
// bytes count, and its size bounds what a capture may write.
template <typename Buffer>
concept SpriteStorage = std::ranges::contiguous_range<Buffer> && std::ranges::sized_range<Buffer> &&
                        std::is_trivially_copyable_v<std::ranges::range_value_t<Buffer>>;

// The bytes of such an array.
template <SpriteStorage Buffer>
std::span<uint8_t> StorageBytes(Buffer& buffer) {
  return {reinterpret_cast<uint8_t*>(std::ranges::data(buffer)),
          std::ranges::size(buffer) * sizeof(*std::ranges::data(buffer))};
}

template <SpriteStorage Buffer>
std::span<const uint8_t> StorageBytes(const Buffer& buffer) {
  return {reinterpret_cast<const uint8_t*>(std::ranges::data(buffer)),
          std::ranges::size(buffer) * sizeof(*std::ranges::data(buffer))};
}

// GetSprite into the buffer: a rectangle with corners in any order.
void CaptureSprite(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> buffer);
template <SpriteStorage Buffer>
void CaptureSprite(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Buffer& buffer) {
  CaptureSprite(x1, y1, x2, y2, StorageBytes(buffer));
}

// PutSprite of the buffer with its top-left pixel at (x, y).
void ShowSprite(int16_t x, int16_t y, std::span<const uint8_t> buffer);
template <SpriteStorage Buffer>
void ShowSprite(int16_t x, int16_t y, const Buffer& buffer) {
  ShowSprite(x, y, StorageBytes(buffer));
}

// Text with its top-left corner at (x, y) in the current font; a negative
// colour is not drawn.
void PrintText(int16_t x, int16_t y, std::string_view text, int32_t foreground, int32_t background);

// Installs a 16 x 16 picture in the current pixel format; the cursor is
// shown afterwards.
void SetMouseCursorImage(std::span<const uint8_t> image);

// Moves the mouse (driver function 04h).
void SetMousePosition(int16_t x, int16_t y);
// Orders the corners in the caller's variables, then sets both ranges.
void SetMouseRange(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2);
// Speeds in mickeys; the double-speed threshold is always 64.
void SetMouseSensitivity(int16_t horizontal, int16_t vertical);
