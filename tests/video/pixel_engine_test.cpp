// The pixel engine's run operations against a pixel-by-pixel model of each:
// random runs near bank boundaries (pixels cut by a boundary too), at every
// pixel size, with colour keys, on every loop path this processor runs.
// The model goes byte by byte through the bytes a run covers and selects a
// bank at the first one in it; the engine must leave the same video memory
// and make the same window moves in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "gfx/mode_select.h"
#include "machine/devices.h"
#include "tests/support/machine_test.h"
#include "tests/support/request_log.h"
#include "video/framebuffer.h"
#include "video/pixel_engine.h"
#include "video/screen_state.h"
#include "video/shapes.h"
#include "video/testing/loop_paths.h"

namespace {

struct Random {
  std::mt19937 Engine{20261221};
  int32_t operator()(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(Engine); }
};

uint32_t Linear(const PixelAddress& at) { return uint32_t{at.Bank} << 16 | at.Offset; }

// The runs lie in the first five banks; the model compares those.
constexpr size_t ComparedBytes = 5 * 0x10000;

// What the model does to video memory: it touches bytes in order and
// records a window move for each bank it enters.
struct Model {
  std::vector<uint8_t> Memory;
  std::vector<uint32_t> Windows;  // window positions, as window A is moved
  uint32_t Current;

  Model()
      : Memory(machine::VideoMemory().begin(), machine::VideoMemory().begin() + ComparedBytes),
        Current(Screen.CurrentWindow) {}

