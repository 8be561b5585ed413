#include "imagefiles/stop.h"

#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "platform/console.h"
#include "platform/keyboard.h"

void StopWithMessage(const std::string& message, ByteReader& file) {
  PrintText(0, 0, message, 15, 0);
  CloseReader(file);
  platform::WaitKey();
  RestoreTextMode();
  platform::EndProgram(ImageFileErrorStatus);
}

void StopWithoutWait(const std::string& message, ByteReader& file) {
  PrintText(0, 0, message, 15, 0);
  CloseReader(file);
  platform::EndProgram(ImageFileErrorStatus);
}

void EndForFileError(const std::string& message) {
  RestoreTextMode();
  platform::PrintLine(message);
  platform::EndProgram(ImageFileErrorStatus);
}
