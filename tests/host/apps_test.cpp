// The built apps, run as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_dir.h"

namespace {

using rvtest::Outcome;

using rvtest::RunApp;

// GoogleTest builds a new fixture object for each test, so every test gets its own dir_ and the
// scripts and shots of one test are not seen by another. The paths that dir_ returns go straight
// into the argument string given to RunApp.
class HostApps : public testing::Test {
 protected:
  rvtest::TempDir dir_{"rv_apps"};
};

TEST_F(HostApps, VesamodesListsTheDefaultProfile) {
  const Outcome run = RunApp("vesamodes", "--headless --adapter default");
  EXPECT_EQ(run.Status, 0);
  // Only the start of the list is fixed here. The closing newline matters: it makes the second
  // mode a whole line, so longer text after "(101h)" would fail. The split run below is then
  // compared with this whole output, not just with its start.
  EXPECT_TRUE(run.Output.starts_with("640x400 8 Bits (100h)\n640x480 8 Bits (101h)\n")) << run.Output;
  const Outcome split = RunApp("vesamodes", "--headless --adapter split");
  EXPECT_EQ(split.Status, 0);
  EXPECT_EQ(split.Output, run.Output) << "split windows, the same modes";
}

TEST_F(HostApps, VesamodesListsThe2MbCardsPlanarModesToo) {
  const Outcome run = RunApp("vesamodes", "--headless --adapter card2mb");
  EXPECT_EQ(run.Status, 0);
  // The whole list is compared, so a mode added, dropped or moved fails. Lines run in rising mode
  // number, from 100h to 225h. Every entry fits in 2 MiB: the largest, 1152x864 in 16 bits, takes
  // 1,990,656 bytes, while 1024x768 in 32 bits would take 3,145,728 and is not listed.
  EXPECT_EQ(run.Output,
            "640x400 8 Bits (100h)\n640x480 8 Bits (101h)\n800x600 4 Bits (102h)\n800x600 8 Bits (103h)\n"
            "1024x768 4 Bits (104h)\n1024x768 8 Bits (105h)\n1280x1024 4 Bits (106h)\n1280x1024 8 Bits (107h)\n"
            "320x200 15 Bits (10Dh)\n320x200 16 Bits (10Eh)\n320x200 32 Bits (10Fh)\n"
            "640x480 15 Bits (110h)\n640x480 16 Bits (111h)\n640x480 32 Bits (112h)\n"
            "800x600 15 Bits (113h)\n800x600 16 Bits (114h)\n800x600 32 Bits (115h)\n"
            "1024x768 15 Bits (116h)\n1024x768 16 Bits (117h)\n"
            "320x200 8 Bits (150h)\n320x240 8 Bits (151h)\n320x400 8 Bits (152h)\n320x480 8 Bits (153h)\n"
            "320x240 15 Bits (160h)\n320x400 15 Bits (161h)\n320x480 15 Bits (162h)\n640x400 15 Bits (165h)\n"
            "320x240 16 Bits (170h)\n320x400 16 Bits (171h)\n320x480 16 Bits (172h)\n640x400 16 Bits (175h)\n"
            "320x240 32 Bits (190h)\n320x400 32 Bits (191h)\n320x480 32 Bits (192h)\n"
            "1152x864 8 Bits (207h)\n1152x864 15 Bits (209h)\n1152x864 16 Bits (20Ah)\n640x400 32 Bits (213h)\n"
            "848x480 8 Bits (222h)\n848x480 15 Bits (223h)\n848x480 16 Bits (224h)\n848x480 32 Bits (225h)\n");
}

TEST_F(HostApps, VesamodesWithoutVesaEndsWithStatus1AfterAKey) {
  // The script supplies the one key press that the app waits for after its message, so the run
  // ends by itself and not by the host cutting it short.
  const std::string script = dir_.Write("space.txt", "key space\n");
  const Outcome run = RunApp("vesamodes", "--headless --adapter novesa --script " + script);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Output, "VESA not supported\n");
}