  uint8_t& Byte(uint32_t linear) {
    const uint32_t bank = linear >> 16;
    if (bank != Current) {
      Windows.push_back(bank << Screen.BankShift);
      Current = bank;
    }
    return Memory[linear];
  }
};

std::vector<uint32_t> WindowMoves() {
  std::vector<uint32_t> positions;
  for (const auto& entry : rvtest::LoggedOf(machine::Request::VbeSetWindow))
    if (entry.A == 0) positions.push_back(entry.B);
  return positions;
}

// Runs `engine` and `model` from the same video memory; true when both
// leave the same bytes and window moves.
bool SameAsModel(const std::function<void()>& engine, const std::function<void(Model&)>& model) {
  Model expected;
  rvtest::StartRequestLog();
  engine();
  model(expected);
  const auto memory = machine::VideoMemory();
  return std::equal(expected.Memory.begin(), expected.Memory.end(), memory.begin()) && WindowMoves() == expected.Windows;
}

// The loop paths this processor runs, each made current in turn.
template <typename Body>
void OnEveryPath(Body body) {
  for (const LoopPath path : {LoopPath::Portable, LoopPath::Baseline, LoopPath::Avx2}) {
    if (!UseLoopPath(path)) continue;
    SCOPED_TRACE(testing::Message() << "loop path " << int(path));
    body();
  }
  UseLoopPath(BestLoopPath());
}

// A mode of each depth, with the pixel size of `format` (0, 2 or 3 for one,
// two or four bytes), which may not match it.
void SetUpMode(int16_t depth, int16_t format) {
  rvtest::BootFresh();
  SetMode640x480(depth);
  SetPixelFormat(format);
  SelectBank(0);
}

struct Format {
  int16_t Depth;
  int16_t PixelFormat;
};
constexpr Format Matching[] = {{8, 0}, {16, 2}, {32, 3}};

// A start near one of the first bank boundaries, on any byte (so a pixel
// may be cut by the boundary), and a length that may cross it.
PixelAddress RandomStart(Random& random) {
  const uint32_t boundary = uint32_t(random(1, 3)) << 16;
  const uint32_t linear = boundary + uint32_t(random(-300, 100));
  return {uint16_t(linear >> 16), uint16_t(linear & 0xFFFF)};
}

uint32_t RandomCount(Random& random) { return uint32_t(random(0, 1) ? random(0, 40) : random(0, 400)); }

uint32_t PixelOf(uint32_t value) {
  return Screen.BytesPerPixel == 4 ? value : value & ((1u << (8 * Screen.BytesPerPixel)) - 1);
}

TEST(PixelEngine, FillRunMatchesPixelByPixel) {
  OnEveryPath([] {
    for (const Format f : Matching) {
      SetUpMode(f.Depth, f.PixelFormat);
      Random random;
      for (int i = 0; i < 400; ++i) {
        const PixelAddress at = RandomStart(random);
        const uint32_t count = RandomCount(random);
        const uint32_t fill = FillValue(random(0, 0x7FFFFFFF));
        ASSERT_TRUE(SameAsModel([&] { FillRun(at, count, fill); },
                                [&](Model& m) {
                                  for (uint32_t b = 0; b < count * Screen.BytesPerPixel; ++b)
                                    m.Byte(Linear(at) + b) = uint8_t(fill >> (8 * (b % Screen.BytesPerPixel)));
                                }))
            << f.Depth << "-bit run " << i << " at " << Linear(at) << " of " << count;
      }
    }
  });
}

// A call's only span (DrawHLine) from whatever bank the last call left
// selected, its held view standing or not, under a clip or not: the same
// bytes and window moves as the clipped columns stored pixel by pixel.
TEST(PixelEngine, SpanOfItsOwnMatchesPixelByPixelFromAnySelectedBank) {
  for (const Format f : Matching) {
    SetUpMode(f.Depth, f.PixelFormat);
    Random random;
    // Rows whose pixels all lie in the compared banks.
    const int32_t lastRow = int32_t(ComparedBytes / Screen.BytesPerLine) - 1;
    for (int i = 0; i < 300; ++i) {
      SelectBank(uint16_t(random(0, 4)));
      // A pixel read takes the bank's view again; a fresh selection leaves it to the span.
      if (random(0, 1)) GetPixel(0, int16_t(random(0, lastRow)));
      const bool clipped = random(0, 1) == 1;
      if (clipped) SetClipRectangle(random(0, 300), 0, random(300, 639), random(0, lastRow));
      const TargetArea area = DrawingArea();
      const auto y = int16_t(random(-2, lastRow));
      const auto xa = int16_t(random(-20, 660));
      const auto xb = int16_t(random(-20, 660));
      const uint32_t fill = FillValue(random(0, 0x7FFFFFFF));
      ASSERT_TRUE(SameAsModel([&] { FillSpan(y, xa, xb, fill); },
                              [&](Model& m) {
                                const ClippedSpan span = ClipRowTo(area, y, std::min(xa, xb), std::max(xa, xb));
                                const uint32_t start = Linear(AddressOf(span.Left, y));
                                for (uint32_t b = 0; b < span.Count * Screen.BytesPerPixel; ++b)
                                  m.Byte(start + b) = uint8_t(fill >> (8 * (b % Screen.BytesPerPixel)));
                              }))
          << f.Depth << "-bit span " << i << " row " << y << " columns " << xa << ".." << xb;
      if (clipped) SetClipRectangle(0, 0, Screen.Width - 1, Screen.Height - 1);
    }
  }
}

// The points of one call (a box outline: top row, then each middle row's
// left and right, then the bottom row) from whatever bank was selected,
// under a clip or not: the same bytes and window moves
// as each point stored on its own.
TEST(PixelEngine, PointsOfACallMatchPixelByPixel) {
  for (const Format f : Matching) {
    SetUpMode(f.Depth, f.PixelFormat);
    Random random;
    // Boxes whose pixels all lie in the compared banks.
    const int32_t lastRow = std::min<int32_t>(int32_t(ComparedBytes / Screen.BytesPerLine), Screen.Height) - 1;
    for (int i = 0; i < 100; ++i) {
      SelectBank(uint16_t(random(0, 4)));
      const bool clipped = random(0, 1) == 1;
      if (clipped) SetClipRectangle(random(0, 300), 0, random(300, 639), random(0, lastRow));
      const TargetArea area = DrawingArea();
      const int16_t left = int16_t(random(-5, 639)), right = int16_t(random(left, 645));
      const int16_t top = int16_t(random(-2, lastRow)), bottom = int16_t(random(top, lastRow));
      const int32_t colour = random(0, 0x7FFFFFFF);
      const uint32_t packed = PackPointColour(colour);
      ASSERT_TRUE(SameAsModel([&] { DrawBox(left, top, right, bottom, colour); },
                              [&](Model& m) {
                                const auto point = [&](int32_t x, int32_t y) {
                                  if (x < area.Left || x > area.Right || y < area.Top || y > area.Bottom) return;
                                  const uint32_t at = Linear(AddressOf(int16_t(x), int16_t(y)));
                                  for (uint32_t b = 0; b < Screen.BytesPerPixel; ++b)
                                    m.Byte(at + b) = uint8_t(packed >> (8 * b));
                                };
                                for (int32_t y = top; y <= bottom; ++y)
                                  for (int32_t x = left; x <= right; ++x)
                                    if (y == top || y == bottom || x == left || x == right) point(x, y);
                              }))
          << f.Depth << "-bit box " << i << ": " << left << "," << top << " to " << right << "," << bottom;
      if (clipped) SetClipRectangle(0, 0, Screen.Width - 1, Screen.Height - 1);
    }
  }
}

// Runs that end exactly at a bank's last byte and one pixel short of it,
// then random ones.
std::vector<std::pair<PixelAddress, uint32_t>> EdgeThenRandomRuns(Random& random, int randomRuns) {
  std::vector<std::pair<PixelAddress, uint32_t>> runs;
  for (const uint32_t count : {1u, 2u, 3u, 5u, 64u})
    for (const uint32_t shortBy : {0u, 1u}) {
      const uint32_t end = 0x20000 - shortBy * Screen.BytesPerPixel;
      const uint32_t linear = end - count * Screen.BytesPerPixel;
      runs.push_back({{uint16_t(linear >> 16), uint16_t(linear & 0xFFFF)}, count});
    }
  for (int i = 0; i < randomRuns; ++i) {
    const PixelAddress at = RandomStart(random);
    runs.push_back({at, RandomCount(random)});
  }
  return runs;
}

// A pixel size that does not match the mode: inside one bank (ending before
// its last byte) the run is 4-byte units of the fill value, then its low
// word, then its low byte; otherwise, a run ending at the bank's last byte
// too, each pixel takes the value's first bytes.
TEST(PixelEngine, MismatchedFillFollowsTheBlockAndPixelRules) {
  const Format mismatched[] = {{32, 0}, {32, 2}, {16, 0}};
  for (const Format f : mismatched) {
    SetUpMode(f.Depth, f.PixelFormat);
    Random random;
    const auto runs = EdgeThenRandomRuns(random, 400);
    for (size_t i = 0; i < runs.size(); ++i) {
      const auto [at, count] = runs[i];
      const uint32_t fill = FillValue(random(0, 0x7FFFFFFF));
      const uint32_t bytes = count * Screen.BytesPerPixel;
      ASSERT_TRUE(SameAsModel([&] { FillRun(at, count, fill); },
                              [&](Model& m) {
                                const bool block = uint32_t{at.Offset} + bytes < 0x10000;
                                for (uint32_t b = 0; b < bytes; ++b) {
                                  const uint32_t units = bytes & ~3u;
                                  const uint32_t byteOfFill = !block      ? b % Screen.BytesPerPixel
                                                              : b < units ? b % 4
                                                              : bytes - units >= 2 && b < units + 2 ? b - units
                                                                                                    : 0;
                                  m.Byte(Linear(at) + b) = uint8_t(fill >> (8 * byteOfFill));
                                }
                              }))
          << f.Depth << "-bit mode, " << Screen.BytesPerPixel << "-byte pixels, run " << i << " at " << Linear(at)
          << " of " << count;
    }
  }
}

// A key of the pixel's width, one wider (never matching), or none.
int32_t RandomKey(Random& random) {
  return random(0, 3) == 0 ? -1 : random(0, 4) == 0 ? int32_t(PixelOf(~0u)) + 1 : int32_t(PixelOf(uint32_t(random(0, 3))));
}

// `count` pixels, about a third of them the key when there is one.
std::vector<uint8_t> RandomPixels(Random& random, uint32_t count, int32_t key) {
  const uint32_t size = Screen.BytesPerPixel;
  std::vector<uint8_t> source(count * size);
  for (uint32_t p = 0; p < count; ++p) {
    const uint32_t pixel = random(0, 2) == 0 && key >= 0 ? uint32_t(key) : uint32_t(random(0, 0x7FFFFFFF));
    std::memcpy(source.data() + p * size, &pixel, size);
  }
  return source;
}

void ModelKeyedRun(Model& m, uint32_t linear, const uint8_t* source, uint32_t count, int32_t key) {
  const uint32_t size = Screen.BytesPerPixel;
  for (uint32_t p = 0; p < count; ++p) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, source + p * size, size);
    // A keyed pixel is passed over, but its bytes are the run's: the run
    // selects the banks they lie in.
    const bool kept = key >= 0 && pixel == uint32_t(key);
    for (uint32_t b = 0; b < size; ++b) {
      uint8_t& byte = m.Byte(linear + p * size + b);
      if (!kept) byte = source[p * size + b];
    }
  }
}

