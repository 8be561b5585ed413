// The off-screen engines step by step: the order of the requests a transfer
// makes. The disabled case shows where the code departs from those steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "offscreen/ems.h"
#include "offscreen/images.h"
#include "tests/offscreen/offscreen_support.h"
#include "tests/support/request_log.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"
#include "video/sprites.h"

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

// The requests of moving a w x h rectangle at (x, y) of the 640-byte
// screen row by row: each row cut at the image's page ends, each piece
// mapping its page unless it is the one mapped (a refused page is asked for
// again by the next piece), then selecting the bank of every byte it moves
// in turn. `mapped` is the page the transfer finds mapped and leaves mapped.
std::vector<std::string> RowByRowSteps(int x, int y, int w, int h, uint32_t pagesAllocated, uint32_t bank,
                                       uint32_t& mapped) {
  constexpr uint32_t Page = 16384, Pitch = 640;
  std::vector<std::string> steps;
  for (int row = 0; row < h; ++row) {
    const uint32_t image = uint32_t(row * w), target = uint32_t(y + row) * Pitch + uint32_t(x);
    for (uint32_t done = 0; done < uint32_t(w);) {
      const uint32_t page = (image + done) / Page;
      const uint32_t length = std::min(uint32_t(w) - done, Page - (image + done) % Page);
      if (page != mapped) {
        steps.push_back("map");
        mapped = page < pagesAllocated ? page : UINT32_MAX;
      }
      for (uint32_t i = 0; mapped != UINT32_MAX && i < length; ++i) {
        if ((target + done + i) / 0x10000 == bank) continue;
        bank = (target + done + i) / 0x10000;
        steps.insert(steps.end(), {"window", "window"});
      }
      done += length;
    }
  }
  return steps;
}

// Whole lines of an image as wide as the screen go as runs of up to a page,
// other rectangles a row at a time: the pages are mapped and the banks
// selected as the row-by-row walk does it, including the pages the driver
// refuses.
TEST_F(OffscreenTransferSteps, MovesMapAndSelectAsARowByRowWalk) {
  struct Case {
    const char* What;
    int X, Y, W, H;
    uint32_t Pages;  // allocated
    int32_t Key;
  };
  const Case cases[] = {
      {"whole lines", 0, 0, 640, 200, 8, -1},
      {"whole lines with a key", 0, 0, 640, 200, 8, 1},
      {"whole lines, pages past the allocation refused", 0, 0, 640, 200, 5, -1},
      {"part of the lines across a bank", 100, 90, 300, 31, 1, -1},
      {"part of the lines, a page refused", 100, 90, 300, 80, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const uint16_t handle = EmsAlloc(int32_t(c.Pages * 16384 - 1));
    uint32_t mapped = UINT32_MAX;
    for (const bool capture : {true, false}) {
      SCOPED_TRACE(capture ? "capture" : "put");
      SetTransparentColor(capture ? -1 : c.Key);
      PutPixel(0, 479, 1);  // window on bank 4
      rvtest::StartRequestLog();
      if (capture) {
        CaptureEmsImage(int16_t(c.X), int16_t(c.Y), int16_t(c.X + c.W - 1), int16_t(c.Y + c.H - 1), handle);
      } else {
        PutEmsImage(int16_t(c.X), int16_t(c.Y), handle);
      }
      // The capture's table write maps nothing and moves no window.
      EXPECT_EQ(MapsAndWindowMoves(), RowByRowSteps(c.X, c.Y, c.W, c.H, c.Pages, 4, mapped));
    }
    EmsFree(handle);
  }
}

}  // namespace
