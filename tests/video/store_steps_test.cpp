// The video core step by step: what a pixel store, a textured span, a
// sprite and a line of text store and ask of the adapter. The disabled
// cases show where the code departs from those steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "machine/devices.h"
#include "platform/realmode.h"
#include "tests/support/machine_test.h"
#include "tests/support/request_log.h"
#include "video/font.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"
#include "video/sprites.h"
#include "video/text.h"
#include "video/triangles.h"

namespace {

using machine::Request;

constexpr int16_t Mode640x480x8 = 0x101;
constexpr int16_t Mode640x480x32 = 0x112;
constexpr uint8_t Canary = 0x77;

// Window moves since the log was started, as (window, position).
std::vector<std::pair<uint32_t, uint32_t>> WindowMoves() {
  std::vector<std::pair<uint32_t, uint32_t>> moves;
  for (const auto& entry : rvtest::LoggedOf(Request::VbeSetWindow)) moves.emplace_back(entry.A, entry.B);
  return moves;
}

const std::vector<std::pair<uint32_t, uint32_t>> BankOneMoves = {{0, 1}, {1, 1}};

// A SpriteBuffer of width x height pixels, each byte `fill` (8-bit modes).
std::vector<uint8_t> SpriteOf(uint8_t width, uint8_t height, uint8_t fill) {
  std::vector<uint8_t> sprite(SpriteBufferBytes(width, height), fill);
  sprite[0] = static_cast<uint8_t>(width - 1);
  sprite[1] = 0;
  sprite[2] = static_cast<uint8_t>(height - 1);
  sprite[3] = 0;
  return sprite;
}

class VideoStoreSteps : public rvtest::MachineTest {
 protected:
  void SetMode(int16_t format, int16_t mode) {
    SetPixelFormat(format);
    SetVideoMode(mode);
  }
};

// A single pixel is stored and read back by the mode's depth, not by the
// pixel size set with SetPixelFormat: one byte in an 8-bit mode, four in a
// 32-bit mode, at the address the pixel size gives.
TEST_F(VideoStoreSteps, SinglePixelsFollowTheModesDepthWhenThePixelSizeDiffers) {
  struct Case {
    int16_t Format, Mode;
    int16_t X;
    int32_t Colour;
    std::array<uint8_t, 5> Bytes;  // video memory from the pixel's address on
    int32_t ReadBack;
  };
  const Case cases[] = {
      // 8-bit mode, two bytes a pixel: only the low byte is stored.
      {1, 0x13, 0, 0x1234, {0x34, Canary, Canary, Canary, Canary}, 0x34},
      // 32-bit mode, one byte a pixel: the whole value from byte 1 on.
      {0, Mode640x480x32, 1, 0x11223344, {0x44, 0x33, 0x22, 0x11, Canary}, 0x11223344},
  };
  for (const Case& c : cases) {
    SetMode(c.Format, c.Mode);
    const auto memory = machine::VideoMemory();
    const uint32_t at = static_cast<uint32_t>(c.X) << Screen.PixelShift;
    for (uint32_t i = 0; i < 8; ++i) memory[i] = Canary;
    PutPixel(c.X, 0, c.Colour);
    for (uint32_t i = 0; i < c.Bytes.size(); ++i)
      EXPECT_EQ(memory[at + i], c.Bytes[i]) << "mode " << std::hex << c.Mode << " byte " << i;
    EXPECT_EQ(GetPixel(c.X, 0), c.ReadBack) << "mode " << std::hex << c.Mode;
  }
}

// A textured span selects the bank of its first stored texel: a span that
// stores nothing leaves the window where it was.
TEST_F(VideoStoreSteps, TexturedSpanThatStoresNothingSelectsNoBank) {
  SetMode(0, Mode640x480x8);
  PutPixel(0, 0, 1);  // window on bank 0
  const auto texture = SpriteOf(4, 4, 5);
  rvtest::StartRequestLog();
  // Line 200 starts at 128000, bank 1; s runs from 100, outside the texture.
  DrawTexturedHLine(200, 0, 9, 100, 109, 0, 0, texture);
  EXPECT_EQ(WindowMoves(), (std::vector<std::pair<uint32_t, uint32_t>>{}));
}

// After the last sprite row no line step is taken: the bank of the line after
// the sprite is not selected.
TEST_F(VideoStoreSteps, SpriteSelectsNoBankPastItsLastRow) {
  SetMode(0, Mode640x480x8);
  PutPixel(0, 0, 1);  // window on bank 0
  const auto sprite = SpriteOf(4, 2, 9);
  rvtest::StartRequestLog();
  // Rows 101 and 102 end before 65536; the line after them starts at 65920.
  PutSprite(0, 101, sprite);
  EXPECT_EQ(WindowMoves(), (std::vector<std::pair<uint32_t, uint32_t>>{}));
  EXPECT_EQ(GetPixel(3, 102), 9);
}

// Text stores only the pixels whose colour is not negative, each through
// its own address and bank: a cell row with no pixel to store selects no
// bank. Here the glyph row is all foreground and the foreground is not drawn.
TEST_F(VideoStoreSteps, TextRowWithNothingToStoreSelectsNoBank) {
  SetMode(0, Mode640x480x8);
  // An 8 x 1 user font whose "A" is one row of eight set bits.
  const platform::ConventionalBuffer font(4 + 256);
  const auto bytes = font.Bytes();
  ASSERT_FALSE(bytes.empty());
  std::fill(bytes.begin(), bytes.end(), uint8_t{0});
  bytes[0] = 8;
  bytes[2] = 1;
  bytes[4 + 'A'] = 0xFF;
  SetUserFont(font.Address().Offset, font.Address().Segment);
  PutPixel(0, 0, 1);  // window on bank 0
  rvtest::StartRequestLog();
  DrawText(0, 200, "A", -1, 6);  // line 200 lies in bank 1
  EXPECT_EQ(WindowMoves(), (std::vector<std::pair<uint32_t, uint32_t>>{}));
  EXPECT_EQ(GetPixel(0, 200), 0);
}

}  // namespace