TEST(PixelEngine, KeyedAndPlainCopiesMatchPixelByPixel) {
  OnEveryPath([] {
    for (const Format f : Matching) {
      SetUpMode(f.Depth, f.PixelFormat);
      Random random;
      for (int i = 0; i < 400; ++i) {
        const PixelAddress at = RandomStart(random);
        const uint32_t count = RandomCount(random);
        const int32_t key = RandomKey(random);
        const std::vector<uint8_t> source = RandomPixels(random, count, key);
        ASSERT_TRUE(SameAsModel([&] { CopyKeyedRun(at, source.data(), count, key); },
                                [&](Model& m) { ModelKeyedRun(m, Linear(at), source.data(), count, key); }))
            << f.Depth << "-bit run " << i << " at " << Linear(at) << " of " << count << " key " << key;
      }
    }
  });
}

// Rows one pitch apart, some blocks inside a bank and one row crossing
// into the next: the same as each row's run in turn, in every size class
// of the row copies (1 to 80 pixels).
TEST(PixelEngine, RowsMatchTheirRunsOneByOne) {
  OnEveryPath([] {
    for (const Format f : Matching) {
      SetUpMode(f.Depth, f.PixelFormat);
      Random random;
      for (int i = 0; i < 200; ++i) {
        PixelAddress at = RandomStart(random);
        // Whole pixels from the row's start, as a sprite's rows are.
        AdvanceAddress(at, (0x10000u - at.Offset) % Screen.BytesPerPixel);
        const auto count = uint32_t(random(1, 80));
        const auto rows = uint32_t(random(1, 40));
        const int32_t key = RandomKey(random);
        const size_t stride = count * Screen.BytesPerPixel + uint32_t(random(0, 1)) * 4;
        std::vector<uint8_t> source = RandomPixels(random, uint32_t(stride / Screen.BytesPerPixel) * rows + 1, key);
        const uint32_t fill = FillValue(random(0, 0x7FFFFFFF));
        const bool filled = random(0, 3) == 0;
        ASSERT_TRUE(SameAsModel(
            [&] {
              BankCursor cursor;
              if (filled) {
                FillRows(cursor, at, count, rows, fill);
              } else {
                CopyKeyedRows(cursor, at, source.data(), stride, count, rows, key);
              }
            },
            [&](Model& m) {
              for (uint32_t row = 0; row < rows; ++row) {
                const uint32_t linear = Linear(at) + row * Screen.BytesPerLine;
                if (!filled) {
                  ModelKeyedRun(m, linear, source.data() + row * stride, count, key);
                  continue;
                }
                for (uint32_t b = 0; b < count * Screen.BytesPerPixel; ++b)
                  m.Byte(linear + b) = uint8_t(fill >> (8 * (b % Screen.BytesPerPixel)));
              }
            }))
            << f.Depth << "-bit block " << i << " at " << Linear(at) << ": " << rows << " rows of " << count
            << (filled ? " filled" : " copied, key ") << key;
      }
    }
  });
}

