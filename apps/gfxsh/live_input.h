// Standard input for gfxsh in a window: read without stopping the machine,
// so that while no whole line has come the window keeps its retraces
// (events, the close button, presents), and a retrace that fell due during
// a call is delivered before the next line runs.
#pragma once
#include <string>

namespace gfxsh {

class LiveInput {
 public:
  // The next line without its newline; false at the end of input. Only the
  // program's thread calls this: it polls the machine.
  bool Next(std::string& line);

 private:
  bool TakeLine(std::string& line);
  void WaitForInput();

  std::string pending_;  // read, not yet handed out
  bool ended_ = false;
};

}  // namespace gfxsh
