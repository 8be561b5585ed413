// The close request: at once for a program that never looked at it, after
// two seconds of retraces for one that did.
#include "host/close_request.h"

#include <gtest/gtest.h>

#include "machine/input.h"
#include "machine/machine.h"
#include "platform/console.h"
#include "tests/support/machine_test.h"

namespace {

struct ClosingFrontend final : machine::Frontend {
  host::CloseRequest Close;
  void OnRetrace() override { Close.AtRetrace(); }
};

void RunRetraces(int count) {
  for (const uint64_t end = machine::FrameNumber() + static_cast<uint64_t>(count); machine::FrameNumber() < end;)
    machine::Poll(machine::PollCost, machine::Waiting::Retrace);
}

class CloseRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::BootFresh("default", &frontend_);
    ASSERT_EQ(machine::RefreshPeriod(), 1'000'000'000u / 70) << "two seconds are 140 retraces";
  }
  ClosingFrontend frontend_;
};

TEST_F(CloseRequestTest, AProgramThatNeverLookedEndsAtOnce) {
  EXPECT_EQ(rvtest::RunToEnd([&] { frontend_.Close.Ask(); }), 0);
  EXPECT_TRUE(machine::CloseWasRequested());
}

// Asked again within the grace (a second click on the close button), the
// end stays where the first request put it.
TEST_F(CloseRequestTest, AWatchingProgramEndsOnTheHundredAndFortiethRetrace) {
  platform::CloseRequested();
  const uint64_t asked = machine::FrameNumber();
  frontend_.Close.Ask();
  EXPECT_TRUE(frontend_.Close.Asked());
  RunRetraces(100);
  frontend_.Close.Ask();
  EXPECT_EQ(rvtest::RunToEnd([] { RunRetraces(1000); }), 0);
  EXPECT_EQ(machine::FrameNumber() - asked, 140u);
}

}  // namespace