TEST(PixelEngine, ReadRunGivesTheBytesInOrderOfTheirBanks) {
  SetUpMode(32, 3);
  Random random;
  for (uint32_t b = 0; b < 0x40000; ++b) machine::VideoMemory()[b] = uint8_t(b * 7 + (b >> 16));
  for (int i = 0; i < 200; ++i) {
    const PixelAddress at = RandomStart(random);
    const uint32_t count = RandomCount(random);
    std::vector<uint8_t> read(count * 4);
    ASSERT_TRUE(SameAsModel([&] { ReadRun(at, read.data(), count); },
                            [&](Model& m) {
                              for (uint32_t b = 0; b < count * 4; ++b)
                                EXPECT_EQ(read[b], m.Byte(Linear(at) + b)) << "byte " << b;
                            }));
  }
}

// One byte per pixel whatever the mode; in the wider modes a tail shorter
// than a pixel rewrites the pixel under it, selecting the banks that
// pixel's bytes lie in.
TEST(PixelEngine, ShadedRunsMatchByteByByte) {
  OnEveryPath([] {
    for (const Format f : Matching) {
      SetUpMode(f.Depth, f.PixelFormat);
      Random random;
      for (int i = 0; i < 300; ++i) {
        const PixelAddress at = RandomStart(random);
        const uint32_t count = RandomCount(random);
        const int32_t c = random(-0x1000000, 0x1000000), slope = random(-0x30000, 0x30000);
        ASSERT_TRUE(SameAsModel([&] {
          BankCursor cursor;
          StoreShadedRun(cursor, at, count, c, slope);
        },
                                [&](Model& m) {
                                  const uint32_t size = Screen.BytesPerPixel;
                                  const uint32_t whole = count / size * size;
                                  uint32_t shade = uint32_t(c);
                                  for (uint32_t b = 0; b < count; ++b, shade += uint32_t(slope)) {
                                    if (b == whole) {
                                      // The tail pixel is read, then written whole.
                                      for (uint32_t k = 0; k < size; ++k) m.Byte(Linear(at) + whole + k);
                                      for (uint32_t k = 0; k < size; ++k) m.Byte(Linear(at) + whole + k);
                                    }
                                    m.Byte(Linear(at) + b) = uint8_t(shade >> 16);
                                  }
                                }))
            << f.Depth << "-bit run " << i << " at " << Linear(at) << " of " << count;
      }
    }
  });
}

