// The headless front end: no window, input from the script, screenshots
// to files, and the end of the run 2 seconds of virtual time after the
// script is exhausted.
#pragma once
#include "machine/machine.h"

namespace host {

class HeadlessFrontend : public machine::Frontend {
 public:
  // Plays host::Script().
  void OnRetrace() override;
};

}  // namespace host
