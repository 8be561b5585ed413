// Script parsing and playback.
#include "host/script.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "host/png.h"
#include "machine/display.h"
#include "machine/machine.h"
#include "machine/text_file.h"

namespace host {

namespace {

// Arguments is the exact number of words that must follow the command word, and Usage is the text
// quoted back when the number is wrong.
struct Command {
  std::string_view Word;
  ScriptAction Action;
  size_t Arguments;
  std::string_view Usage;
};

// ParseArguments indexes its words by these counts, so a command whose case reads words[2] must be
// listed here with 2 arguments.
constexpr Command Commands[] = {
    {"wait", ScriptAction::Wait, 1, "wait N"},
    {"move", ScriptAction::Move, 2, "move X Y"},
    {"press", ScriptAction::Press, 1, "press left|right|middle"},
    {"release", ScriptAction::Release, 1, "release left|right|middle"},
    {"key", ScriptAction::Key, 1, "key K"},
    {"shot", ScriptAction::Shot, 1, "shot NAME"},
    {"hold", ScriptAction::Hold, 2, "hold K N"},
};

const Command* FindCommand(std::string_view word) {
  for (const Command& command : Commands)
    if (command.Word == word) return &command;
  return nullptr;
}

// Carriage return counts as blank, so a script with CRLF line ends parses like one with plain
// newlines.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Words up to a comment. A `#` that is the argument of `key` is the key
// itself, so `key #` presses it.
std::vector<std::string_view> SplitWords(std::string_view text) {
  // The words are views into `text`, not copies, so they are valid only as long as the caller's
  // text is.
  std::vector<std::string_view> words;
  size_t at = 0;
  for (;;) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size()) break;
    size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string_view word = text.substr(at, end - at);
    // Only the second word is exempt: `hold # 5` gives three words, while in `key a # note` two
    // words are already taken when the `#` comes, so the rest is a comment.
    const bool keyArgument = words.size() == 1 && (words[0] == "key" || words[0] == "hold");
    if (word.front() == '#' && !keyArgument) break;
    words.push_back(word);
    at = end;
  }
  return words;
}

// The whole word must be one number: `-3` passes, but `12x` stops before the end, and a value
// outside 32 bits sets an error status.
bool ParseInteger(std::string_view text, int32_t& value) {
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  return status == std::errc{} && end == text.data() + text.size();
}

std::optional<machine::MouseButton> ParseButton(std::string_view text) {
  if (text == "left") return machine::MouseButton::Left;
  if (text == "right") return machine::MouseButton::Right;
  if (text == "middle") return machine::MouseButton::Middle;
  return std::nullopt;
}

// A shot lands in the --shots folder and nowhere else: no separator, no
// name that stands for a folder.
bool IsPlainFileName(std::string_view name) {
  return name.find('/') == std::string_view::npos && name != "." && name != "..";
}

// A key the script language names, kept in `line`.
bool ParseKey(std::string_view name, ScriptLine& line, std::string& error) {
  line.Text = name;
  if (!machine::KeyText(name).empty()) return true;
  error = "unknown key '" + std::string(name) + "'";
  return false;
}

// A count of refresh periods from `least` up to an hour's worth, for `command`.
bool ParsePeriods(std::string_view command, std::string_view text, int32_t least, int32_t& count,
                  std::string& error) {
  // MaxWait is 70 * 3600 = 252000 and is itself allowed; 252001 is refused.
  if (ParseInteger(text, count) && count >= least && count <= MaxWait) return true;
  error = std::string(command) + " needs a count of refresh periods from " + std::to_string(least) + " to " +
          std::to_string(MaxWait) + " (an hour at 70 Hz), not '" + std::string(text) + "'";
  return false;
}

// Fills the arguments of `line`; false with `error` set when one is bad.
bool ParseArguments(const std::vector<std::string_view>& words, ScriptLine& line, std::string& error) {
  // Indexing is in bounds because ParseScriptLine has already matched the word count against the
  // command table.
  const std::string_view first = words[1];
  switch (line.Action) {
    case ScriptAction::Wait:
      // Zero is allowed here: OnRetrace then carries on with the next line in the same retrace.
      return ParsePeriods("wait", first, 0, line.X, error);
    case ScriptAction::Move:
      if (ParseInteger(first, line.X) && ParseInteger(words[2], line.Y)) return true;
      error = "move needs two integer pixel coordinates";
      return false;
    case ScriptAction::Press:
    case ScriptAction::Release: {
      const auto button = ParseButton(first);
      if (button) {
        line.Button = *button;
        return true;
      }
      error = "unknown mouse button '" + std::string(first) + "' (left, right or middle)";
      return false;
    }
    case ScriptAction::Key:
      return ParseKey(first, line, error);
    case ScriptAction::Shot:
      line.Text = first;
      if (IsPlainFileName(first)) return true;
      error = "shot needs a plain file name (no folder), not '" + std::string(first) + "'";
      return false;
    case ScriptAction::Hold:
      // The least hold is 1 because ReleaseDueKeys decrements before it compares with zero: a
      // count of 0 would go to -1 and be erased without its break code.
      return ParseKey(first, line, error) && ParsePeriods("hold", words[2], 1, line.X, error);
  }
  return false;
}

}  // namespace

bool IsScriptCommand(std::string_view word) { return FindCommand(word) != nullptr; }

std::optional<ScriptLine> ParseScriptLine(std::string_view text, std::string& error) {
  // Blank and bad lines both return nothing, so an empty `error` is how ParseScript tells them
  // apart.
  error.clear();
  const auto words = SplitWords(text);
  if (words.empty()) return std::nullopt;
  const Command* command = FindCommand(words[0]);
  if (!command) {
    error = "unknown script command '" + std::string(words[0]) + "'";
    return std::nullopt;
  }
  // The command word is counted too: `move 3 4` is three words, for 2 arguments.
  if (words.size() != command->Arguments + 1) {
    error = "expected '" + std::string(command->Usage) + "'";
    return std::nullopt;
  }
  ScriptLine line;
  line.Action = command->Action;
  if (!ParseArguments(words, line, error)) return std::nullopt;
  return line;
}

