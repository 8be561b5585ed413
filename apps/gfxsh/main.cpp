// gfxsh: calls library procedures one line at a time, from a file or
// standard input, under the same host as every other app.
//
// The shell is the program the host runs. Calls run at once on the
// program's thread; a host line (wait, move, press, release, key, hold, shot) is
// appended to the host's script, and the shell polls the machine until the
// front end has played it at its retraces, so calls and host lines share
// one timeline in file order.
//
// In a window, standard input is read without blocking the machine (see
// live_input.h), so the window shows each call at the next retrace and
// stays responsive while the shell waits for a line.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "apps/gfxsh/commands.h"
#include "apps/gfxsh/live_input.h"
#include "host/options.h"
#include "host/run.h"
#include "host/script.h"
#include "host/window.h"
#include "machine/machine.h"

namespace gfxsh {

namespace {

constexpr uint32_t SegmentBytes = 0x10000;
constexpr std::string_view Prompt = "gfxsh> ";

// Hands out the next input line; false at the end of input.
using LineSource = std::function<bool(std::string&)>;

// A fault of one line: reported with its location, then the next line runs.
struct LineError {
  std::string Message;
};

// No script line is this long; a device without line ends (/dev/zero) would
// otherwise be read into memory without end. Reading stops at such a line.
constexpr size_t MaxLineBytes = size_t{1} << 16;
struct LineTooLong {};

struct Token {
  std::string Text;
  bool Quoted = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A double-quoted string is one token, "" inside it standing for one quote;
// an unquoted token that starts with # begins a comment.
std::vector<Token> Tokenize(std::string_view line) {
  std::vector<Token> tokens;
  size_t at = 0;
  for (;;) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size() || line[at] == '#') return tokens;
    Token token;
    if (line[at] == '"') {
      token.Quoted = true;
      for (++at;; ++at) {
        if (at == line.size()) throw LineError{"unterminated string"};
        if (line[at] == '"' && (at + 1 == line.size() || line[at + 1] != '"')) break;
        if (line[at] == '"') ++at;
        token.Text += line[at];
      }
      ++at;
    } else {
      while (at < line.size() && !IsBlank(line[at])) token.Text += line[at++];
    }
    tokens.push_back(std::move(token));
  }
}

// Decimal, &H1F, 0x1F or 1Fh, with an optional minus sign.
std::optional<int64_t> ParseInteger(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  int base = 10;
  if (text.starts_with("&H") || text.starts_with("&h") || text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && (text.ends_with('h') || text.ends_with('H'))) {
    base = 16;
    text.remove_suffix(1);
  }
  // Far beyond any argument's range, small enough never to overflow.
  constexpr uint64_t Limit = uint64_t{1} << 40;
  uint64_t magnitude = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (text.empty() || status != std::errc{} || end != text.data() + text.size() || magnitude > Limit)
    return std::nullopt;
  const auto value = static_cast<int64_t>(magnitude);
  return negative ? -value : value;
}

std::optional<double> ParseReal(std::string_view text) {
  double value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || status != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

struct Range {
  int64_t Low;
  int64_t High;
  std::string_view What;
};

Range IntegerRange(ArgKind kind) {
  if (kind == ArgKind::Int32) return {INT32_MIN, UINT32_MAX, "a 32-bit integer"};
  return {INT16_MIN, UINT16_MAX, "a 16-bit integer"};
}

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// What an argument of `kind` is, as `help` and the argument checks say it.
std::string_view KindText(ArgKind kind) {
  switch (kind) {
    case ArgKind::Int16:
    case ArgKind::UInt16:
    case ArgKind::Int32: return IntegerRange(kind).What;
    case ArgKind::Real: return "a number";
    case ArgKind::Text: return "a string in double quotes";
    case ArgKind::Buffer: return "a buffer @name";
  }
  return "";
}

// Edits (insert, delete, replace, swap two neighbours) from a to b.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// " (did you mean A, B or C?)" with the names nearest to `name`, case
// aside; empty when none is near enough to be a slip.
std::string Suggestions(std::string_view name, const std::map<std::string_view, const Command*>& commands) {
  constexpr size_t MostNames = 3;
  const std::string lower = Lowercase(name);
  const size_t allowed = std::max<size_t>(2, name.size() / 3);
  size_t best = allowed + 1;
  std::vector<std::string_view> nearest;
  for (const auto& [known, command] : commands) {
    const size_t distance = EditDistance(lower, Lowercase(known));
    if (distance > best) continue;
    if (distance < best) nearest.clear(), best = distance;
    nearest.push_back(known);
  }
  if (nearest.empty() || nearest.size() > MostNames) return "";
  std::string text = " (did you mean ";
  for (size_t i = 0; i < nearest.size(); ++i)
    text += std::string(i == 0 ? "" : i + 1 == nearest.size() ? " or " : ", ") + std::string(nearest[i]);
  return text + "?)";
}

std::string Signature(const Command& command) {
  std::string text(command.Name);
  for (const Param& param : command.Params) text += " " + std::string(param.Name);
  return text;
}

// Names after one another, wrapped before the 80th column.
std::string WrappedNames(const std::vector<Command>& table) {
  constexpr size_t Width = 78;
  std::string text, line = " ";
  for (const Command& command : table) {
    if (line.size() + 1 + command.Name.size() > Width) text += line + "\n", line = " ";
    line += " " + std::string(command.Name);
  }
  return text + line + "\n";
}

// While the shell waits for the front end it may step straight to the next
// retrace (in virtual time; real time ignores the cost): a tick due on the
// way is still delivered, in order, only with a later clock reading.
uint64_t TimeToNextRetrace() {
  const uint64_t period = machine::RefreshPeriod();
  return std::max(machine::PollCost, period - machine::Now() % period);
}

// Letters, digits and _, not starting with a digit: what `$name` can read.
bool IsVariableName(std::string_view name) {
  const auto wordChar = [](unsigned char c) { return std::isalnum(c) || c == '_'; };
  return !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) && std::ranges::all_of(name, wordChar);
}

class Shell {
 public:
  explicit Shell(std::string origin) : origin_(std::move(origin)) {
#define GFXSH_REGISTER_TABLE(name, heading) Register(heading, name());
    GFXSH_COMMAND_TABLES(GFXSH_REGISTER_TABLE)
#undef GFXSH_REGISTER_TABLE
  }

