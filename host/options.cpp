// Host option parsing: `--name value` and `--name=value` alike.
#include "host/options.h"

#include <charconv>
#include <string_view>

namespace host {

namespace {

constexpr double kSecondsPerDay = 24 * 3600.0;
constexpr int kMaxScale = 16;

bool ParseScale(std::string_view text, int& scale) {
  int value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc{} || end != text.data() + text.size() || value < 1 || value > kMaxScale) return false;
  scale = value;
  return true;
}

bool ParseTimeOfDay(std::string_view text, std::optional<double>& seconds) {
  double value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc{} || end != text.data() + text.size() || !(value >= 0) || value >= kSecondsPerDay)
    return false;
  seconds = value;
  return true;
}

// Applies an option that takes a value; false when the value is unusable.
bool ApplyValue(std::string_view name, std::string_view value, HostOptions& options) {
  if (value.empty()) return false;
  if (name == "--script") {
    options.ScriptFile = value;
  } else if (name == "--shots") {
    options.ShotsDir = value;
  } else if (name == "--adapter") {
    options.Adapter = value;
  } else if (name == "--time-of-day") {
    return ParseTimeOfDay(value, options.TimeOfDaySeconds);
  } else {
    return ParseScale(value, options.Scale);
  }
  return true;
}

bool TakesValue(std::string_view name) {
  return name == "--script" || name == "--shots" || name == "--adapter" || name == "--time-of-day" ||
         name == "--scale";
}

bool IsFlag(std::string_view name) {
  return name == "--headless" || name == "--fullscreen" || name == "--no-aspect";
}

void ApplyFlag(std::string_view name, HostOptions& options) {
  if (name == "--headless") options.Headless = true;
  if (name == "--fullscreen") options.Fullscreen = true;
  if (name == "--no-aspect") options.KeepAspect = false;
}

}  // namespace

bool ParseHostOptions(int argc, const char* const* argv, size_t maxPositionals, HostOptions& options,
                      std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.starts_with("--")) {
      if (options.Positionals.size() >= maxPositionals) {
        error = "unexpected argument '" + std::string(arg) + "'";
        return false;
      }
      options.Positionals.emplace_back(arg);
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (!TakesValue(name)) {
      const bool flag = IsFlag(name);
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
      value = argv[++i];
    } else {
      error = "option " + std::string(name) + " needs a value";
      return false;
    }
    if (!ApplyValue(name, value, options)) {
      error = "bad value '" + std::string(value) + "' for option " + std::string(name);
      return false;
    }
  }
  return true;
}

}  // namespace host
