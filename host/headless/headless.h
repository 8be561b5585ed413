// The headless front end: no window, input from the script, screenshots
// to files, and the end of the run 2 seconds of virtual time after the
// script is exhausted. SIGTERM, SIGINT and SIGHUP end the run as the
// window's close button does, so that its movie is finished; a second one
// ends the process at once.
#pragma once
#include <array>
#include <csignal>

#include "host/close_request.h"
#include "machine/machine.h"

namespace host {

class HeadlessFrontend : public machine::Frontend {
 public:
  // Catches the ending signals until destroyed (then the old handlers again).
  HeadlessFrontend();
  ~HeadlessFrontend() override;
  HeadlessFrontend(const HeadlessFrontend&) = delete;
  HeadlessFrontend& operator=(const HeadlessFrontend&) = delete;

  // Plays host::Script().
  void OnRetrace() override;

 private:
  std::array<struct sigaction, 3> previous_{};  // SIGTERM, SIGINT, SIGHUP
  CloseRequest close_;
};

}  // namespace host