TEST_F(HostApps, GfxshNumberFormatsResultsAndInOutArguments) {
  // The four hex spellings of 1F all mean 31. Depth is an in-out argument: 24 goes in, and the
  // value printed after the call is 8. A result is printed under the variable it is assigned to,
  // as with "a =", or else under the name of the procedure.
  const std::string file = dir_.Write("calls.gfx",
                                      "SetMode320x200 24\n"
                                      "PutPixel 1 0 &H1F\n"
                                      "PutPixel 2 0 0x1F\n"
                                      "PutPixel 3 0 1Fh\n"
                                      "PutPixel 4 0 -1\n"
                                      "PutPixel 5 0 &HFFFF\n"
                                      "PutPixel 6 0 1FH\n"
                                      "a = GetPixel 1 0\n"
                                      "GetPixel 0x2 0\n"
                                      "GetPixel 3 $a\n"
                                      "GetPixel 4 0\n"
                                      "GetPixel 5 0\n"
                                      "GetPixel 6 0\n"
                                      "VesaModeName 1\n");
  const Outcome run = RunApp("gfxsh", "--headless " + file);
  // This also covers the 1Fh spelling: pixel 3 0 is never read back, since "GetPixel 3 $a" reads
  // column 3, row 31, where the script drew nothing. A spelling that was not understood would show
  // up here as an error.
  EXPECT_EQ(run.Errors, "");
  EXPECT_EQ(run.Status, 0);
  // 8-bit pixels keep the low byte of the colour; $a is 31, off the screen.
  EXPECT_EQ(run.Output,
            "depth -> 8\n"
            "a -> 31\n"
            "GetPixel -> 31\n"
            "GetPixel -> 0\n"
            "GetPixel -> 255\n"
            "GetPixel -> 255\n"
            "GetPixel -> 31\n"
            "VesaModeName -> \"640x480 8 Bits (101h)\"\n");
}

TEST_F(HostApps, GfxshReportsBadLinesRunsTheRestAndEndsWithStatus2) {
  // Each line but the last breaks a different rule, and the values sit outside the stated ranges:
  // 70000 is too large for 16 bits, and 65537 is one byte over the buffer limit. The valid call
  // comes last so that its output proves the run went on past all eight errors.
  const std::string file = dir_.Write("bad.gfx",
                                      "NoSuchCall 1\n"
                                      "PutPixel 1 2\n"
                                      "PutPixel 1 2 1.5\n"
                                      "PutPixel 70000 0 1\n"
                                      "GetPixel 0 $missing\n"
                                      "wait x\n"
                                      "buffer @b 65537\n"
                                      "PutPixel \"a\"\"b\" 0 1\n"
                                      "VesaPresent\n");
  const Outcome run = RunApp("gfxsh", "--headless " + file);
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Output, "VesaPresent -> -1\n");
  // Errors come in file order, each with the script path as it was given and a line number counted
  // from 1. The limit for wait is 70 periods a second for 3600 seconds, which is 252000.
  EXPECT_EQ(run.Errors, file + ":1: unknown procedure 'NoSuchCall'\n" +
                            file + ":2: PutPixel takes 3 arguments (x y colour), not 2\n" +
                            file + ":3: PutPixel argument 3 (colour): expected a 32-bit integer, got 1.5\n" +
                            file + ":4: PutPixel argument 1 (x): expected a 16-bit integer, got 70000\n" +
                            file + ":5: GetPixel argument 2 (y): no variable 'missing'\n" +
                            file + ":6: wait needs a count of refresh periods from 0 to 252000 (an hour at 70 Hz), not 'x'\n" +
                            file + ":7: a buffer holds 1 to 65536 bytes, not '65537'\n" +
                            // A string is shown as it is written, its quotes doubled.
                            file + ":8: PutPixel argument 1 (x): expected a 16-bit integer, got \"a\"\"b\"\n");
}

// A fatal end waiting for a key that never comes: the host ends the run
// with that end's status (it was 0), writes the message the reader showed
// only on the graphics screen, and gfxsh says where its script stopped (the
// shot after it was skipped without a word).
TEST_F(HostApps, AFatalEndCutShortByTheHostKeepsItsStatus) {
  // No --script is given here, so no key ever arrives, yet the status must be the same 1 as in the
  // run where a key is pressed.
  EXPECT_EQ(RunApp("vesamodes", "--headless --adapter novesa").Status, 1);
  const std::string file = dir_.Write("fatal.gfx",
                                      "SetMode320x200 8\n"
                                      "LoadGif \"" + dir_.Path().string() + "/missing\" 100 100\n"
                                      "shot after\n");
  const Outcome run = RunApp("gfxsh", "--headless --shots " + dir_.Path().string() + " " + file);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Errors, "Not a GIF87a file.(\n" + file + ":2: the program ended here with status 1; no line after this one ran\n");
  // The shots folder is dir_ itself, so a third line that still ran would leave after.png here.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "after.png"));
}

