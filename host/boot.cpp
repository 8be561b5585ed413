// Booting the machine and catching the program's end.
#include "host/boot.h"

#include <cstdio>
#include <ctime>
#include <exception>

#include "machine/console.h"

namespace host {

void ReportError(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

double LocalTimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Whole seconds only, with no fraction: 01:02:03 local time gives 3600 + 120 + 3 = 3723.0.
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

namespace {

// A program ends by throwing ProgramEnd from anywhere below it.
int RunToItsEnd(const std::function<void()>& program) {
  try {
    program();
  } catch (const machine::ProgramEnd& end) {
    return end.Status;
  } catch (const std::exception& failure) {
    ReportError(std::string("internal error: ") + failure.what());
    return InternalErrorStatus;
  }
  return 0;
}

}  // namespace

int BootAndRun(const machine::Profile& profile, const machine::BootOptions& boot,
               const std::function<void()>& program) {
  machine::Boot(profile, boot);
  // A ProgramEnd or a standard exception comes back from here as a status instead of unwinding
  // further, so the fatal message is still reported and the front end still detached afterwards.
  const int status = RunToItsEnd(program);
  // An empty message means no fatal end; reporting one leaves the status as it was.
  if (!machine::FatalMessage().empty()) ReportError(machine::FatalMessage());
  machine::AttachFrontend(nullptr);
  return status;
}

}  // namespace host
