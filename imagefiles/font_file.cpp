// The font file loader: the first 4100 bytes go unchecked into the table
// block's UserFontArea.
#include "imagefiles/font_file.h"

#include <string>

#include "imagefiles/stop.h"
#include "offscreen/offscreen_state.h"
#include "offscreen/table_block.h"
#include "platform/files.h"
#include "platform/realmode.h"

namespace {

// Two bytes more than the area, as the copy in PrintText has.
constexpr uint32_t FontBufferBytes = UserFontAreaBytes + 2;

}  // namespace

void LoadFontFile(std::string_view fileName) {
  if (Offscreen.TableBlockHandle == 0) EnsureTableBlock();
  const platform::ConventionalBuffer buffer(FontBufferBytes);  // zero-filled
  const platform::FileHandle file = platform::FileOpen(fileName);
  // A name the file service can neither open nor create (a folder, a path
  // through a missing folder) ends the program as any file-system error does.
  if (file == platform::NoFile) EndForFileError("Cannot open " + std::string(fileName));
  // A short file leaves the rest of the buffer 0; the count read is not needed.
  if (!buffer.Empty()) platform::FileRead(file, 0, buffer.Bytes().first(UserFontAreaBytes));
  // Without a table block (no XMS) PrintText keeps the ROM font.
  if (!buffer.Empty() && StoreUserFont(buffer.Address())) Offscreen.UserFontLoaded = 1;
  platform::FileClose(file);
}