bool ParseScript(std::string_view text, std::string_view origin, std::vector<ScriptLine>& lines,
                 std::string& error) {
  int number = 0;
  while (!text.empty()) {
    // Without a further newline, find gives npos and the minimum makes it the text's length, so an
    // unterminated last line is still parsed.
    const size_t end = std::min(text.find('\n'), text.size());
    ++number;
    std::string reason;
    auto line = ParseScriptLine(text.substr(0, end), reason);
    if (!reason.empty()) {
      error = std::string(origin) + ":" + std::to_string(number) + ": " + reason;
      return false;
    }
    // Blank and comment lines add nothing to `lines` but have been counted, so LineNumber matches
    // the file. Lines parsed before a bad one stay in `lines` when the parse fails.
    if (line) {
      line->LineNumber = number;
      lines.push_back(std::move(*line));
    }
    // Removing more than the text holds is undefined, hence the limit: for a last line `key a`,
    // end + 1 is 6 but only 5 characters are left.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return true;
}

bool LoadScript(const std::string& path, std::vector<ScriptLine>& lines, std::string& error) {
  const auto text = machine::ReadTextFile(path, MaxScriptBytes, "script " + path, error);
  return text && ParseScript(*text, path, lines, error);
}

void ScriptPlayer::Reset(std::vector<ScriptLine> lines, std::string shotsDir) {
  // RunWithOptions calls this before the machine boots; keys in held_ are forgotten with no break
  // code sent.
  lines_ = std::move(lines);
  next_ = 0;
  waitLeft_ = 0;
  quiet_ = 0;
  held_.clear();
  shotsDir_ = std::move(shotsDir);
}

// Played lines stay in lines_ and next_ is an index, so a line added after the script ran out is
// played at the next retrace.
void ScriptPlayer::Append(ScriptLine line) { lines_.push_back(std::move(line)); }

// The second test matters for a script that ends in `wait 5`: its lines are used up at once, but
// the wait has yet to pass.
bool ScriptPlayer::Exhausted() const { return next_ == lines_.size() && waitLeft_ == 0; }

void ScriptPlayer::OnRetrace() {
  // Due keys go up before new lines run, so a key pressed at one retrace can be pressed afresh at
  // the next. This comes ahead of the returns below because holds also run down during waits and
  // after the last line.
  ReleaseDueKeys();
  if (Exhausted()) {
    ++quiet_;
    return;
  }
  quiet_ = 0;
  // `wait N` set at retrace k lets the next line run at retrace k + N.
  if (waitLeft_ > 0 && --waitLeft_ > 0) return;
  while (next_ < lines_.size()) {
    const ScriptLine& line = lines_[next_++];
    if (line.Action == ScriptAction::Wait) {
      // With `wait 2` met at retrace 10, the count falls to 1 at retrace 11, which returns, and to
      // 0 at retrace 12, which goes on to the next line.
      waitLeft_ = line.X;
      if (waitLeft_ > 0) return;
    } else {
      Execute(line);
    }
  }
}

void ScriptPlayer::Execute(const ScriptLine& line) {
  switch (line.Action) {
    // OnRetrace handles waits itself and does not pass them here.
    case ScriptAction::Wait:
      break;
    case ScriptAction::Move:
      machine::MouseMoveTo(line.X, line.Y);
      break;
    case ScriptAction::Press:
    case ScriptAction::Release:
      machine::MouseButtonChange(line.Button, line.Action == ScriptAction::Press);
      break;
    case ScriptAction::Key:
      PressKey(line.Text, 1);
      break;
    case ScriptAction::Hold:
      PressKey(line.Text, line.X);
      break;
    case ScriptAction::Shot: {
      const std::filesystem::path path = std::filesystem::path(shotsDir_) / (line.Text + ".png");
      // A folder that cannot be made is not reported here; the write below then fails and gives
      // the reason.
      std::error_code ignored;
      // The --shots folder itself is made when missing; a name has no folder.
      if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
      std::string error;
      if (!WritePng(path.string(), machine::CaptureDisplay(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // A failed shot ends the program with status 2 instead of letting the script play on
        // without the picture.
        throw machine::ProgramEnd{2};
      }
      break;
    }
  }
}

// The key's text goes into the keyboard buffer once, as a press types it;
// its make code now, its break code `retraces` retraces later.
void ScriptPlayer::PressKey(const std::string& name, int32_t retraces) {
  machine::PressNamedKey(name);
  const uint8_t code = machine::ScanCodeOf(name);
  // A name without a make code still types its text, but there is no transition to send and
  // nothing to release later.
  if (code == 0) return;
  machine::KeyTransition(code, true);
  // For `hold K 3` at retrace 10, the count falls at 11, 12 and 13, and the break code goes out at
  // 13.
  held_.push_back({code, retraces});
}

void ScriptPlayer::ReleaseDueKeys() {
  for (HeldKey& key : held_)
    if (--key.RetracesLeft == 0) machine::KeyTransition(key.Code, false);
  // Finished keys are erased after the loop, since erasing inside it would invalidate the
  // iteration.
  std::erase_if(held_, [](const HeldKey& key) { return key.RetracesLeft <= 0; });
}

ScriptPlayer& Script() {
  // Built on the first call and shared by all callers, so lines appended by a program join those
  // loaded from --script.
  static ScriptPlayer player;
  return player;
}

}  // namespace host
