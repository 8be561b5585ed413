// The browser front end: at each emulated retrace the program's thread
// yields to the page, takes the mouse and key events the canvas collected,
// and draws the display on the canvas when its picture changed.
#pragma once
#include <cstdint>

#include "machine/display.h"
#include "machine/machine.h"

namespace host {

class WebFrontend : public machine::Frontend {
 public:
  // Starts listening to the page's canvas. Make it just before booting the
  // machine: its clock is paced from then on.
  WebFrontend();
  void OnRetrace() override;
  // Draws what the display shows now, changed or not: the last picture of
  // a program that has ended.
  void ShowFinalPicture();

 private:
  // Sleeps until the wall clock reaches the machine's clock.
  void WaitForWallClock();
  void DeliverPageEvents();
  // The wall-clock time at which the machine reaches its present time.
  double DueMs() const;
  void Present(bool always);

  double wallAtBootMs_;  // the machine boots right after its front end is made
  double awakeSinceMs_;  // when the program last resumed from a sleep
  machine::Picture shown_;
};

}  // namespace host
