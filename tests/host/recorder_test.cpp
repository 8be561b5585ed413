// --record: input delivered at retraces, written as script lines with the
// waits that put each back at its retrace.
#include <gtest/gtest.h>

#include "host/recorder.h"
#include "host/script.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(HostRecorder, WritesEachRetracesInputAfterTheWaitThatReachesIt) {
  const rvtest::TempDir dir("rv_record");
  const std::string path = dir.In("recording.txt");
  host::InputRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Start(path, "--time-of-day 3600", error)) << error;
  recorder.AtRetrace(0);  // input before the first refresh plays at the first
  recorder.Move(10, 20);
  recorder.AtRetrace(1);
  recorder.Key("f");
  recorder.AtRetrace(2);
  recorder.AtRetrace(5);  // retraces without input leave no line
  recorder.Button(machine::MouseButton::Left, true);
  recorder.Key(" ");
  recorder.Key(machine::KeyText("enter"));
  recorder.Key(machine::KeyText("f12"));
  recorder.Key(std::string(1, '\x01'));  // no script word for it: left out
  recorder.AtRetrace(6);
  recorder.Button(machine::MouseButton::Right, false);
  recorder.Shot("screenshot-0001");
  EXPECT_TRUE(recorder.Stop(error)) << error;

  const std::string text = rvtest::ReadText(path);
  EXPECT_EQ(text,
            "# recorded input; replay with --headless --script FILE --time-of-day 3600\n"
            "move 10 20\n"
            "key f\n"
            "wait 4\n"
            "press left\n"
            "key space\n"
            "key enter\n"
            "key f12\n"
            "wait 1\n"
            "release right\n"
            "shot screenshot-0001\n");
  std::vector<host::ScriptLine> lines;
  EXPECT_TRUE(host::ParseScript(text, "recording", lines, error)) << error;
}

// A file that takes nothing is refused at the start; a disk that fills up
// on the way is reported at the end, so the run cannot end as a success.
TEST(HostRecorder, AFileThatTakesNoLinesIsReported) {
  host::InputRecorder recorder;
  std::string error;
  EXPECT_FALSE(recorder.Start("/dev/full", "", error));
  EXPECT_EQ(error, "cannot write the recording /dev/full");
  EXPECT_FALSE(recorder.Active());

  const rvtest::SmallDisk disk("rv_record_full", 4);
  SKIP_WITHOUT_DISK(disk);
  const std::string path = disk.In("session.txt");
  ASSERT_TRUE(recorder.Start(path, "--time-of-day 3600", error)) << error;
  for (int frame = 1; frame < 2000; ++frame) {
    recorder.AtRetrace(static_cast<uint64_t>(frame));
    recorder.Move(frame, frame);
  }
  EXPECT_FALSE(recorder.Stop(error));
  EXPECT_EQ(error, "cannot write the recording " + path + ": it is incomplete");
  // A recording that fits is no failure.
  std::filesystem::remove(path);
  ASSERT_TRUE(recorder.Start(path, "", error)) << error;
  recorder.Move(1, 2);
  EXPECT_TRUE(recorder.Stop(error)) << error;
}

TEST(HostRecorder, AnUnwritableFileIsRefusedAndNothingIsRecorded) {
  host::InputRecorder recorder;
  std::string error;
  EXPECT_FALSE(recorder.Start("/nonexistent-folder/session.txt", "", error));
  EXPECT_EQ(error, "cannot write the recording /nonexistent-folder/session.txt");
  EXPECT_FALSE(recorder.Active());
  recorder.Move(1, 2);  // harmless
}

}  // namespace
