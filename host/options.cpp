// Host option parsing: `--name value` and `--name=value` alike.
#include "host/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace host {

namespace {

// Turns the command line into HostOptions, with the Options table deciding which names exist,
// which take a value and what the help prints. ParseHostOptions splits each argument into name and
// value, asks the table about the name, and hands it to ApplyValue or ApplyFlag. Only after the
// last argument are output files compared with inputs. Parsing stops at the first error, and
// options applied before it stay set. A new option needs both a table row and a branch in the
// matching Apply function.
constexpr double SecondsPerDay = 24 * 3600.0;
constexpr int MaxScale = 16;

bool ParseScale(std::string_view text, int& scale) {
  int value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end check is what refuses "4x".
  // On failure the caller's scale is left untouched.
  if (status != std::errc{} || end != text.data() + text.size() || value < 1 || value > MaxScale) return false;
  scale = value;
  return true;
}

bool ParseTimeOfDay(std::string_view text, std::optional<double>& seconds) {
  double value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Written as !(value >= 0) so that NaN, which from_chars accepts, is refused too; value < 0
  // would let it through.
  if (status != std::errc{} || end != text.data() + text.size() || !(value >= 0) || value >= SecondsPerDay)
    return false;
  seconds = value;
  return true;
}

// Applies an option that takes a value; false when the value is unusable.
bool ApplyValue(std::string_view name, std::string_view value, HostOptions& options) {
  // Catches "--script=" and an empty separate argument alike, so a file option is never set to the
  // empty string that means "not given".
  if (value.empty()) return false;
  if (name == "--script") {
    options.ScriptFile = value;
  } else if (name == "--shots") {
    options.ShotsDir = value;
  } else if (name == "--adapter") {
    options.Adapter = value;
  } else if (name == "--record") {
    options.RecordFile = value;
  } else if (name == "--movie") {
    options.MovieFile = value;
  } else if (name == "--time-of-day") {
    return ParseTimeOfDay(value, options.TimeOfDaySeconds);
  } else {
    // Reached by elimination: the other value-taking names are handled above, leaving --scale. A
    // value option added to the table without its own branch would be parsed as a scale.
    return ParseScale(value, options.Scale);
  }
  return true;
}

// Every option, in the order --help lists them. An empty Value marks a flag;
// Accepts says what a bad value should have been.
struct OptionInfo {
  std::string_view Name;
  std::string_view Value;
  std::string_view Help;
  // Read only when ApplyValue refuses a value, so rows for flags can leave it out.
  std::string_view Accepts;
};

// The count is part of the type: a row beyond it does not compile, while a count too high leaves a
// blank entry that would show up in the help.
constexpr std::array<OptionInfo, 13> Options = {{
    {"--headless", "", "no window: input from --script, output to --shots"},
    {"--script", "FILE", "input timeline: wait, move, press, release, key, hold, shot", "a file name"},
    {"--shots", "DIR", "where 'shot NAME' writes NAME.png (default: .)", "a folder name"},
    {"--adapter", "NAME|FILE", "adapter profile (default: default)", "a profile name or file"},
    {"--time-of-day", "SECONDS", "clock start in seconds since midnight", "seconds since midnight, at least 0 and below 86400"},
    {"--scale", "N", "window only: pixels per display pixel, 1 to 16", "1 to 16"},
    {"--fullscreen", "", "window only: the whole screen"},
    {"--no-aspect", "", "window only: no 4:3 correction of 200- and 400-line modes"},
    {"--record", "FILE", "window only: write the session's input as a script", "a file name"},
    {"--movie", "FILE", "write the run as an animated GIF (frames at retraces)", "a file name"},
    {"--stats", "", "window only: print retraces and presented frames per second on exit", ""},
    {"--help", "", "show this help and exit"},
    {"--version", "", "show the version and exit"},
}};

const OptionInfo* FindOption(std::string_view name) {
  for (const OptionInfo& option : Options)
    if (option.Name == name) return &option;
  return nullptr;
}

// Both this and IsFlag are false for a name not in the table, which is how ParseHostOptions tells
// an unknown option from a flag.
bool TakesValue(std::string_view name) {
  const OptionInfo* option = FindOption(name);
  return option && !option->Value.empty();
}

bool IsFlag(std::string_view name) {
  const OptionInfo* option = FindOption(name);
  return option && option->Value.empty();
}

void ApplyFlag(std::string_view name, HostOptions& options) {
  if (name == "--headless") options.Headless = true;
  if (name == "--fullscreen") options.Fullscreen = true;
  if (name == "--no-aspect") options.KeepAspect = false;
  if (name == "--stats") options.Stats = true;
  if (name == "--help") options.Help = true;
  if (name == "--version") options.Version = true;
}

// Two names of one file: the same file where both exist (through links and
// other spellings), else the same path once made absolute and normal.
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code code;
  // With an error code this returns false instead of throwing when a file does not exist, as an
  // output often does not yet, and the comparison by path takes over.
  if (fs::equivalent(a, b, code)) return true;
  const auto normal = [](const std::string& name) {
    std::error_code ignored;  // a failure leaves the path as given, which still compares
    const fs::path absolute = fs::absolute(name, ignored).lexically_normal();
    // Resolves links in the part of the path that exists and keeps the rest, so a new file reached
    // through a linked folder matches its direct spelling.
    const fs::path canonical = fs::weakly_canonical(absolute, ignored);
    return canonical.empty() ? absolute : canonical;
  };
  return normal(a) == normal(b);
}

