#include "offscreen/program_end.h"

#include "offscreen/offscreen_state.h"
#include "offscreen/xms.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "video/screen_state.h"

void RemoveMouseHandler() { platform::MouseSetEventHandler(0, nullptr); }

void RestoreTextMode() {
  RemoveMouseHandler();
  platform::SelectTextScreen();
  platform::SetTextSize(40, 25);
  platform::SetTextSize(80, 25);
  Screen.GraphicsShown = false;
  if (Offscreen.TableBlockHandle != 0) {
    XmsFree(Offscreen.TableBlockHandle);
    // Freed handles may be handed out again: forget the block (and the font
    // kept in it) so that a second call frees nothing.
    Offscreen.TableBlockHandle = 0;
    Offscreen.UserFontLoaded = 0;
  }
}

void EndOnTextScreen(int status) {
  RestoreTextMode();
  platform::EndProgram(status);
}

void EndWithMessage(const std::string& text, bool waitForKey, int status) {
  // A host that ends the run during the key wait ends it with this status;
  // every host can pass the message on.
  platform::BeginFatalEnd(status, text);
  RestoreTextMode();
  platform::PrintLine(text);
  if (waitForKey) platform::WaitKey();
  platform::EndProgram(status);
}
