// The host's request that the run end: the window's close button, or a
// signal to a headless run. A program that never looked at the close
// request ends at once; one that did gets a grace period to end itself.
#pragma once
#include <cstdint>
#include <optional>

namespace host {

class CloseRequest {
 public:
  // Passes the request to the machine; ends the program (ProgramEnd) at
  // once when it does not watch for it.
  void Ask();
  // At each retrace: ends the program once the grace period is over.
  void AtRetrace() const;
  bool Asked() const { return endAtFrame_.has_value(); }

 private:
  std::optional<uint64_t> endAtFrame_;
};

}  // namespace host