// Row 1 of an 8 x 2 texture along a run whose first four pixels end bank 1:
// a texel past the end of the buffer (which a canary follows) or equal to
// the key leaves its pixel, and keyed texels before the first stored one
// select no bank.
TEST(PixelEngine, TexturedRunsStopAtTheBufferAndSelectOnlyWhereTheyStore) {
  constexpr uint16_t Width = 8, Height = 2;
  constexpr uint32_t Start = 0x1FFFC;
  constexpr uint8_t Key = 0x11;
  struct Case {
    const char* What;
    uint32_t BufferTexels;
    int32_t Key;
  };
  const Case cases[] = {
      {"the whole texture", 16, -1},
      {"a buffer one texel short of the run's last texel", 15, -1},
      {"a buffer ending inside the run", 11, -1},
      {"the run's texels in bank 1 keyed out", 16, Key},
  };
  OnEveryPath([&] {
    for (const Case& c : cases) {
      SetUpMode(8, 0);
      Screen.ColorKey = c.Key;
      std::vector<uint8_t> buffer(c.BufferTexels + 4, 0xEE);
      for (uint32_t i = 0; i < c.BufferTexels; ++i) buffer[i] = uint8_t(c.Key >= 0 && i >= 8 && i < 12 ? Key : 0x40 + i);
      const Texture texture{Width, Height, std::span(buffer.data(), c.BufferTexels)};
      const TexelWalk walk{0, 1 << 16, 1 << 16, 0};
      ASSERT_TRUE(SameAsModel(
          [&] {
            BankCursor cursor;
            StoreTexturedRun(cursor, {uint16_t(Start >> 16), uint16_t(Start & 0xFFFF)}, Width, texture, walk);
          },
          [&](Model& m) {
            for (uint32_t i = 0; i < Width; ++i) {
              const uint32_t texel = Width + i;
              if (texel < c.BufferTexels && buffer[texel] != Key) m.Byte(Start + i) = buffer[texel];
            }
          }))
          << c.What;
    }
  });
}

