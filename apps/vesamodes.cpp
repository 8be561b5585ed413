// Lists the VESA modes of the adapter, one per line.
#include "gfx/mode_report.h"
#include "host/run.h"
#include "platform/console.h"

namespace {

void ListVesaModes() {
  // The report holds no list between calls: ask for each position in turn.
  for (int16_t n = 0; n < INT16_MAX; ++n) {
    const std::string name = VesaModeName(n);
    if (name.empty()) return;
    platform::PrintLine(name);
  }
}

const host::AppHelp Help{
    .Name = "vesamodes",
    .Summary = "Lists the VESA modes of the emulated adapter, one per line, and ends.",
    .Examples = {"vesamodes --headless", "vesamodes --headless --adapter vga", "vesamodes --headless --adapter my.profile"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, ListVesaModes); }
