// The script language of the hosts: a timeline of input and screenshots,
// played one display refresh at a time.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/input.h"

namespace host {

// The longest `wait` (and `hold`): an hour of refresh periods at 70 Hz.
inline constexpr int32_t MaxWait = 70 * 3600;
// The largest script file read (a recording of hours of input fits).
inline constexpr size_t MaxScriptBytes = size_t{64} << 20;

enum class ScriptAction { Wait, Move, Press, Release, Key, Shot, Hold };

struct ScriptLine {
  ScriptAction Action = ScriptAction::Wait;
  int32_t X = 0;                 // wait, hold: refresh periods; move: x
  int32_t Y = 0;                 // move: y
  machine::MouseButton Button = machine::MouseButton::Left;
  std::string Text;              // key, hold: the key name; shot: the picture name
  int LineNumber = 0;            // 1-based, in the file it came from
};

// True when `word` begins a script line (wait, move, press, ...).
bool IsScriptCommand(std::string_view word);

// Parses one line. Returns nothing for a blank or comment line; sets
// `error` (without a location) and returns nothing for a bad line.
std::optional<ScriptLine> ParseScriptLine(std::string_view text, std::string& error);

// Parses a whole script; errors read "ORIGIN:LINE: reason".
bool ParseScript(std::string_view text, std::string_view origin, std::vector<ScriptLine>& lines,
                 std::string& error);
bool LoadScript(const std::string& path, std::vector<ScriptLine>& lines, std::string& error);

// Plays script lines against the machine, one call per vertical retrace.
// At each retrace the lines run in order up to a `wait N`, which lets N
// retraces pass before the next line runs.
class ScriptPlayer {
 public:
  void Reset(std::vector<ScriptLine> lines, std::string shotsDir);
  void Append(ScriptLine line);
  void OnRetrace();
  // Every line has run and no wait is pending.
  bool Exhausted() const;
  // Retraces that began since the script became exhausted (or since Rearm).
  uint64_t QuietRetraces() const { return quiet_; }
  void Rearm() { quiet_ = 0; }

 private:
  void Execute(const ScriptLine& line);
  void PressKey(const std::string& name, int32_t retraces);
  void ReleaseDueKeys();

  // Keys down from `key` and `hold` lines: the make code and the retraces
  // left until its break code.
  struct HeldKey {
    uint8_t Code = 0;
    int32_t RetracesLeft = 0;
  };
  std::vector<HeldKey> held_;

  std::vector<ScriptLine> lines_;
  size_t next_ = 0;
  int32_t waitLeft_ = 0;
  uint64_t quiet_ = 0;
  std::string shotsDir_ = ".";
};

// The player of the running host: --script lines are loaded into it, and a
// program may append more (gfxsh does).
ScriptPlayer& Script();

}  // namespace host