TEST(PixelEngine, GatheredPixelsWithGapsStoreAsOneByOne) {
  for (const Format f : Matching) {
    SetUpMode(f.Depth, f.PixelFormat);
    Random random;
    for (int i = 0; i < 100; ++i) {
      PixelAddress at = RandomStart(random);
      std::vector<std::pair<uint32_t, uint32_t>> stored;  // linear, pixel
      for (int p = random(0, 2000); p > 0; --p) {
        if (random(0, 9) != 0) stored.push_back({Linear(at), uint32_t(random(0, 0x7FFFFFFF))});
        AdvanceAddress(at, Screen.BytesPerPixel);
      }
      ASSERT_TRUE(SameAsModel([&] {
        RunGatherer gathered;
        for (const auto& [linear, pixel] : stored)
          StorePixel(gathered.Next({uint16_t(linear >> 16), uint16_t(linear)}, Screen.BytesPerPixel), pixel);
        gathered.Flush();
      },
                              [&](Model& m) {
                                for (const auto& [linear, pixel] : stored)
                                  for (uint32_t b = 0; b < Screen.BytesPerPixel; ++b)
                                    m.Byte(linear + b) = uint8_t(pixel >> (8 * b));
                              }))
          << f.Depth << "-bit case " << i;
    }
  }
}

TEST(PixelEngine, GlyphRowsStoreTheirColoursAndLeaveTransparentOnes) {
  SetUpMode(16, 2);
  const GlyphColour drawn{true, 0x1234}, other{true, 0xABCD}, transparent{};
  struct Case {
    GlyphColour Foreground, Background;
    uint32_t Begin, End;
  };
  const Case cases[] = {{drawn, other, 0, 8}, {drawn, transparent, 0, 8}, {transparent, other, 2, 7},
                        {drawn, other, 3, 14}, {transparent, transparent, 0, 8}};
  // Row 51 crosses from bank 0 into bank 1 at column 128.
  for (const int16_t left : {int16_t{10}, int16_t{124}}) {
    for (const Case& c : cases) {
      const GlyphRow row{left, 51, uint16_t(0xA5 << 8), c.Foreground, c.Background};
      ASSERT_TRUE(SameAsModel([&] {
        BankCursor cursor;
        StoreGlyphRow(cursor, row, c.Begin, c.End);
      },
                              [&](Model& m) {
                                for (uint32_t column = c.Begin; column < c.End; ++column) {
                                  const bool set = ((row.Period >> (15 - column % 16)) & 1) != 0;
                                  const GlyphColour& colour = set ? c.Foreground : c.Background;
                                  if (!colour.Drawn) continue;
                                  const uint32_t linear = Linear(AddressOf(int16_t(left + column), 51));
                                  for (uint32_t b = 0; b < 2; ++b) m.Byte(linear + b) = uint8_t(colour.Packed >> (8 * b));
                                }
                              }))
          << "left " << left << " columns " << c.Begin << ".." << c.End;
    }
  }
}

// Point by point: cell after cell, row after row, the columns left to right.
void StoreCellsPointByPoint(Model& m, const GlyphCells& cells) {
  const uint32_t size = Screen.BytesPerPixel;
  for (uint32_t cell = 0; cell < cells.Cells; ++cell)
    for (uint32_t row = 0; row < cells.Rows; ++row)
      for (uint32_t column = 0; column < 8; ++column) {
        const bool set = ((cells.Glyphs[cell * cells.GlyphStride + row] >> (7 - column)) & 1) != 0;
        const GlyphColour& colour = set ? cells.Foreground : cells.Background;
        if (!colour.Drawn) continue;
        const uint32_t linear = Linear(AddressOf(int16_t(cells.Left + 8 * cell + column), int16_t(cells.Y + row)));
        for (uint32_t b = 0; b < size; ++b) m.Byte(linear + b) = uint8_t(colour.Packed >> (8 * b));
      }
}