  void Run(const LineSource& next) {
    std::string line;
    int number = 1;
    try {
      for (; next(line); ++number) {
        running_ = number;
        RunLine(line, number);
      }
    } catch (const LineTooLong&) {
      ++errors_;
      std::cout.flush();
      std::cerr << origin_ << ":" << number << ": a line longer than " << MaxLineBytes
                << " bytes; the rest is not read" << std::endl;
    }
    running_ = 0;
  }

  bool HadErrors() const { return errors_ > 0; }

  // Called once the run is over: a program that ended inside a line (a
  // fatal end, or the host ending the run while a call waited) left the
  // rest of the script unread, which the user must be told.
  void ReportEnd(int status) const {
    if (running_ == 0) return;
    std::cout.flush();
    std::cerr << origin_ << ":" << running_ << ": the program ended here with status " << status
              << "; no line after this one ran" << std::endl;
  }

 private:
  struct NamedBuffer {
    std::unique_ptr<platform::ConventionalBuffer> Memory;
    bool FixedSize = false;  // sized by `buffer`: calls do not grow it
  };

  void Register(std::string_view heading, const std::vector<Command>& table) {
    tables_.emplace_back(heading, &table);
    for (const Command& command : table) commands_.emplace(command.Name, &command);
  }

  // `help`: the procedures by subsystem; `help NAME`: one of them.
  void Help(const std::vector<Token>& tokens) {
    if (tokens.size() > 2) throw LineError{"expected 'help' or 'help NAME'"};
    if (tokens.size() == 2) {
      const Command& command = Find(tokens[1]);
      std::cout << Signature(command) << "\n  " << command.Summary << "\n";
      for (const Param& param : command.Params)
        std::cout << "  " << param.Name << ": " << KindText(param.Kind)
                  << (param.InOut ? ", in-out (its new value is printed)" : "") << "\n";
      if (command.Returns) std::cout << "  gives a result: 'name = " << command.Name << " ...' keeps it as $name\n";
      return;
    }
    std::cout << "Procedures by subsystem ('help NAME' tells one):\n";
    for (const auto& [heading, table] : tables_) std::cout << "\n" << heading << ":\n" << WrappedNames(*table);
    std::cout << "\nAlso: the host lines wait, move, press, release, key, hold and shot, and\n"
                 "'buffer @name BYTES'.\n";
  }

