// rv::LoadPicture on any bytes, then drawn whole and in a part, keyed and
// not, through a clip rectangle, with any int arguments, on every screen
// and drawing target. After the common prefix come a flags byte and eight
// 32-bit little-endian numbers: the place x and y, the clip and the source
// rectangle; the rest is the file. Arguments of every size matter here
// (INT_MIN places, INT_MAX sizes), so whole ints are read, not 16 bits.
#include <array>

#include "fuzz/fuzz_machine.h"
#include "retrovga/retrovga.h"

namespace {

constexpr size_t FlagsBytes = 1, NumberCount = 10, ArgumentBytes = FlagsBytes + 4 * NumberCount;
enum Flags : uint8_t { Clipped = 1, Keyed = 2, UsePalette = 4 };

struct Arguments {
  uint8_t Flags = 0;
  std::array<int, NumberCount> Numbers{};  // x, y, clip, source
};

int IntAt(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{bytes[i]} << (8 * i);
  return static_cast<int>(value);  // two's complement: any bit pattern is an int
}

Arguments arguments;

void LoadAndDraw(const FuzzInput& input) {
  const rv::Picture picture = rv::LoadPicture(WriteFuzzFile(input.File, ".pic"));
  if (!picture) return;
  if (arguments.Flags & UsePalette) rv::UsePalette(picture);
  const auto& n = arguments.Numbers;
  const int x = n[0], y = n[1];
  const rv::Rect clip{n[2], n[3], n[4], n[5]}, source{n[6], n[7], n[8], n[9]};
  if (arguments.Flags & Clipped) rv::SetClip(clip);
  const int32_t key = rv::KeyOf(picture, source.X, source.Y);
  if (arguments.Flags & Keyed) {
    rv::DrawPicture(picture, x, y, key);
    rv::DrawPicturePart(picture, x, y, source, key);
  } else {
    rv::DrawPicture(picture, x, y);
    rv::DrawPicturePart(picture, x, y, source);
  }
  // The place of the input too, where most of a picture lands on the target.
  rv::DrawPicture(picture, input.X, input.Y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input;
  if (size < FuzzPrefixBytes + ArgumentBytes || !PrepareMachine({data, size}, input)) return 0;
  rv::ClearClip();
  const std::span<const uint8_t> rest = input.File;
  arguments.Flags = rest[0];
  for (size_t i = 0; i < NumberCount; ++i) arguments.Numbers[i] = IntAt(rest.subspan(FlagsBytes + 4 * i));
  input.File = rest.subspan(ArgumentBytes);
  RunAsProgram(LoadAndDraw, input);
  return 0;
}