// Whole eight-column cells, rows one after another, at every pixel size:
// both colours drawn (stored without reading), one transparent, in one bank
// and across one, alone and as a line of cells with blank ones between (a
// blank cell selects nothing), as point by point.
TEST(PixelEngine, EightColumnCellsStoreAsPointByPoint) {
  const GlyphColour transparent{};
  constexpr uint32_t Rows = 12;
  constexpr size_t Stride = 16;
  // A glyph, a cell with no bit set, one with every bit set, the glyph again.
  uint8_t line[4][Stride] = {{0x00, 0xFF, 0xA5, 0x18, 0x81, 0x7E, 0x01, 0x80, 0x3C, 0x00, 0xC3, 0x5A}, {}, {}, {}};
  std::memset(line[2], 0xFF, Rows);
  std::memcpy(line[3], line[0], Rows);
  for (const Format f : Matching) {
    SetUpMode(f.Depth, f.PixelFormat);
    const uint32_t size = Screen.BytesPerPixel;
    const GlyphColour fg{true, PixelOf(0x12345678)}, bg{true, PixelOf(0x9ABCDEF0)};
    const std::pair<GlyphColour, GlyphColour> colours[] = {{fg, bg}, {fg, transparent}, {transparent, bg}};
    // The first bank ends in row 102 (8 bits), 51 (16) or 25 (32): a cell
    // starting a few rows above it, left of, at and right of the column
    // where the boundary falls, one far from it, and cells wholly in bank 0.
    const uint32_t boundaryRow = 0x10000 / (640 * size);
    const int16_t nearBoundary = int16_t(boundaryRow - 5);
    const int16_t boundaryColumn = int16_t((0x10000 % (640 * size)) / size);
    const std::pair<int16_t, int16_t> places[] = {
        {int16_t(boundaryColumn - 8), nearBoundary}, {int16_t(boundaryColumn - 3), nearBoundary},
        {boundaryColumn, nearBoundary}, {int16_t(boundaryColumn + 1), nearBoundary}, {int16_t(300), nearBoundary},
        {int16_t(40), int16_t(2)}, {int16_t(40), int16_t(boundaryRow + 2)}};
    for (const auto& [left, top] : places) {
      for (const auto& [foreground, background] : colours) {
        const GlyphCells one{left, top, line[0], Stride, Rows, 1, foreground, background};
        ASSERT_TRUE(SameAsModel([&] {
          BankCursor cursor;
          StoreGlyphRows(cursor, {left, top, 0, foreground, background}, line[0], Rows, 0, 8);
        },
                                [&](Model& m) { StoreCellsPointByPoint(m, one); }))
            << f.Depth << "-bit cell at " << left << "," << top << ", fg " << foreground.Drawn << " bg "
            << background.Drawn;
        // The whole line from two places, and each blank cell alone.
        const GlyphCells lines[] = {{left, top, line[0], Stride, Rows, 4, foreground, background},
                                    {int16_t(left - 16), top, line[0], Stride, Rows, 4, foreground, background},
                                    {left, top, line[1], Stride, Rows, 1, foreground, background},
                                    {left, top, line[2], Stride, Rows, 1, foreground, background}};
        for (const GlyphCells& cells : lines) {
          SelectBank(0);  // a cell in bank 1 must select it, a blank one must not
          ASSERT_TRUE(SameAsModel([&] {
            BankCursor cursor;
            StoreGlyphCells(cursor, cells);
          },
                                  [&](Model& m) { StoreCellsPointByPoint(m, cells); }))
              << f.Depth << "-bit line of " << cells.Cells << " at " << cells.Left << "," << top << ", fg "
              << foreground.Drawn << " bg " << background.Drawn;
        }
      }
    }
  }
}

TEST(PixelEngine, ClipKeepsTheColumnsInsideAndCountsTheSkippedOnes) {
  rvtest::BootFresh();
  int16_t depth = 8;
  SetMode640x480(depth);
  struct Case {
    int32_t Left, Right;
    int16_t Y;
    ClippedSpan Expected;
  };
  const Case cases[] = {
      {10, 20, 0, {10, 11, 0}},    {-5, 3, 5, {0, 4, 5}},   {630, 700, 479, {630, 10, 0}},
      {-10, -1, 5, {0, 0, 0}},     {640, 900, 5, {0, 0, 0}}, {0, 639, -1, {0, 0, 0}},
      {0, 639, 480, {0, 0, 0}},    {5, 4, 5, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const ClippedSpan span = ClipRow(c.Y, c.Left, c.Right);
    EXPECT_EQ(span.Count, c.Expected.Count) << c.Left << ".." << c.Right << " row " << c.Y;
    if (span.Count == 0) continue;
    EXPECT_EQ(span.Left, c.Expected.Left) << c.Left << ".." << c.Right;
    EXPECT_EQ(span.Skip, c.Expected.Skip) << c.Left << ".." << c.Right;
  }
}

}  // namespace