  void RunLine(std::string_view line, int number) {
    // Each line is a new step of the user's: a call that waits longer
    // than the host's quiet period is what ends an idle run.
    host::Script().Rearm();
    try {
      const std::vector<Token> tokens = Tokenize(line);
      if (tokens.empty()) return;
      if (!tokens[0].Quoted && host::IsScriptCommand(tokens[0].Text)) {
        RunHostLine(line, number);
      } else if (!tokens[0].Quoted && tokens[0].Text == "buffer") {
        SizeBuffer(tokens);
      } else if (!tokens[0].Quoted && tokens[0].Text == "help") {
        Help(tokens);
      } else if (tokens.size() >= 2 && !tokens[1].Quoted && tokens[1].Text == "=") {
        RunCall(tokens, 2, tokens[0].Text);
      } else {
        RunCall(tokens, 0, "");
      }
    } catch (const LineError& error) {
      ++errors_;
      std::cout.flush();
      std::cerr << origin_ << ":" << number << ": " << error.Message << std::endl;
    }
  }

  // Waits until the front end has played the line, so that what follows
  // in the file happens after it.
  void RunHostLine(std::string_view line, int number) {
    std::string error;
    auto parsed = host::ParseScriptLine(line, error);
    if (!parsed) throw LineError{error};
    parsed->LineNumber = number;
    host::ScriptPlayer& script = host::Script();
    script.Append(std::move(*parsed));
    while (!script.Exhausted()) machine::Poll(TimeToNextRetrace(), machine::Waiting::Retrace);
  }

  void SizeBuffer(const std::vector<Token>& tokens) {
    if (tokens.size() != 3 || tokens[1].Quoted || !tokens[1].Text.starts_with('@') || tokens[1].Text.size() < 2)
      throw LineError{"expected 'buffer @name BYTES'"};
    const auto bytes = ParseInteger(tokens[2].Text);
    if (tokens[2].Quoted || !bytes || *bytes < 1 || *bytes > SegmentBytes)
      throw LineError{"a buffer holds 1 to 65536 bytes, not '" + tokens[2].Text + "'"};
    NamedBuffer& buffer = buffers_[tokens[1].Text];
    Resize(buffer, tokens[1].Text, static_cast<uint32_t>(*bytes));
    buffer.FixedSize = true;
  }

  void RunCall(const std::vector<Token>& tokens, size_t first, const std::string& variable) {
    if (first >= tokens.size()) throw LineError{"nothing to call after '='"};
    if (!variable.empty() && !IsVariableName(variable)) throw LineError{"'" + variable + "' is no variable name"};
    const Command& command = Find(tokens[first]);
    const size_t given = tokens.size() - first - 1;
    if (given != command.Params.size()) throw LineError{Usage(command, given)};
    if (!variable.empty() && !command.Returns) throw LineError{std::string(command.Name) + " gives no result"};
    std::vector<Value> arguments;
    for (size_t i = 0; i < given; ++i) arguments.push_back(Convert(command, i, tokens[first + 1 + i]));
    Call call(std::move(arguments));
    for (size_t i = 0; i < given; ++i) {
      const Param& param = command.Params[i];
      if (param.Kind != ArgKind::Buffer) continue;
      call.AttachBuffer(i, Acquire(tokens[first + 1 + i].Text, param.Size ? param.Size(call) : SegmentBytes));
    }
    command.Run(call);
    Report(command, call, tokens, first, variable);
  }

  const Command& Find(const Token& name) {
    const auto found = commands_.find(name.Text);
    if (!name.Quoted && found != commands_.end()) return *found->second;
    throw LineError{"unknown procedure '" + name.Text + "'" + Suggestions(name.Text, commands_)};
  }