// Files read before a run have a stated size (a device without end grew
// memory by gigabytes a second), and a folder is no file (it ran nothing,
// with status 0).
TEST_F(HostApps, EndlessFilesAndFoldersAreRefusedWithStatus2) {
  const std::string folder = dir_.Path().string();
  // The cases cover the three ways a file reaches gfxsh: as adapter profile, as input script and
  // as the file of calls. The first two have a limit on the whole file, the third a limit on each
  // line, which /dev/zero meets because it never yields a newline.
  const struct {
    std::string Arguments;
    std::string Error;
  } cases[] = {
      {"--adapter /dev/zero", "adapter profile '/dev/zero' (/dev/zero) is larger than 1 MiB\n"},
      {"--script /dev/zero", "script /dev/zero is larger than 64 MiB\n"},
      {"/dev/zero", "/dev/zero:1: a line longer than 65536 bytes; the rest is not read\n"},
      {"--adapter " + folder, "cannot read adapter profile '" + folder + "' (" + folder + "): it is a folder\n"},
      {"--script " + folder, "cannot read script " + folder + ": it is a folder\n"},
      {folder, "cannot read " + folder + ": it is a folder\n"},
  };
  for (const auto& c : cases) {
    // Standard input is empty, so a case that names no file of calls cannot sit waiting for typed
    // lines.
    const Outcome run = RunApp("gfxsh", "--headless " + c.Arguments + " </dev/null");
    EXPECT_EQ(run.Status, 2) << c.Arguments;
    EXPECT_EQ(run.Errors, c.Error);
  }
}

// `help` lists every procedure under its subsystem; `help NAME` gives its
// arguments, their kinds and one line of what it does, for every one listed.
TEST_F(HostApps, GfxshHelpDescribesEveryProcedure) {
  const Outcome list = RunApp("gfxsh", "--headless " + dir_.Write("help.gfx", "help\n"));
  ASSERT_EQ(list.Status, 0) << list.Errors;
  // The leading newline ties each heading to the start of a line. The second string also fixes
  // LoadBmp as the first name under its heading.
  for (const char* heading : {"\nDisplay modes, pages, pixels, fonts and mode selection:\n", "\nImage files:\n  LoadBmp"})
    EXPECT_NE(list.Output.find(heading), std::string::npos) << heading;
  std::vector<std::string> names;
  std::istringstream lines(list.Output);
  for (std::string line; std::getline(lines, line);) {
    // Names stand on lines indented by two spaces and headings do not, so this keeps the headings
    // out of the list.
    if (!line.starts_with("  ")) continue;
    std::istringstream words(line);
    for (std::string word; words >> word;) names.push_back(word);
  }
  // Without this check an empty list would pass, as the loops below would have nothing to test.
  ASSERT_GT(names.size(), 100u);
  std::string script;
  for (const std::string& name : names) script += "help " + name + "\n";
  // One script asks about all the names in a single run, so the answers must come back in the
  // order of names.
  const Outcome each = RunApp("gfxsh", "--headless " + dir_.Write("each.gfx", script));
  ASSERT_EQ(each.Status, 0) << each.Errors;
  // Each answer: the signature, then the summary, then one line per argument.
  std::istringstream answers(each.Output);
  std::string signature, summary;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Skips the argument lines left from the answer before, which are indented, and stops at the
    // next signature. After "SetMode320x200 depth" and its summary, the "  depth: ..." line is
    // passed over here on the next turn. Running out of output ends the test.
    do ASSERT_TRUE(std::getline(answers, signature)); while (signature.starts_with("  "));
    ASSERT_TRUE(std::getline(answers, summary));
    // The space after the name keeps a longer name with the same beginning from matching:
    // GetMouseX is no answer for GetMouse.
    EXPECT_TRUE(signature == name || signature.starts_with(name + " ")) << signature;
    // The count includes the two spaces of indent, so a summary needs at least 11 characters of
    // text.
    EXPECT_GT(summary.size(), 12u) << summary;
  }
  const Outcome one = RunApp("gfxsh", "--headless " + dir_.Write("one.gfx", "help SetMode320x200\n"));
  EXPECT_EQ(one.Output,
            "SetMode320x200 depth\n"
            "  Sets 320x200 in depth bits and selects the 8x8 font.\n"
            "  depth: a 16-bit integer, in-out (its new value is printed)\n");
}

