// The off-screen engines step by step: the order of the requests a transfer
// makes. The disabled case shows where the code departs from those steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "offscreen/ems.h"
#include "offscreen/images.h"
#include "tests/offscreen/offscreen_support.h"
#include "tests/support/request_log.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"

namespace {

using machine::Request;

constexpr int16_t Mode640x480x8 = 0x101;

// The window moves and page mappings since the log was started, in order.
std::vector<std::string> MapsAndWindowMoves() {
  std::vector<std::string> order;
  for (const auto& entry : machine::RequestLog()) {
    if (entry.What == Request::EmsMapPage) order.push_back("map");
    if (entry.What == Request::VbeSetWindow) order.push_back("window");
  }
  return order;
}

class OffscreenTransferSteps : public rvtest::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    SetPixelFormat(0);
    SetVideoMode(Mode640x480x8);
  }
};

// Each captured row first maps the image page it goes to, then reads the
// screen line, whose row operation selects the line's bank.
TEST_F(OffscreenTransferSteps, CaptureMapsTheImagePageBeforeSelectingTheScreenBank) {
  const uint16_t handle = EmsAlloc(100);
  PutPixel(0, 0, 1);  // window on bank 0
  rvtest::StartRequestLog();
  // Line 200 lies in bank 1.
  CaptureEmsImage(0, 200, 9, 200, handle);
  const std::vector<std::string> expected = {"map", "window", "window"};
  EXPECT_EQ(MapsAndWindowMoves(), expected);
}

}  // namespace
