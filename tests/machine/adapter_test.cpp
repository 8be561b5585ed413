// The emulated display adapter: its VESA and standard BIOS, the VGA ports,
// the picture it shows, and the profiles that describe it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "machine/devices.h"
#include "machine/display.h"
#include "machine/machine.h"
#include "machine/profile.h"
#include "platform/ports.h"
#include "platform/realmode.h"
#include "platform/video_bios.h"
#include "tests/support/machine_test.h"
#include "tests/support/png_read.h"
#include "tests/support/request_log.h"

namespace {

using machine::Request;
using rvtest::PixelAt;
using platform::VbeFailed;
using platform::VbeSuccess;

using Block = std::array<uint8_t, 256>;

// Fields in the VESA blocks are little-endian: bytes 00h 02h at offset 04h give 0200h. The shift
// binds tighter than the OR, so no inner parentheses are needed; `at + 1` must stay below 256.
uint16_t Word(const Block& block, size_t at) { return static_cast<uint16_t>(block[at] | block[at + 1] << 8); }

// A block full of one known byte works as a marker: after a call, any byte that still holds it was
// probably not written, and a comparison with a fresh copy shows whether the call touched
// anything.
Block Filled(uint8_t value) {
  Block block;
  block.fill(value);
  return block;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. When the call
// fails, the test goes on with whatever the block then holds, zeros if nothing was written.
Block ModeInfo(uint16_t mode) {
  Block info = Filled(0);
  EXPECT_EQ(platform::VbeGetModeInfo(mode, info), VbeSuccess) << std::hex << mode;
  return info;
}

// Returns nothing so that ASSERT compiles here. A failed ASSERT leaves only this helper; the
// calling test carries on in whatever mode is then current.
void SetVesaMode(uint16_t mode) { ASSERT_EQ(platform::VbeSetMode(mode), VbeSuccess) << std::hex << mode; }

// The DAC is one flat run of red, green, blue bytes, so entry 254 starts at byte 762. Values are
// the 6-bit ones the ports take, 0 to 63, not the 0 to 255 of a captured picture. The index is not
// checked.
std::array<uint8_t, 3> DacEntry(int index) {
  const auto& dac = machine::DacEntries();
  return {dac[size_t(index) * 3], dac[size_t(index) * 3 + 1], dac[size_t(index) * 3 + 2]};
}

class AdapterTest : public rvtest::MachineTest {};

// --- VESA controller and mode information ----------------------------------

TEST_F(AdapterTest, ControllerInfoPointsAtTheRomModeList) {
  // With a nonzero filler, a field the call leaves out reads A5A5h and cannot pass for a valid
  // zero.
  Block info = Filled(0xA5);
  ASSERT_EQ(platform::VbeGetControllerInfo(info), VbeSuccess);
  EXPECT_EQ(std::memcmp(info.data(), "VESA", 4), 0);
  EXPECT_EQ(Word(info, 0x04), 0x0200);
  EXPECT_EQ(Word(info, 0x12), 128) << "8 MB in 64 KB units";

  // Real-mode far pointers are stored offset first, segment second, while FarAddress is built
  // segment first; hence the higher word, 08h, is read before 06h.
  const platform::FarAddress oem{Word(info, 0x08), Word(info, 0x06)};
  // 25 characters and the terminating zero. The read overwrites the whole array, so the zero that
  // ends the string has to come from the ROM.
  std::array<uint8_t, 26> name{};
  platform::ReadReal(oem, name);
  EXPECT_STREQ(reinterpret_cast<const char*>(name.data()), "retrovga emulated adapter");

  // The list holds exactly the profile's modes, FFFFh-terminated.
  platform::FarAddress entry{Word(info, 0x10), Word(info, 0x0E)};
  std::vector<uint16_t> listed;
  for (;;) {
    std::array<uint8_t, 2> word{};
    platform::ReadReal(entry, word);
    const uint16_t mode = static_cast<uint16_t>(word[0] | word[1] << 8);
    // The size limit ends the loop if the terminator is never found; the size comparison below
    // then reports the failure instead of the test hanging.
    if (mode == 0xFFFF || listed.size() > 1024) break;
    listed.push_back(mode);
    // Only the offset moves, so the list has to lie within one segment. The cast is needed because
    // the addition is done in int.
    entry.Offset = static_cast<uint16_t>(entry.Offset + 2);
  }
  const auto& modes = machine::CurrentProfile().Modes;
  ASSERT_EQ(listed.size(), modes.size());
  for (size_t i = 0; i < modes.size(); ++i) EXPECT_EQ(listed[i], modes[i].Number);
}

TEST_F(AdapterTest, ModeInfoFields) {
  // One row per mode, with the values its information block must hold.
  struct Case {
    uint16_t Mode, Width, Height;
    uint8_t Bits, Model, Pages;
    uint16_t BytesPerLine;
    std::array<uint8_t, 8> Masks;  // red, green, blue, reserved: size, position
  };
  // Pages is the number of extra pages, one less than fit in 8 MB. For 640x480x8, 8388608 / 307200
  // gives 27 whole pages, so 26; for 1280x1024x32, 5242880 bytes fit once, so 0. Model 4 is packed
  // pixels and 6 direct colour.
  const Case cases[] = {
      {0x101, 640, 480, 8, 4, 26, 640, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0x150, 320, 200, 8, 4, 130, 320, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0x10D, 320, 200, 15, 6, 64, 640, {5, 10, 5, 5, 5, 0, 1, 15}},
      {0x111, 640, 480, 16, 6, 12, 1280, {5, 11, 6, 5, 5, 0, 0, 0}},
      {0x11B, 1280, 1024, 32, 6, 0, 5120, {8, 16, 8, 8, 8, 0, 8, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Mode);
    const Block info = ModeInfo(c.Mode);
    // The mask picks bits 0, 1, 3 and 4: supported, extended information present, colour,
    // graphics. Bit 2, text output through the BIOS, is left open.
    EXPECT_EQ(Word(info, 0x00) & 0x1B, 0x1B) << "supported colour graphics mode";
    EXPECT_EQ(info[0x02] & 0x07, 0x07) << "window A readable and writeable";
    // Granularity at 04h and window size at 06h are both in KB; 08h is the segment of window A.
    EXPECT_EQ(Word(info, 0x04), 64);
    EXPECT_EQ(Word(info, 0x06), 64);
    EXPECT_EQ(Word(info, 0x08), 0xA000);
    EXPECT_EQ(Word(info, 0x10), c.BytesPerLine);
    EXPECT_EQ(Word(info, 0x12), c.Width);
    EXPECT_EQ(Word(info, 0x14), c.Height);
    EXPECT_EQ(info[0x18], 1);
    EXPECT_EQ(info[0x19], c.Bits);
    EXPECT_EQ(info[0x1B], c.Model);
    EXPECT_EQ(info[0x1D], c.Pages);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(info[0x1F + i], c.Masks[i]) << "mask byte " << i;
    EXPECT_EQ(Word(info, 0x28), 0) << "no linear frame buffer";
  }
}

TEST_F(AdapterTest, ModeInfoForAnUnlistedModeLeavesTheBufferAsItWas) {
  // 4101h and 8101h are the listed mode 101h with a flag bit set. The flags belong to the mode set
  // call; here they are not stripped, so the number is simply unknown.
  for (const uint16_t mode : {0x13, 0x102, 0x400, 0x4101, 0x8101}) {
    Block info = Filled(0x5A);
    EXPECT_EQ(platform::VbeGetModeInfo(mode, info), VbeFailed) << std::hex << mode;
    EXPECT_EQ(info, Filled(0x5A)) << std::hex << mode;
  }
}

TEST(AdapterProfiles, Gran4kReportsItsGranularityAndRefusesWindowsPastMemory) {
  rvtest::BootFresh("gran4k");
  EXPECT_EQ(Word(ModeInfo(0x101), 0x04), 4);
  // Position 2047 starts at 8188 KB, the last 4 KB of memory. A position is judged by where the
  // window starts, not by whether a full window fits behind it.
  EXPECT_EQ(platform::VbeSetWindow(0, 2047), VbeSuccess);
  EXPECT_EQ(platform::VbeSetWindow(0, 2048), VbeFailed) << "4 KB x 2048 = 8 MB, the end of memory";
  uint16_t position = 0;
  // The refused call before this must leave the last accepted position in place.
  platform::VbeGetWindow(0, position);
  EXPECT_EQ(position, 2047);
}

TEST(AdapterProfiles, NoVesaBiosAnswersNothing) {
  rvtest::BootFresh("novesa");
  Block info = Filled(0x33);
  // With no VESA BIOS to answer, the status is the function number that went in: 4F00h, 4F01h and
  // 4F02h come back unchanged. None of them equals the success code, which is how a caller can
  // tell.
  EXPECT_EQ(platform::VbeGetControllerInfo(info), 0x4F00);
  EXPECT_EQ(platform::VbeGetModeInfo(0x101, info), 0x4F01);
  EXPECT_EQ(info, Filled(0x33));
  EXPECT_EQ(platform::VbeSetMode(0x101), 0x4F02);
  // The unanswered mode set must also leave the boot text mode active.
  EXPECT_TRUE(machine::TextModeActive());
  // The standard BIOS is still there.
  platform::BiosSetMode(0x13);
  EXPECT_FALSE(machine::TextModeActive());
}

TEST(AdapterProfiles, VgaHasNo256Colour320x200VesaMode) {
  rvtest::BootFresh("vga");
  for (const auto& mode : machine::CurrentProfile().Modes)
    EXPECT_FALSE(mode.Width == 320 && mode.Height == 200 && mode.BitsPerPixel == 8) << std::hex << mode.Number;
  // Keeps the check above meaningful: the small mode is absent although the adapter does have a
  // VESA BIOS, unlike the novesa profile.
  EXPECT_TRUE(machine::CurrentProfile().HasVesa);
}

// --- Mode sets ---------------------------------------------------------------

TEST_F(AdapterTest, ModeSetClearsMemoryUnlessAskedToKeepIt) {
  SetVesaMode(0x101);
  // This view is taken once and used across three mode sets, so the test relies on video memory
  // staying at the same place.
  auto memory = machine::VideoMemory();
  memory[0] = 7;
  // The last byte lies far outside the visible 640x480 page, so clearing only the screen would not
  // pass.
  memory[memory.size() - 1] = 9;
  SetVesaMode(0x8103);  // bit 15: keep
  EXPECT_EQ(memory[0], 7);
  EXPECT_EQ(memory[memory.size() - 1], 9);
  uint16_t mode = 0;
  platform::VbeGetMode(mode);
  // The keep flag is not part of the reported mode: setting 8103h reads back as 103h.
  EXPECT_EQ(mode, 0x103);
  SetVesaMode(0x101);
  EXPECT_EQ(memory[0], 0);
  EXPECT_EQ(memory[memory.size() - 1], 0);
}

// Sets up a mode, a window position and a byte of memory, all different from their reset values,
// then checks after each refusal that none of the three moved.
TEST_F(AdapterTest, RefusedModeSetsChangeNothing) {
  SetVesaMode(0x101);
  platform::VbeSetWindow(0, 3);
  machine::VideoMemory()[5] = 1;
  // 4101h is mode 101h with bit 14, which asks for a linear frame buffer; 102h is not in the
  // profile; 0007h goes to the standard modes and is not accepted there.
  for (const uint16_t bits : {0x4101, 0x102, 0x0007}) {
    EXPECT_EQ(platform::VbeSetMode(bits), VbeFailed) << std::hex << bits;
    uint16_t mode = 0, position = 0;
    platform::VbeGetMode(mode);
    platform::VbeGetWindow(0, position);
    EXPECT_EQ(mode, 0x101);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(machine::VideoMemory()[5], 1);
  }
}

TEST_F(AdapterTest, CurrentModeFollowsStandardAndVesaSets) {
  uint16_t mode = 0;
  platform::VbeGetMode(mode);
  EXPECT_EQ(mode, 3) << "boots in 80x25 text";
  // The VESA query also reports modes set through the standard BIOS, so both paths share one
  // current mode.
  for (const uint8_t standard : {0x13, 0x12, 0x03}) {
    platform::BiosSetMode(standard);
    platform::VbeGetMode(mode);
    EXPECT_EQ(mode, standard);
  }
  SetVesaMode(0x13);  // numbers below 100h go to the standard mode set
  platform::VbeGetMode(mode);
  EXPECT_EQ(mode, 0x13);
  platform::BiosSetMode(0x6A);  // unknown: ignored
  platform::VbeGetMode(mode);
  EXPECT_EQ(mode, 0x13);
}

TEST_F(AdapterTest, ModeSetResetsWindowsLineAndStart) {
  SetVesaMode(0x101);
  // Each value set here differs from its reset value, so a mode set that forgets one of them is
  // caught below.
  platform::VbeSetWindow(0, 5);
  platform::VbeSetWindow(1, 6);
  uint16_t bytes = 0, pixels = 0, lines = 0;
  platform::VbeSetScanLineLength(1024, bytes, pixels, lines);
  platform::VbeSetDisplayStart(8, 100);
  SetVesaMode(0x111);
  // Starting at 1 makes sure the zeros checked below were written by the getters.
  uint16_t a = 1, b = 1, x = 1, y = 1;
  platform::VbeGetWindow(0, a);
  platform::VbeGetWindow(1, b);
  platform::VbeGetScanLineLength(bytes, pixels, lines);
  platform::VbeGetDisplayStart(x, y);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  // 640 pixels of 2 bytes each. The line count is the whole of memory divided by that, 6553, not
  // the 480 visible lines.
  EXPECT_EQ(bytes, 1280);
  EXPECT_EQ(pixels, 640);
  EXPECT_EQ(lines, 8 * 1024 * 1024 / 1280);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// --- Windows, scan lines, display start ----------------------------------------

TEST_F(AdapterTest, WindowShowsMemoryFromPositionTimesGranularity) {
  SetVesaMode(0x101);
  auto memory = machine::VideoMemory();
  memory[127 * 65536 + 65535] = 0x42;  // last byte of memory
  EXPECT_EQ(platform::VbeSetWindow(0, 127), VbeSuccess);
  // Taken after the window has moved. Position 127 x 64 KB is byte 8323072, so offset 65535 of the
  // view is the byte written above.
  auto view = machine::WindowView();
  ASSERT_EQ(view.size(), 65536u);
  EXPECT_EQ(view[65535], 0x42);
  EXPECT_EQ(platform::VbeSetWindow(0, 128), VbeFailed) << "starts at the end of memory";
  EXPECT_EQ(platform::VbeSetWindow(2, 0), VbeFailed) << "there are only windows A and B";
  uint16_t position = 0;
  platform::VbeGetWindow(0, position);
  EXPECT_EQ(position, 127);
}

TEST_F(AdapterTest, ScanLineLengthIsGrantedOnlyWhenItFits) {
  SetVesaMode(0x101);  // 640x480x8 in 8 MB
  // Pixels is the length in force after the call, granted or not. A refused row expects the length
  // of the last granted row before it, so the order of the rows matters.
  struct Case {
    uint16_t Ask;
    bool Granted;
    uint16_t Pixels;
  };
  const Case cases[] = {
      {1024, true, 1024},   // 8192 lines
      {600, false, 1024},   // narrower than the mode: the last grant stays
      {17476, true, 17476},  // 17476 x 480 bytes still fit in 8 MB
      {17477, false, 17476},  // 17477 x 480 bytes do not
      {640, true, 640},
  };
  for (const Case& c : cases) {
    uint16_t bytes = 0, pixels = 0, lines = 0;
    EXPECT_EQ(platform::VbeSetScanLineLength(c.Ask, bytes, pixels, lines), c.Granted ? VbeSuccess : VbeFailed) << c.Ask;
    // The outputs are checked for refused requests too: they report the length still in force. At
    // 8 bits per pixel, bytes and pixels are the same number.
    EXPECT_EQ(pixels, c.Pixels) << c.Ask;
    EXPECT_EQ(bytes, c.Pixels) << c.Ask;
    // The line count is returned in 16 bits, hence the cap. These rows stay below it: 640 gives
    // 13107 lines and 17476 gives exactly the 480 the mode needs.
    EXPECT_EQ(lines, std::min<uint32_t>(65535, 8 * 1024 * 1024 / c.Pixels)) << c.Ask;
    uint16_t getBytes = 0, getPixels = 0, getLines = 0;
    platform::VbeGetScanLineLength(getBytes, getPixels, getLines);
    EXPECT_EQ(getPixels, pixels);
    EXPECT_EQ(getBytes, bytes);
    EXPECT_EQ(getLines, lines);
  }
  // 320x240x32: 8192 pixels would fit in memory but be 32768 bytes per line.
  SetVesaMode(0x154);
  uint16_t bytes = 0, pixels = 0, lines = 0;
  // 8191 x 4 = 32764 bytes, the longest line granted at 32 bits per pixel.
  EXPECT_EQ(platform::VbeSetScanLineLength(8191, bytes, pixels, lines), VbeSuccess);
  EXPECT_EQ(bytes, 32764);
  EXPECT_EQ(platform::VbeSetScanLineLength(8192, bytes, pixels, lines), VbeFailed);
  EXPECT_EQ(pixels, 8191);
  // 1280x1024x8: lines of 8192 bytes fill the 8 MB exactly.
  SetVesaMode(0x107);
  EXPECT_EQ(platform::VbeSetScanLineLength(8192, bytes, pixels, lines), VbeSuccess);
  EXPECT_EQ(platform::VbeSetScanLineLength(8193, bytes, pixels, lines), VbeFailed);
  EXPECT_EQ(pixels, 8192);
}

TEST_F(AdapterTest, DisplayStartIsRefusedPastTheEndOfMemory) {
  SetVesaMode(0x101);
  EXPECT_EQ(platform::VbeSetDisplayStart(10, 480), VbeSuccess);
  EXPECT_EQ(platform::VbeSetDisplayStart(0, 13108), VbeFailed) << "13108 x 640 is past 8 MB";
  uint16_t x = 0, y = 0;
  EXPECT_EQ(platform::VbeGetDisplayStart(x, y), VbeSuccess);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 480);
}

// --- Palette and DAC ports --------------------------------------------------

TEST_F(AdapterTest, DefaultPaletteWellKnownEntries) {
  // Samples of each part of the standard 256-colour palette, in 6-bit values: the 16 text colours,
  // the grey ramp from 16 to 31, the hue groups from 32 to 247 and the black entries at the end.
  const std::pair<int, std::array<uint8_t, 3>> known[] = {
      {0, {0, 0, 0}},     {1, {0, 0, 42}},    {6, {42, 21, 0}},   {7, {42, 42, 42}}, {8, {21, 21, 21}},
      {15, {63, 63, 63}}, {16, {0, 0, 0}},    {21, {17, 17, 17}}, {24, {28, 28, 28}}, {31, {63, 63, 63}},
      {32, {0, 0, 63}},   {36, {63, 0, 63}},  {40, {63, 0, 0}},   {44, {63, 63, 0}}, {48, {0, 63, 0}},
      {55, {0, 16, 63}},  {56, {31, 31, 63}}, {104, {0, 0, 28}},  {176, {0, 0, 16}}, {247, {11, 12, 16}},
      {248, {0, 0, 0}},   {255, {0, 0, 0}},
  };
  platform::BiosSetMode(0x13);
  for (const auto& [index, rgb] : known) EXPECT_EQ(DacEntry(index), rgb) << "entry " << index;
}

TEST_F(AdapterTest, DacWritesAdvanceAfterBlueAndWrapAt255) {
  // One index write is followed by nine data bytes: the adapter counts red, green, blue itself and
  // moves to the next entry after each third byte.
  platform::OutPort(platform::PortDacWriteIndex, 254);
  for (const uint8_t value : {1, 2, 3, 4, 5, 6, 0xC7, 8, 9}) platform::OutPort(platform::PortDacData, value);
  EXPECT_EQ(DacEntry(254), (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(DacEntry(255), (std::array<uint8_t, 3>{4, 5, 6}));
  // C7h keeps only its low six bits, which gives 7.
  EXPECT_EQ(DacEntry(0), (std::array<uint8_t, 3>{7, 8, 9})) << "wrapped, masked to 6 bits";

  // Reading has its own index port but steps the same way, so six reads from entry 255 continue
  // into entry 0.
  platform::OutPort(platform::PortDacReadIndex, 255);
  std::array<uint8_t, 6> read{};
  for (auto& value : read) value = platform::InPort(platform::PortDacData);
  EXPECT_EQ(read, (std::array<uint8_t, 6>{4, 5, 6, 7, 8, 9}));

  platform::BiosSetMode(0x13);
  EXPECT_EQ(DacEntry(0), (std::array<uint8_t, 3>{0, 0, 0})) << "a mode set reloads the default palette";
}

TEST_F(AdapterTest, InputStatusShowsTheRetraceAsTimePasses) {
  // The machine boots inside a retrace. Each read of the port advances the emulated clock, so this
  // loop ends without any other source of time.
  while (platform::InPort(platform::PortInputStatus1) & platform::RetraceBit) {
  }
  EXPECT_FALSE(machine::InRetrace()) << "the retrace at boot is over";
  const uint64_t before = machine::Now();
  uint64_t polls = 0;
  uint8_t status = 0;
  do {
    ++polls;
    status = platform::InPort(platform::PortInputStatus1);
  } while (!(status & platform::RetraceBit));
  // Bit 3 is the retrace and bit 0 says the display is disabled.
  EXPECT_EQ(status, 0x09) << "display disabled during the retrace too";
  EXPECT_TRUE(machine::InRetrace());
  // Emulated time moves only by the cost of the reads, so the elapsed time is an exact product.
  EXPECT_EQ(machine::Now() - before, polls * machine::PollCost) << "each read is one poll";
  // The clock divided by the period, rounded down, numbers the refreshes from 0. The boot retrace
  // belongs to refresh 0 and this one to refresh 1.
  EXPECT_EQ(machine::Now() / machine::RefreshPeriod(), 1u) << "the next refresh";
}

// --- Fonts -------------------------------------------------------------------

TEST_F(AdapterTest, FontAddressesReachTheRomGlyphs) {
  struct Case {
    uint8_t Selector;
    uint16_t Height;
  };
  // The selector picks the font and does not equal its height: 03h is 8x8, 02h is 8x14 and 06h is
  // 8x16.
  for (const Case c : {Case{0x03, 8}, Case{0x02, 14}, Case{0x06, 16}}) {
    SCOPED_TRACE(c.Height);
    const platform::FarAddress table = platform::BiosGetFontAddress(c.Selector);
    EXPECT_EQ(table.Segment, 0xC000);
    std::vector<uint8_t> glyphs(size_t{256} * c.Height);
    platform::ReadReal(table, glyphs);
    // Glyphs are packed by character code with one byte per row, so a glyph starts at code x
    // height: 'A' in the 8x16 font is at 65 x 16 = 1040.
    const auto glyph = [&](int code) { return std::span(glyphs).subspan(size_t(code) * c.Height, c.Height); };
    for (uint8_t row : glyph(0)) EXPECT_EQ(row, 0) << "code 0 is blank";
    for (uint8_t row : glyph(' ')) EXPECT_EQ(row, 0);
    int letterRows = 0;
    for (uint8_t row : glyph('A')) letterRows += row != 0;
    // Only asks for ink in at least half of the rows, so it holds for all three heights without
    // fixing the exact shape.
    EXPECT_GE(letterRows, c.Height / 2) << "'A' has a shape";
    // Code 0DBh, the full block, lies past the first 128 glyphs.
    for (uint8_t row : glyph(0xDB)) EXPECT_EQ(row, 0xFF);
  }
  // A selector for which there is no font here gives the address 0:0, which a caller has to check
  // before reading.
  const platform::FarAddress none = platform::BiosGetFontAddress(0x04);
  EXPECT_EQ(none.Segment, 0);
  EXPECT_EQ(none.Offset, 0);
}

TEST_F(AdapterTest, LetterAIn8x16HasItsKnownRows) {
  const platform::FarAddress table = platform::BiosGetFontAddress(0x06);
  std::array<uint8_t, 16> a{};
  platform::ReadReal({table.Segment, static_cast<uint16_t>(table.Offset + 'A' * 16)}, a);
  // Apex, crossbar and legs of the capital A.
  EXPECT_EQ(a[2], 0x10);
  EXPECT_EQ(a[3], 0x38);
  EXPECT_EQ(a[7], 0xFE);
  EXPECT_EQ(a[11], 0xC6);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[15], 0);
}

// --- The picture shown ---------------------------------------------------------

TEST_F(AdapterTest, CaptureUnpacksDirectColourPixels) {
  // Stored holds the pixel's bytes in memory order, low byte first.
  struct Case {
    uint16_t Mode;
    std::vector<uint8_t> Stored;
    std::array<uint8_t, 3> Rgb;
  };
  // Channels are stretched to the full 0 to 255 range: 31 becomes 255, 16 of 31 becomes 132 and 1
  // of 63 becomes 4. A plain shift would give 248 and 128 for the first two.
  const Case cases[] = {
      {0x10D, {0x00, 0x7C}, {255, 0, 0}},     // 15-bit red 31
      {0x10D, {0x10, 0x42}, {132, 132, 132}},  // 15-bit 16,16,16
      {0x111, {0xFF, 0xFF}, {255, 255, 255}},
      {0x111, {0xE0, 0x07}, {0, 255, 0}},     // 16-bit green 63
      {0x111, {0x20, 0x00}, {0, 4, 0}},       // 16-bit green 1
      {0x112, {0x56, 0x34, 0x12, 0x00}, {0x12, 0x34, 0x56}},
  };
  for (const Case& c : cases) {
    SetVesaMode(c.Mode);
    auto memory = machine::VideoMemory();
    // Has to come after the mode set, which clears memory. That clearing also makes the
    // neighbouring pixel black, so the second check shows that the pixel took no more or fewer
    // bytes than it should.
    std::copy(c.Stored.begin(), c.Stored.end(), memory.begin());
    const machine::Picture picture = machine::CaptureDisplay();
    EXPECT_EQ(PixelAt(picture, 0, 0), c.Rgb) << std::hex << c.Mode;
    EXPECT_EQ(PixelAt(picture, 1, 0), (std::array<uint8_t, 3>{0, 0, 0}));
  }
}

TEST_F(AdapterTest, CaptureFollowsDisplayStartAndLineLength) {
  SetVesaMode(0x150);  // 320x200x8
  uint16_t bytes = 0, pixels = 0, lines = 0;
  platform::VbeSetScanLineLength(400, bytes, pixels, lines);
  // The picture now starts at byte 200 x 400 + 4 = 80004.
  platform::VbeSetDisplayStart(4, 200);
  auto memory = machine::VideoMemory();
  memory[200 * 400 + 4] = 15;      // first pixel shown
  // Rows are 400 bytes apart although only 320 are shown; stepping by the visible width would miss
  // this pixel.
  memory[201 * 400 + 4 + 1] = 1;   // (1, 1) of the picture
  const machine::Picture picture = machine::CaptureDisplay();
  ASSERT_EQ(picture.Width, 320);
  ASSERT_EQ(picture.Height, 200);
  EXPECT_EQ(PixelAt(picture, 0, 0), (std::array<uint8_t, 3>{255, 255, 255}));
  // Colour 1 has a blue of 42 out of 63 in the DAC, which becomes 170 out of 255.
  EXPECT_EQ(PixelAt(picture, 1, 1), (std::array<uint8_t, 3>{0, 0, 170}));
}

TEST_F(AdapterTest, CaptureShowsMemoryPastTheEndAsBlack) {
  SetVesaMode(0x150);
  auto memory = machine::VideoMemory();
  // White everywhere, so any black in the picture can only come from outside memory.
  std::fill(memory.begin(), memory.end(), uint8_t{15});
  // 8 MB = 26214 lines of 320 and 128 bytes: the first line shown is cut short.
  ASSERT_EQ(platform::VbeSetDisplayStart(0, 26214), VbeSuccess);
  const machine::Picture picture = machine::CaptureDisplay();
  const std::array<uint8_t, 3> white{255, 255, 255}, black{0, 0, 0};
  EXPECT_EQ(PixelAt(picture, 0, 0), white);
  EXPECT_EQ(PixelAt(picture, 127, 0), white);
  EXPECT_EQ(PixelAt(picture, 128, 0), black);
  EXPECT_EQ(PixelAt(picture, 0, 1), black);
}

TEST_F(AdapterTest, CaptureSizesByScreen) {
  struct Case {
    uint8_t Mode;
    uint16_t Width, Height;
  };
  // Text modes are measured in pixels: 80 x 25 cells of 8x16 make 640x400, and 40 columns make
  // 320x400.
  for (const Case c : {Case{0x03, 640, 400}, Case{0x01, 320, 400}, Case{0x12, 640, 480}, Case{0x13, 320, 200}}) {
    platform::BiosSetMode(c.Mode);
    uint16_t width = 0, height = 0;
    machine::DisplaySize(width, height);
    EXPECT_EQ(width, c.Width) << int(c.Mode);
    EXPECT_EQ(height, c.Height) << int(c.Mode);
    EXPECT_EQ(machine::DisplayModeLines(), c.Height);
    const machine::Picture picture = machine::CaptureDisplay();
    EXPECT_EQ(picture.Rgb.size(), size_t{c.Width} * c.Height * 3);
  }
}

TEST_F(AdapterTest, CaptureDrawsTextCellsInAttributeColours) {
  // No mode is set first: the test draws into the text mode the machine boots in. Each cell is a
  // character byte followed by its attribute.
  auto text = machine::TextBuffer();
  text[0] = 0xDB;  // full block
  text[1] = 0x1E;  // yellow on blue
  text[2] = ' ';
  text[3] = 0x1E;
  const machine::Picture picture = machine::CaptureDisplay();
  EXPECT_EQ(PixelAt(picture, 0, 0), (std::array<uint8_t, 3>{255, 255, 85}));
  // The opposite corner of the 8x16 cell, which shows that the full block fills all of it.
  EXPECT_EQ(PixelAt(picture, 7, 15), (std::array<uint8_t, 3>{255, 255, 85}));
  // The second cell is a space with the same attribute, so only its background, blue, is seen.
  EXPECT_EQ(PixelAt(picture, 8, 0), (std::array<uint8_t, 3>{0, 0, 170}));
  EXPECT_EQ(PixelAt(picture, 16, 0), (std::array<uint8_t, 3>{0, 0, 0})) << "blank cells are grey on black";
}

// Bit 7 is the blink bit, not a bright background: blinking is not shown.
TEST_F(AdapterTest, CaptureIgnoresTheBlinkBit) {
  auto text = machine::TextBuffer();
  // A space leaves only the background visible. Bits 4 to 6 of F0h give colour 7, light grey at
  // 170; if bit 7 counted as brightness it would be colour 15, at 255.
  text[0] = ' ';
  text[1] = 0xF0;
  const machine::Picture picture = machine::CaptureDisplay();
  EXPECT_EQ(PixelAt(picture, 0, 0), (std::array<uint8_t, 3>{170, 170, 170}));
}

TEST_F(AdapterTest, Mode13ShowsTheFirst64000BytesThroughTheDac) {
  platform::BiosSetMode(0x13);
  // The last visible byte, 63999, written through the window rather than directly into video
  // memory. Entry 40 is pure red.
  machine::WindowView()[320 * 199 + 319] = 40;
  const machine::Picture picture = machine::CaptureDisplay();
  EXPECT_EQ(PixelAt(picture, 319, 199), (std::array<uint8_t, 3>{255, 0, 0}));
}

// A host skips the capture when the watch sees nothing new: every change of
// the picture must show, and pages alike or memory off the screen must not.
TEST_F(AdapterTest, DisplayWatchSeesWhatChangesThePictureAndOnlyThat) {
  // Change runs between the second and the third look, and Seen is what the third must report.
  // Both actions are plain function pointers, so their lambdas cannot capture anything.
  struct Case {
    const char* Name;
    uint16_t Mode;  // a VESA mode, or below 100h a standard one
    void (*Change)();
    bool Seen;
    void (*Before)() = [] {};  // before the first look
  };
  // The bytes of one 320x200 page at 8 bits per pixel. As a compile-time constant it can be used
  // inside the lambdas without a capture.
  constexpr uint32_t Page = 320 * 200;
  const Case cases[] = {
      {"nothing", 0x150, [] {}, false},
      {"the last pixel shown", 0x150, [] { machine::VideoMemory()[Page - 1] = 1; }, true},
      {"a pixel of the page not shown", 0x150, [] { machine::VideoMemory()[Page] = 1; }, false},
      {"a DAC entry in an 8-bit mode", 0x150,
       [] {
         // Memory is all zero after the mode set, so no pixel uses entry 255. The watch still
         // reports the change: in a palette mode any DAC write that alters an entry may count,
         // used or not.
         platform::OutPort(platform::PortDacWriteIndex, 255);
         for (int i = 0; i < 3; ++i) platform::OutPort(platform::PortDacData, 1);
       },
       true},
      {"a DAC entry in a 32-bit mode", 0x112,
       [] {
         // Direct-colour pixels do not go through the DAC, so this must not be reported.
         platform::OutPort(platform::PortDacWriteIndex, 0);
         platform::OutPort(platform::PortDacData, 9);
       },
       false},
      {"a flip to a page alike", 0x150, [] { platform::VbeSetDisplayStart(0, 200); }, false},
      {"a flip to a page that differs", 0x150,
       [] {
         // The last pixel of the second page, which is off the screen until the flip in the next
         // line brings it in.
         machine::VideoMemory()[2 * Page - 1] = 1;
         platform::VbeSetDisplayStart(0, 200);
       },
       true},
      {"the display start by one pixel, onto a byte off the screen", 0x150,
       [] {
         // This byte lies just behind the first page. Moving the start by one pixel makes it the
         // last one shown, byte 199 x 320 + 1 + 319 = 64000; without it both pictures would be all
         // colour 0.
         machine::VideoMemory()[Page] = 1;
         platform::VbeSetDisplayStart(1, 0);
       },
       true},
      {"another mode of the same size", 0x150, [] { SetVesaMode(0x10E); }, true},
      {"a text cell's attribute", 0x03, [] { machine::TextBuffer()[80 * 25 * 2 - 1] = 0x1F; }, true},
      {"mode 13h's last pixel", 0x13, [] { machine::VideoMemory()[Page - 1] = 1; }, true},
      // 8 MB hold 26214 lines of 320 and 128 bytes: past them the screen is
      // black, not colour 0.
      {"the display start where video memory ends", 0x150, [] { platform::VbeSetDisplayStart(0, 26214); }, true,
       [] {
         // Makes colour 0 white before the first look. With the default black, the cleared memory
         // and the area past its end would look the same and there would be no change to see.
         platform::OutPort(platform::PortDacWriteIndex, 0);
         for (int i = 0; i < 3; ++i) platform::OutPort(platform::PortDacData, 63);
       }},
  };
  for (const Case& c : cases) {
    if (c.Mode >= 0x100) {
      SetVesaMode(c.Mode);
    } else {
      platform::BiosSetMode(static_cast<uint8_t>(c.Mode));
    }
    c.Before();
    // Created after the mode set and Before, so neither counts as a change. The first look has
    // nothing to compare with and reports a change.
    machine::DisplayWatch watch;
    EXPECT_TRUE(watch.Changed()) << c.Name << ": the first look";
    EXPECT_FALSE(watch.Changed()) << c.Name << ": a second look at the same";
    c.Change();
    EXPECT_EQ(watch.Changed(), c.Seen) << c.Name;
  }
}

// --- Request counting -----------------------------------------------------------

TEST_F(AdapterTest, EveryRequestIsCountedAndLogged) {
  // The nine calls that follow fill the log in order, and the checks below use that order as
  // index: the mode information call is record 0, the mode set record 1.
  rvtest::StartRequestLog();
  Block info{};
  platform::VbeGetModeInfo(0x101, info);
  platform::VbeSetMode(0x101);
  platform::VbeSetWindow(0, 9);
  platform::VbeSetWindow(1, 9);
  platform::VbeSetDisplayStart(3, 4);
  platform::BiosGetFontAddress(0x03);
  platform::OutPort(platform::PortDacWriteIndex, 7);
  // This port has no request kind of its own and is counted as PortOther.
  platform::OutPort(0x3C6, 0xFF);
  platform::InPort(platform::PortInputStatus1);
  EXPECT_EQ(machine::RequestCount(Request::VbeSetWindow), 2u);
  EXPECT_EQ(machine::RequestCount(Request::VbeModeInfo), 1u);
  EXPECT_EQ(machine::RequestCount(Request::BiosFontAddress), 1u);
  EXPECT_EQ(machine::RequestCount(Request::PortOutDacWriteIndex), 1u);
  EXPECT_EQ(machine::RequestCount(Request::PortOther), 1u);
  EXPECT_EQ(machine::RequestCount(Request::PortIn3DA), 1u);
  // A VESA mode set must not also count as a standard one.
  EXPECT_EQ(machine::RequestCount(Request::BiosSetMode), 0u);
  const auto& log = machine::RequestLog();
  // One record for each call. ASSERT, because the lines below index into the log.
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[1].What, Request::VbeSetMode);
  EXPECT_EQ(log[1].A, 0x101u);
  EXPECT_EQ(log[3].What, Request::VbeSetWindow);
  // For a window request A is the window and B the position; for a display start they are x and y.
  EXPECT_EQ(log[3].A, 1u);
  EXPECT_EQ(log[3].B, 9u);
  EXPECT_EQ(log[4].A, 3u);
  EXPECT_EQ(log[4].B, 4u);
  machine::EnableRequestLog(false);
}

// --- Profiles -------------------------------------------------------------------

TEST(AdapterProfiles, ShippedProfilesLoad) {
  for (const char* name : {"default", "novesa", "vga", "gran4k"}) {
    std::string error;
    const auto profile = machine::LoadProfile(name, error);
    // Stops here on failure, because the lines below dereference the profile.
    ASSERT_TRUE(profile) << error;
    EXPECT_EQ(profile->Name, name);
    EXPECT_EQ(profile->VideoMemoryKB, 8192u);
    EXPECT_EQ(profile->EmsKB, 4096u);
    EXPECT_EQ(profile->XmsKB, 16384u);
    for (const auto& mode : profile->Modes) EXPECT_NE(mode.BitsPerPixel, 24);
  }
}

TEST(AdapterProfiles, ParsesKeysAndMasks) {
  std::string error;
  // The text also exercises the syntax: a comment line, a trailing comment, repeated spaces and
  // hexadecimal mode numbers without a prefix. Masks are size:position in the order red, green,
  // blue.
  const auto profile = machine::ParseProfile(
      "# test\n"
      "vesa 1.2\n"
      "oem  Some Card  # trailing comment\n"
      "memory 1024\ngranularity 16\nrefresh 60\nems 0\nxms 2048\n"
      "mode 120 640 480 16 5:0 6:5 5:11\n"
      "mode 121 320 200 15\n",
      "dir/card.profile", error);
  ASSERT_TRUE(profile) << error;
  // The name comes from the path, without its directory and extension.
  EXPECT_EQ(profile->Name, "card");
  // The major version goes in the high byte, as in the controller information block: 1.2 becomes
  // 0102h.
  EXPECT_EQ(profile->VbeVersion, 0x0102);
  // The value may contain spaces, while the blanks around it and the comment are dropped.
  EXPECT_EQ(profile->OemName, "Some Card");
  EXPECT_EQ(profile->VideoMemoryKB, 1024u);
  EXPECT_EQ(profile->GranularityKB, 16);
  EXPECT_EQ(profile->RefreshHz, 60.0);
  EXPECT_EQ(profile->EmsKB, 0u);
  ASSERT_EQ(profile->Modes.size(), 2u);
  EXPECT_EQ(profile->Modes[0].Number, 0x120);
  // Red at bit 0 and blue at bit 11 is the reverse of the usual 16-bit layout, so falling back to
  // default masks would be noticed.
  EXPECT_EQ(profile->Modes[0].RedFieldPosition, 0);
  EXPECT_EQ(profile->Modes[0].BlueFieldPosition, 11);
  EXPECT_EQ(profile->Modes[1].RedMaskSize, 5);
  EXPECT_EQ(profile->Modes[1].RedFieldPosition, 10) << "15-bit defaults to 5:5:5";
}

TEST(AdapterProfiles, ErrorsNameFileAndLine) {
  const rvtest::ProfileErrorCase cases[] = {
      {"memory 8192\nspeed 3\n", "p.profile:2: unknown key 'speed'"},
      {"granularity 3\n", "p.profile:1: granularity must be a power of two from 1 to 64 KB"},
      {"memory 100\n", "p.profile:1: memory must be a multiple of 64 KB"},
      {"mode 101 640 480 24\n", "p.profile:1: bits per pixel must be 4, 8, 15, 16 or 32"},
      {"mode 101 640 480 8\nmode 101 800 600 8\n", "p.profile:2: mode 101 is listed twice"},
      {"mode 0FF 640 480 8\n", "p.profile:1: mode number must be a hexadecimal number from 100 to 400, not '0FF'"},
      // The library looks for modes up to 400h only: 401 could never be set.
      {"mode 401 640 480 8\n", "p.profile:1: mode number must be a hexadecimal number from 100 to 400, not '401'"},
      {"mode 101 640 480 8 3:0 3:3 2:6\n", "p.profile:1: an 8-bit mode has no colour masks"},
      {"mode 101 640 480 16 5:11 6:5 5:12\n", "p.profile:1: a colour mask lies outside the pixel"},
      {"\n\nmode 11B 1280 1024 32\nmemory 1024\n", "p.profile:3: the mode needs more than the 1024 KB of video memory"},
      {"vesa two\n", "p.profile:1: VESA version must be MAJOR.MINOR or none"},
      {"xms\n", "p.profile:1: expected 'xms KB'"},
      {"ems 100\n", "p.profile:1: EMS must be a multiple of 16 KB"},
  };
  rvtest::ExpectProfileErrors(cases, "p.profile");
}

TEST(AdapterProfiles, MissingProfileIsAnError) {
  std::string error;
  // One bare name and one path: in both cases the error must repeat what was asked for.
  EXPECT_FALSE(machine::LoadProfile("no-such-card", error));
  EXPECT_NE(error.find("no-such-card"), std::string::npos) << error;
  EXPECT_FALSE(machine::LoadProfile("/nonexistent/x.profile", error));
  EXPECT_NE(error.find("/nonexistent/x.profile"), std::string::npos) << error;
}

}  // namespace
