#include "imagefiles/stop.h"

#include "gfx/library_procs.h"
#include "offscreen/program_end.h"
#include "platform/console.h"
#include "platform/keyboard.h"

void StopWithMessage(const std::string& message, ByteReader& file) {
  // A host that ends the run during the key wait ends it with this status.
  platform::BeginFatalEnd(ImageFileErrorStatus, message);
  PrintText(0, 0, message, 15, 0);
  CloseReader(file);
  platform::WaitKey();
  EndOnTextScreen(ImageFileErrorStatus);
}

void StopWithoutWait(const std::string& message, ByteReader& file) {
  platform::BeginFatalEnd(ImageFileErrorStatus, message);
  PrintText(0, 0, message, 15, 0);
  CloseReader(file);
  platform::EndProgram(ImageFileErrorStatus);
}

void EndForFileError(const std::string& message) { EndWithMessage(message, false, ImageFileErrorStatus); }
