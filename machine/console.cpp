// The console: lines printed on the text screen, the text screen's size,
// and the end of the program.
//
// A line goes into the text buffer at the cursor row (wrapping at the
// screen's width, scrolling at the bottom), is kept for ConsoleLines(), and
// is echoed to standard output. While a graphics mode is shown the buffer is
// left alone: the line is still kept and echoed.
#include "machine/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/devices.h"
#include "machine/input.h"
#include "machine/machine.h"
#include "platform/console.h"

namespace machine {

namespace {

constexpr int Rows = 25;
constexpr uint8_t Attribute = 0x07;  // light grey on black

struct Console {
  int Columns = 80;
  int CursorRow = 0;
  std::vector<std::string> Lines;
  int EndingStatus = 0;  // of the fatal end under way; 0 when none
  std::string FatalMessage;
};

Console console;
// Set by the host before it boots the machine, so a boot leaves it alone.
bool echo = true;

void BlankRow(std::span<uint8_t> text, int row) {
  for (int column = 0; column < console.Columns; ++column) {
    const size_t at = static_cast<size_t>((row * console.Columns + column) * 2);
    text[at] = ' ';
    text[at + 1] = Attribute;
  }
}

void NewRow(std::span<uint8_t> text) {
  if (++console.CursorRow < Rows) return;
  const size_t rowBytes = static_cast<size_t>(console.Columns * 2);
  std::memmove(text.data(), text.data() + rowBytes, rowBytes * (Rows - 1));
  BlankRow(text, Rows - 1);
  console.CursorRow = Rows - 1;
}

// One line of the screen per `columns` characters; an empty line still
// takes a row.
void WriteToScreen(std::string_view line) {
  const std::span<uint8_t> text = TextBuffer();
  if (!TextModeActive() || text.size() < static_cast<size_t>(console.Columns * Rows * 2)) return;
  size_t position = 0;
  do {
    BlankRow(text, console.CursorRow);
    const size_t count = std::min(line.size() - position, static_cast<size_t>(console.Columns));
    for (size_t i = 0; i < count; ++i)
      text[static_cast<size_t>(console.CursorRow * console.Columns * 2) + i * 2] = static_cast<uint8_t>(line[position + i]);
    position += count;
    NewRow(text);
  } while (position < line.size());
}

void SetTextScreen(int columns) {
  console.Columns = columns;
  console.CursorRow = 0;
  TextModeSet(columns, Rows);
}

}  // namespace

// The host's close request, and whether the program has looked at it.
struct CloseRequest {
  bool Requested = false;
  bool Watched = false;
};
CloseRequest closeRequest;

void ResetConsole() {
  console = Console{};
  closeRequest = CloseRequest{};
}

void RequestClose() { closeRequest.Requested = true; }
bool CloseWasRequested() { return closeRequest.Requested; }
bool ProgramWatchesClose() { return closeRequest.Watched; }

const std::vector<std::string>& ConsoleLines() { return console.Lines; }

int StatusIfEndedNow() { return console.EndingStatus; }
const std::string& FatalMessage() { return console.FatalMessage; }

void SetConsoleEcho(bool on) { echo = on; }

}  // namespace machine

namespace platform {

bool CloseRequested() {
  machine::closeRequest.Watched = true;
  return machine::closeRequest.Requested;
}

using machine::Request;

void SelectTextScreen() {
  machine::CountRequest(Request::TextScreen);
  machine::SetTextScreen(machine::console.Columns);
}

// The text screen comes in 40 and 80 columns of 25 rows; any other size is
// refused and the screen stays as it is.
void SetTextSize(int columns, int rows) {
  machine::LogRequest(Request::TextSize, static_cast<uint32_t>(columns), static_cast<uint32_t>(rows));
  if ((columns != 40 && columns != 80) || rows != machine::Rows) return;
  machine::SetTextScreen(columns);
}

void PrintLine(std::string_view text) {
  machine::CountRequest(Request::ConsolePrint);
  machine::console.Lines.emplace_back(text);
  machine::WriteToScreen(text);
  if (!machine::echo) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void BeginFatalEnd(int status, std::string_view message) {
  machine::console.EndingStatus = status;
  machine::console.FatalMessage = message;
}

void EndProgram(int status) {
  machine::LogRequest(Request::EndProgram, static_cast<uint32_t>(status));
  throw machine::ProgramEnd{status};
}

}  // namespace platform