  static std::string Usage(const Command& command, size_t given) {
    std::string usage = std::string(command.Name) + " takes " + std::to_string(command.Params.size()) +
                        " argument" + (command.Params.size() == 1 ? "" : "s");
    if (!command.Params.empty()) usage += " (" + Signature(command).substr(command.Name.size() + 1) + ")";
    return usage + ", not " + std::to_string(given);
  }

  Value Convert(const Command& command, size_t index, const Token& token) const {
    const Param& param = command.Params[index];
    const std::string where =
        std::string(command.Name) + " argument " + std::to_string(index + 1) + " (" + std::string(param.Name) + ")";
    const bool buffer = !token.Quoted && token.Text.starts_with('@') && token.Text.size() > 1;
    if (param.Kind == ArgKind::Buffer || buffer) {
      if (param.Kind == ArgKind::Buffer && buffer) return int64_t{0};
      throw LineError{where + (buffer ? ": takes no buffer"
                                      : ": expected " + std::string(KindText(param.Kind)) + ", got '" + token.Text + "'")};
    }
    const Value value = Evaluate(token, where);
    if (param.Kind == ArgKind::Text) {
      if (std::holds_alternative<std::string>(value)) return value;
      throw LineError{where + ": expected " + std::string(KindText(param.Kind)) + ", got " + Format(value)};
    }
    if (param.Kind == ArgKind::Real) {
      if (!std::holds_alternative<std::string>(value)) return value;
      throw LineError{where + ": expected " + std::string(KindText(param.Kind)) + ", got " + Format(value)};
    }
    const Range range = IntegerRange(param.Kind);
    const auto* integer = std::get_if<int64_t>(&value);
    if (!integer || *integer < range.Low || *integer > range.High)
      throw LineError{where + ": expected " + std::string(range.What) + ", got " + Format(value)};
    return value;
  }

  Value Evaluate(const Token& token, const std::string& where) const {
    if (token.Quoted) return token.Text;
    if (token.Text.starts_with('$')) {
      const auto found = variables_.find(token.Text.substr(1));
      if (found == variables_.end()) throw LineError{where + ": no variable '" + token.Text.substr(1) + "'"};
      return found->second;
    }
    if (const auto integer = ParseInteger(token.Text)) return *integer;
    if (const auto real = ParseReal(token.Text)) return *real;
    throw LineError{where + ": '" + token.Text + "' is not a number"};
  }

  BufferRef Acquire(const std::string& name, uint32_t needed) {
    if (needed > SegmentBytes)
      throw LineError{"the call needs " + std::to_string(needed) + " bytes in " + name +
                      ", more than one 64 KB segment"};
    NamedBuffer& buffer = buffers_[name];
    const bool small = !buffer.Memory || buffer.Memory->Bytes().size() < needed;
    if (small && !(buffer.Memory && buffer.FixedSize)) Resize(buffer, name, needed);
    return {buffer.Memory->Address(), buffer.Memory->Bytes()};
  }

  // A new block of conventional memory, so the buffer has a real-mode
  // address as well as host bytes; the old contents are kept.
  static void Resize(NamedBuffer& buffer, const std::string& name, uint32_t bytes) {
    auto memory = std::make_unique<platform::ConventionalBuffer>(bytes);
    if (memory->Empty()) throw LineError{"no conventional memory left for " + name};
    std::ranges::fill(memory->Bytes(), uint8_t{0});
    if (buffer.Memory) {
      const auto old = buffer.Memory->Bytes();
      std::copy_n(old.begin(), std::min(old.size(), memory->Bytes().size()), memory->Bytes().begin());
    }
    buffer.Memory = std::move(memory);
  }

  void Report(const Command& command, const Call& call, const std::vector<Token>& tokens, size_t first,
              const std::string& variable) {
    if (call.Result()) {
      std::cout << (variable.empty() ? std::string(command.Name) : variable) << " -> " << Format(*call.Result())
                << "\n";
      if (!variable.empty()) variables_[variable] = *call.Result();
    }
    for (const auto& [index, value] : call.Updates()) {
      std::cout << command.Params[index].Name << " -> " << value << "\n";
      // An in-out variable takes its new value, as in the library's callers.
      const Token& argument = tokens[first + 1 + index];
      if (!argument.Quoted && argument.Text.starts_with('$')) variables_[argument.Text.substr(1)] = value;
    }
  }

