/*
 * Checks fonts loaded from a file: the tests write small font files, load them with LoadFontFile
 * and compare the pixels PrintText then draws. A font file holds four header bytes, width and
 * height with the low byte first, then one byte per glyph row in code order. Loading and printing
 * share the global Offscreen and Screen state, so a graphics mode is set before a font is loaded.
 * The last test works without the fixture because it boots its own memory sizes.
 */
#include "imagefiles/font_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/library_procs.h"
#include "offscreen/offscreen_state.h"
#include "gfx/mode_select.h"
#include "offscreen/table_block.h"
#include "tests/offscreen/offscreen_support.h"
#include "video/framebuffer.h"
#include "video/shapes.h"

namespace {

using machine::Request;

constexpr int GlyphHeight = 16;

// Row r of character c in the test font: different for every code and row.
uint8_t GlyphRow(int c, int r) { return static_cast<uint8_t>(c * 5 + r * 17 + (c >> 3)); }

class FontFileTest : public rvtest::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    // The running test's name is part of the folder name, so two tests of this fixture never share
    // files.
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("rv_font_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    int16_t depth = 8;
    SetMode640x480(depth);
  }
  void TearDown() override {
    OffscreenTest::TearDown();
    std::filesystem::remove_all(folder_);
  }

  // An 8 x 16 font file of exactly 4100 bytes.
  std::string WriteFont() {
    // Width 8 and height 16, low byte first; with 256 * 16 glyph rows after them that makes 4 +
    // 4096 = 4100 bytes.
    std::vector<uint8_t> bytes{8, 0, GlyphHeight, 0};
    for (int c = 0; c < 256; ++c)
      for (int r = 0; r < GlyphHeight; ++r) bytes.push_back(GlyphRow(c, r));
    const std::string name = (folder_ / "test.fnt").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // caller loads it.
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return name;
  }

  std::filesystem::path folder_;
};

TEST_F(FontFileTest, LoadedFontDrawsEveryCodeFromItsOwnGlyph) {
  LoadFontFile(WriteFont());
  EXPECT_EQ(Offscreen.UserFontLoaded, 1);
  const CurrentFont rom = Screen.CurrentFont;
  // Code 0 ends a text: PrintText can draw codes 1 to 255.
  std::string codes;
  for (int c = 1; c < 256; ++c) codes.push_back(static_cast<char>(c));
  constexpr int PerLine = 64;
  // 255 codes take four lines: three of 64 and a last one of 63, where substr stops at the end of
  // the string.
  for (int line = 0; line * PerLine < 255; ++line)
    PrintText(0, int16_t(line * GlyphHeight), std::string_view(codes).substr(size_t(line * PerLine), PerLine), 15, 0);
  for (int c = 1; c < 256; ++c) {
    // Code 66, for example, is the second cell of the second line: left 8, top 16.
    const int left = ((c - 1) % PerLine) * 8, top = ((c - 1) / PerLine) * GlyphHeight;
    for (int r = 0; r < GlyphHeight; ++r)
      for (int bit = 0; bit < 8; ++bit) {
        // The highest bit of a row byte is the leftmost pixel.
        const int32_t expected = (GlyphRow(c, r) >> (7 - bit)) & 1 ? 15 : 0;
        ASSERT_EQ(GetPixel(int16_t(left + bit), int16_t(top + r)), expected) << "code " << c << " row " << r;
      }
  }
  EXPECT_EQ(Screen.CurrentFont.Table.Segment, rom.Table.Segment) << "the ROM font is current again after the call";
  EXPECT_EQ(Screen.CurrentFont.FontHeight, rom.FontHeight);
}

TEST_F(FontFileTest, EveryPrintCopiesTheWholeArea) {
  LoadFontFile(WriteFont());
  // The log starts after the load, so only moves made by the two prints are counted.
  rvtest::StartRequestLog();
  PrintText(0, 0, "ab", 15, -1);
  PrintText(0, 20, "c", 15, -1);
  const auto moves = rvtest::LoggedOf(Request::XmsMove);
  ASSERT_EQ(moves.size(), 2u);
  for (const auto& move : moves) EXPECT_EQ(move.A, 4100u);
}

TEST_F(FontFileTest, MissingFileIsCreatedAndItsFontDrawsNothing) {
  const std::string name = (folder_ / "nofont").string();  // no extension is added
  LoadFontFile(name);
  EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_EQ(std::filesystem::file_size(name), 0u);
  PrintText(10, 10, "ABC", 15, 4);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(GetPixel(int16_t(x), int16_t(y)), 0);
  platform::ConventionalBuffer area(UserFontAreaBytes);
  // A nonzero fill beforehand proves that the zeros found below were written by LoadUserFont.
  std::ranges::fill(area.Bytes(), uint8_t{0xCC});
  ASSERT_TRUE(LoadUserFont(area.Address()));
  EXPECT_TRUE(std::ranges::all_of(area.Bytes(), [](uint8_t b) { return b == 0; })) << "width and height 0";
}

TEST_F(FontFileTest, SecondLoadReplacesTheFirstFont) {
  LoadFontFile(WriteFont());
  const std::string shorter = (folder_ / "short.fnt").string();
  // 8 x 1 cells, only "A" (at 4 + 65) has a pixel; the missing bytes are 0.
  std::string bytes{8, 0, 1, 0};
  // With one row per glyph, code c lies at offset 4 + c, so the byte pushed next lands at 69, the
  // row of "A".
  bytes.resize(4 + 'A');
  bytes.push_back(char(0x80));
  std::ofstream(shorter, std::ios::binary) << bytes;
  LoadFontFile(shorter);
  PrintText(0, 0, "AB", 15, 4);
  EXPECT_EQ(GetPixel(0, 0), 15) << "the glyph of the second file";
  EXPECT_EQ(GetPixel(1, 0), 4);
  EXPECT_EQ(GetPixel(8, 0), 4) << "B is blank now";
  EXPECT_EQ(GetPixel(0, 1), 0) << "cells are one row high";
}

TEST_F(FontFileTest, UnopenableNameEndsTheProgram) {
  EXPECT_EQ(rvtest::RunToEnd([&] { LoadFontFile(folder_.string()); }), 1) << "a folder";
  EXPECT_EQ(rvtest::LastConsoleLine(), "Cannot open " + folder_.string());
}

TEST(FontFileAbsentXms, PrintKeepsTheRomFont) {
  rvtest::BootMemory(4096, 0);
  int16_t depth = 8;
  SetMode640x480(depth);
  PrintText(0, 0, "M", 15, 0);
  std::vector<int32_t> rom;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) rom.push_back(GetPixel(int16_t(x), int16_t(y)));
  const std::string name = ::testing::TempDir() + "rv_font_absent_xms";
  LoadFontFile(name);
  std::filesystem::remove(name);
  // Paints over the first "M", so the comparison cannot pass on pixels left from before the load.
  FillBox(0, 0, 7, 15, 3);
  PrintText(0, 0, "M", 15, 0);
  std::vector<int32_t> after;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) after.push_back(GetPixel(int16_t(x), int16_t(y)));
  EXPECT_EQ(after, rom);
}

}  // namespace