// A file written by the run must not be one it reads (it would be emptied
// before it is read) or another output (two writers would cut each other).
bool OutputsApartFromInputs(const HostOptions& options, std::string& error) {
  // File is a reference so that its address identifies the option it came from; the
  // self-comparison test below relies on that, and a copied string would break it.
  struct Named {
    std::string_view Option;
    const std::string& File;
  };
  std::vector<Named> inputs{{"--script", options.ScriptFile}};
  // Adapter may be a plain profile name such as "default", which must not be mistaken for a file.
  // Only a slash or the .profile ending makes it count as one.
  if (options.Adapter.find('/') != std::string::npos || options.Adapter.ends_with(".profile"))
    inputs.push_back({"--adapter", options.Adapter});
  for (const std::string& positional : options.Positionals) inputs.push_back({"the argument", positional});
  const std::array<Named, 2> outputs{{{"--movie", options.MovieFile}, {"--record", options.RecordFile}}};
  // This puts --movie in both lists; the address test below keeps it from clashing with itself.
  inputs.push_back(outputs[0]);  // --record beside --movie
  for (const Named& output : outputs) {
    if (output.File.empty()) continue;
    for (const Named& input : inputs)
      if (&input.File != &output.File && !input.File.empty() && SameFile(output.File, input.File)) {
        error = "option " + std::string(output.Option) + " names the same file as " + std::string(input.Option) +
                ": '" + output.File + "'";
        return false;
      }
  }
  return true;
}

}  // namespace

bool ParseHostOptions(int argc, const char* const* argv, size_t maxPositionals, HostOptions& options,
                      std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Only a double dash marks an option, so "-x" or "-" counts as a positional argument.
    if (!arg.starts_with("--")) {
      if (options.Positionals.size() >= maxPositionals) {
        error = "unexpected argument '" + std::string(arg) + "'";
        return false;
      }
      options.Positionals.emplace_back(arg);
      continue;
    }
    const size_t equals = arg.find('=');
    // Without an equals sign the position is npos, and substr then yields the whole argument.
    const std::string_view name = arg.substr(0, equals);
    if (!TakesValue(name)) {
      const bool flag = IsFlag(name);
      // A flag written with a value, such as "--headless=1", is an error even though the name is
      // known.
      if (!flag || equals != std::string_view::npos) {
        error = flag ? "option " + std::string(name) + " takes no value" : "unknown option " + std::string(name);
        return false;
      }
      ApplyFlag(name, options);
      continue;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      // Takes the next argument whatever it looks like, even one starting with dashes. Advancing i
      // keeps the loop from reading it again as an argument of its own.
      value = argv[++i];
    } else {
      error = "option " + std::string(name) + " needs a value";
      return false;
    }
    if (!ApplyValue(name, value, options)) {
      // FindOption cannot return null here, since TakesValue has already found the name.
      error = "option " + std::string(name) + " takes " + std::string(FindOption(name)->Accepts) + ", not '" +
              std::string(value) + "'";
      return false;
    }
  }
  // Has to wait for the whole command line, because the clashing options may come in either order.
  return OutputsApartFromInputs(options, error);
}

std::string HostOptionsHelp() {
  constexpr size_t Column = 26;
  std::string text;
  for (const OptionInfo& option : Options) {
    std::string left = "  " + std::string(option.Name);
    if (!option.Value.empty()) left += " " + std::string(option.Value);
    // Pads to column 26, so the 23 characters of "  --time-of-day SECONDS" gain three blanks; a
    // longer entry still gets one blank before its help text.
    left.resize(std::max(Column, left.size() + 1), ' ');
    text += left + std::string(option.Help) + "\n";
  }
  return text;
}

}  // namespace host