TEST_F(HostApps, GfxshSuggestsTheNearestNamesForAMisspelling) {
  // Names are case-sensitive, but a wrong case still finds its suggestion. Names equally near are
  // all offered: SetMode320x20 is one digit short of both 320x200 and 320x240. A word near nothing
  // gets no suggestion, and help looks names up with the same messages.
  const struct {
    const char* Line;
    const char* Error;
  } cases[] = {
      {"PutPixle 1 2 3", "unknown procedure 'PutPixle' (did you mean PutPixel?)"},
      {"putpixel 1 2 3", "unknown procedure 'putpixel' (did you mean PutPixel?)"},
      {"FilBox 1 2 3 4 5", "unknown procedure 'FilBox' (did you mean FillBox?)"},
      {"GetMouse", "unknown procedure 'GetMouse' (did you mean GetMouseX or GetMouseY?)"},
      {"help SetMode320x20", "unknown procedure 'SetMode320x20' (did you mean SetMode320x200 or SetMode320x240?)"},
      {"Xyzzy", "unknown procedure 'Xyzzy'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    const std::string file = dir_.Write("typo.gfx", std::string(c.Line) + "\n");
    const Outcome run = RunApp("gfxsh", "--headless " + file);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Errors, file + ":1: " + c.Error + "\n");
  }
}

TEST_F(HostApps, MinesHelpListsTheWindowKeys) {
  const Outcome run = RunApp("mines", "--help");
  EXPECT_EQ(run.Status, 0);
  // Only these words are looked for, so the rest of the help text can change freely.
  for (const char* key : {"F12", "Alt+Enter", "closing the window"})
    EXPECT_NE(run.Output.find(key), std::string::npos) << key;
}

// A buffer made for a 1x1 capture grows when a later call needs 3x3.
TEST_F(HostApps, GfxshBuffersGrowForTheCall) {
  // The corners are inclusive: 0 0 0 0 captures one pixel and 0 0 2 2 captures 3x3. The marked
  // pixel is the last of the nine, so it is the one lost if @s keeps its first size. Put at 100
  // 100, it lands on 102 102.
  const std::string file = dir_.Write("buffer.gfx",
                                      "SetMode320x200 8\n"
                                      "PutPixel 2 2 9\n"
                                      "GetSprite 0 0 0 0 @s\n"
                                      "GetSprite 0 0 2 2 @s\n"
                                      "PutSprite 100 100 @s\n"
                                      "GetPixel 102 102\n");
  const Outcome run = RunApp("gfxsh", "--headless " + file);
  EXPECT_EQ(run.Errors, "");
  EXPECT_EQ(run.Output, "depth -> 8\nGetPixel -> 9\n");
}

// Host lines act in file order: the shot sees the first pixel, not the second.
TEST_F(HostApps, GfxshHostLinesShareTheTimelineOfTheCalls) {
  const std::string file = dir_.Write("shot.gfx",
                                      "SetMode320x200 8\n"
                                      "PutPixel 3 4 15\n"
                                      "shot first\n"
                                      "PutPixel 5 4 15\n");
  const Outcome run = RunApp("gfxsh", "--headless --shots " + dir_.Path().string() + " " + file);
  ASSERT_EQ(run.Status, 0) << run.Errors;
  machine::Picture shot;
  // The pixel checks below mean nothing without a picture, so a failed read ends the test here.
  ASSERT_TRUE(rvtest::ReadsPng(dir_.In("first.png"), shot));
  // A width of 320 shows that the shot is not scaled across, so script columns can be used
  // directly in it.
  ASSERT_EQ(shot.Width, 320);
  EXPECT_EQ(rvtest::PixelAt(shot, 3, 4)[0], 0xFF);
  // This pixel is drawn only after the shot line, so a shot delayed to the end of the run would
  // show it lit.
  EXPECT_EQ(rvtest::PixelAt(shot, 5, 4)[0], 0);
}

}  // namespace