  std::string origin_;
  int errors_ = 0;
  int running_ = 0;  // the line being run; 0 between runs
  std::map<std::string_view, const Command*> commands_;
  std::vector<std::pair<std::string_view, const std::vector<Command>*>> tables_;
  std::map<std::string, Value> variables_;
  std::map<std::string, NamedBuffer> buffers_;
};

// std::getline with a limit: a line, without its end, of at most
// MaxLineBytes; the last line need not end. False at the end of input.
bool ReadLine(std::istream& input, std::string& line) {
  line.clear();
  std::streambuf& buffer = *input.rdbuf();
  for (;;) {
    const int c = buffer.sbumpc();
    if (c == std::char_traits<char>::eof()) return !line.empty();
    if (c == '\n') return true;
    if (line.size() == MaxLineBytes) throw LineTooLong{};
    line.push_back(static_cast<char>(c));
  }
}

LineSource ReadStream(std::istream& input) {
  return [&input](std::string& line) { return ReadLine(input, line); };
}

// Someone may be reading the answers as they come: results are flushed
// before the next line is awaited. A terminal also gets a prompt, and a
// newline at the end so the user's shell starts on a line of its own.
LineSource Interactive(LineSource next, bool prompt) {
  return [next = std::move(next), prompt](std::string& line) {
    if (prompt) std::cout << Prompt;
    std::cout.flush();
    if (next(line)) return true;
    if (prompt) std::cout << "\n";
    return false;
  };
}

}  // namespace

std::string Format(const Value& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) return std::to_string(*integer);
  if (const auto* real = std::get_if<double>(&value)) {
    char text[32];
    const auto [end, status] = std::to_chars(text, text + sizeof text, *real);
    return std::string(text, end);
  }
  std::string quoted = "\"";
  for (const char c : std::get<std::string>(value)) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// A file is read as it stands. Standard input is read beside the machine
// when there is a window to keep alive, and prompted for at a terminal.
LineSource InputLines(const host::HostOptions& options, std::istream& input, LiveInput& live) {
  if (!options.Positionals.empty()) return ReadStream(input);
  const bool terminal = isatty(STDIN_FILENO) != 0;
  if (!options.Headless && host::WindowHostAvailable())
    return Interactive([&live](std::string& line) { return live.Next(line); }, terminal);
  return terminal ? Interactive(ReadStream(input), true) : ReadStream(input);
}

const host::AppHelp Help{
    .Name = "gfxsh",
    .Arguments = "[FILE]",
    .Summary = "Calls library procedures one line at a time, from FILE or standard input;\n"
               "host lines (wait, move, press, release, key, hold, shot) share the timeline.\n"
               "'help' lists the procedures by subsystem, 'help NAME' tells one.",
    .Examples = {"gfxsh", "gfxsh --headless --shots out drawing.gfx", "echo 'SetMode320x200 8' | gfxsh --headless"},
};

}  // namespace gfxsh

int main(int argc, char** argv) {
  host::HostOptions options;
  std::string error;
  if (!host::ParseHostOptions(argc, argv, 1, options, error)) {
    std::cerr << error << std::endl;
    return 2;
  }
  if (host::AnswerHelpOrVersion(options, gfxsh::Help)) return 0;
  std::ifstream file;
  std::istream* input = &std::cin;
  std::string origin = "<stdin>";
  if (!options.Positionals.empty()) {
    origin = options.Positionals[0];
    std::error_code ignored;
    if (std::filesystem::is_directory(origin, ignored)) {
      std::cerr << "cannot read " << origin << ": it is a folder" << std::endl;
      return 2;
    }
    file.open(origin);
    if (!file) {
      std::cerr << "cannot read " << origin << std::endl;
      return 2;
    }
    input = &file;
  }
  gfxsh::LiveInput live;
  const gfxsh::LineSource lines = gfxsh::InputLines(options, *input, live);
  gfxsh::Shell shell(origin);
  const int status = host::RunWithOptions(options, [&] { shell.Run(lines); });
  shell.ReportEnd(status);
  std::cout.flush();
  return status == 0 && shell.HadErrors() ? 2 : status;
}
