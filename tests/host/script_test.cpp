/*
 * Checks input scripts in two stages. ParseScript turns text into ScriptLine records, or fails
 * with one message that starts with the file name and line number; ScriptPlayer then runs such
 * records as OnRetrace is called. The player test reads its result from the machine's mouse
 * position, so it boots a machine before it plays anything.
 */
#include <gtest/gtest.h>

#include "host/script.h"
#include "machine/input.h"
#include "tests/support/machine_test.h"

namespace {

// Ten lines of text give eight records: the comment and the blank line leave none but still count,
// so the first record carries line number 3. A # after the wait starts a comment, while the one in
// "key #" is the key itself. The carriage return after f12 must not end up in the key's text.
TEST(HostScript, ParsesEveryCommandWithCommentsAndBlankLines) {
  const std::string text =
      "# start\n"
      "\n"
      "wait 70   # one second\n"
      "move 10 -3\n"
      "press right\n"
      "release middle\n"
      "key #\n"
      "key F\n"
      "key f12\r\n"
      "shot board\n";
  std::vector<host::ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(host::ParseScript(text, "s", lines, error)) << error;
  // This has to stop the test on a mismatch, since the checks below index up to lines[7].
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].Action, host::ScriptAction::Wait);
  EXPECT_EQ(lines[0].X, 70);
  EXPECT_EQ(lines[0].LineNumber, 3);
  EXPECT_EQ(lines[1].X, 10);
  EXPECT_EQ(lines[1].Y, -3);
  EXPECT_EQ(lines[2].Button, machine::MouseButton::Right);
  EXPECT_EQ(lines[3].Action, host::ScriptAction::Release);
  EXPECT_EQ(lines[3].Button, machine::MouseButton::Middle);
  EXPECT_EQ(lines[4].Text, "#");
  EXPECT_EQ(lines[5].Text, "F");
  EXPECT_EQ(lines[6].Text, "f12");
  EXPECT_EQ(lines[7].Action, host::ScriptAction::Shot);
  EXPECT_EQ(lines[7].Text, "board");
}

TEST(HostScript, ErrorsNameFileAndLine) {
  const struct {
    std::string Text;
    std::string Error;
  } cases[] = {
      {"jump 3", "s.txt:1: unknown script command 'jump'"},
      {"wait 1\n\nwait", "s.txt:3: expected 'wait N'"},
      {"wait -1", "s.txt:1: wait needs a count of refresh periods from 0 to 252000 (an hour at 70 Hz), not '-1'"},
      {"wait 1.5", "s.txt:1: wait needs a count of refresh periods from 0 to 252000 (an hour at 70 Hz), not '1.5'"},
      // Accepted, it ran for minutes.
      {"wait 252001",
       "s.txt:1: wait needs a count of refresh periods from 0 to 252000 (an hour at 70 Hz), not '252001'"},
      // A shot lands in the --shots folder: these wrote outside it or made folders.
      {"shot ../x", "s.txt:1: shot needs a plain file name (no folder), not '../x'"},
      {"shot /abs/x", "s.txt:1: shot needs a plain file name (no folder), not '/abs/x'"},
      {"shot a/b/c", "s.txt:1: shot needs a plain file name (no folder), not 'a/b/c'"},
      {"shot ..", "s.txt:1: shot needs a plain file name (no folder), not '..'"},
      {"hold a 252001", "s.txt:1: hold needs a count of refresh periods from 1 to 252000 (an hour at 70 Hz), not '252001'"},
      {"move 1", "s.txt:1: expected 'move X Y'"},
      {"move 1 y", "s.txt:1: move needs two integer pixel coordinates"},
      {"press left right", "s.txt:1: expected 'press left|right|middle'"},
      {"release thumb", "s.txt:1: unknown mouse button 'thumb' (left, right or middle)"},
      {"key f13", "s.txt:1: unknown key 'f13'"},
      {"key ab", "s.txt:1: unknown key 'ab'"},
      {"shot", "s.txt:1: expected 'shot NAME'"},
  };
  for (const auto& c : cases) {
    std::vector<host::ScriptLine> lines;
    std::string error;
    EXPECT_FALSE(host::ParseScript(c.Text, "s.txt", lines, error)) << c.Text;
    EXPECT_EQ(error, c.Error);
  }
}

// Lines run at the retrace they are due; `wait N` at retrace k lets the
// next line run at retrace k + N.
TEST(HostScript, WaitDelaysTheNextLineByThatManyRetraces) {
  rvtest::BootFresh();
  std::vector<host::ScriptLine> lines;
  std::string error;
  // Each move has its own X, so MouseX tells which one ran last.
  ASSERT_TRUE(host::ParseScript("move 1 1\nwait 0\nmove 2 2\nwait 3\nmove 3 3\nwait 1", "s", lines, error));
  host::ScriptPlayer player;
  player.Reset(lines, ".");
  std::vector<int> seen;
  // At retrace 1 both first moves run, as wait 0 holds nothing back, and X becomes 2. The wait of
  // 3 starts there, so the third move is due at 1 + 3 = 4. The final wait of 1 ends at 5, which
  // leaves retrace 6 as the one quiet retrace.
  for (int retrace = 1; retrace <= 6; ++retrace) {
    player.OnRetrace();
    seen.push_back(machine::MouseX());
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 2, 2, 3, 3, 3}));
  // Exhausted once the last wait is over, and quiet from the next retrace on.
  EXPECT_TRUE(player.Exhausted());
  EXPECT_EQ(player.QuietRetraces(), 1u);
}

}  // namespace
