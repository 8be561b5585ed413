// Adapter profiles: a line format of `key value...` pairs (docs/profiles.md).
#include "machine/profile.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <span>
#include <sstream>
#include <system_error>
#include <utility>

#include "machine/profile_folders.h"
#include "machine/text_file.h"

namespace machine {

namespace {

// Video memory is reported in 64 KB units in a 16-bit field and allocated
// on the host: keep it to what a real card of the era could have.
constexpr uint32_t MaxMemoryKB = 262144;
constexpr uint32_t MaxEmsKB = 32768;   // 2048 pages of 16 KB
constexpr uint32_t MaxXmsKB = 65535;   // sizes are 16-bit KB counts
constexpr size_t MaxModes = 1024;      // room for the mode list in the ROM
// Far more than 769 mode lines with comments need.
constexpr size_t MaxProfileBytes = size_t{1} << 20;
constexpr size_t MaxOemLength = 100;
// Bytes per line stay positive as a 16-bit signed number for callers that
// compute with them as such.
constexpr uint32_t MaxBytesPerLine = 32767;
// A window position is 0 to 65535, so this count times the granularity is the most video memory a
// program can bring into a window. ParseProfile checks it once both sizes are known.
constexpr uint32_t MaxWindowPositions = 65536;

// Thrown by the parsing helpers below, which know only their word or line. ParseProfile catches it
// around ParseLine and puts the origin and line number in front of the reason, so a helper that
// throws it must run inside that try block.
struct ParseError {
  std::string Reason;
};

// The words are views into `line`, not copies, so they must not outlive the profile text. A
// carriage return counts as a blank, which lets files with CRLF line ends parse. A blank line
// gives an empty list.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t\r", start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// Both bounds are inclusive and also protect the callers' narrowing casts: a caller storing the
// result in 8 or 16 bits must pass a `high` that fits there.
uint32_t ParseNumber(std::string_view word, int base, uint32_t low, uint32_t high, const char* what) {
  uint32_t value = 0;
  const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // The whole word must be consumed: "12k" stops at the k and is refused, as is "0x101" in base
  // 16, which stops at the x. A value too large for 32 bits comes back as an error status.
  if (status != std::errc{} || end != word.data() + word.size() || value < low || value > high) {
    std::ostringstream reason;
    reason << what << " must be " << (base == 16 ? "a hexadecimal number" : "a number") << " from ";
    if (base == 16) reason << std::hex << std::uppercase;
    reason << low << " to " << high << ", not '" << word << "'";
    throw ParseError{reason.str()};
  }
  return value;
}

void ExpectWords(const std::vector<std::string_view>& words, size_t count, const char* usage) {
  if (words.size() != count) throw ParseError{std::string("expected '") + usage + "'"};
}

// The major number goes in the high byte and the minor in the low one, so "1.2" becomes 0x0102 and
// versions compare as plain integers. "2.10" is refused because the minor number ends at 9.
uint16_t ParseVersion(std::string_view word) {
  const size_t dot = word.find('.');
  if (dot == std::string_view::npos) throw ParseError{"VESA version must be MAJOR.MINOR or none"};
  const uint32_t major = ParseNumber(word.substr(0, dot), 10, 1, 3, "VESA major version");
  const uint32_t minor = ParseNumber(word.substr(dot + 1), 10, 0, 9, "VESA minor version");
  return static_cast<uint16_t>(major << 8 | minor);
}

// "size:position" of one colour component.
void ParseMask(std::string_view word, uint8_t& size, uint8_t& position) {
  // "5:11" gives size 5 at bit 11. The ranges here only bound each number by itself; whether size
  // and position together fit the pixel depends on its depth, and ParseMode checks that
  // afterwards.
  const size_t colon = word.find(':');
  if (colon == std::string_view::npos) throw ParseError{"a colour mask is SIZE:POSITION, not '" + std::string(word) + "'"};
  size = static_cast<uint8_t>(ParseNumber(word.substr(0, colon), 10, 1, 8, "mask size"));
  position = static_cast<uint8_t>(ParseNumber(word.substr(colon + 1), 10, 0, 31, "mask position"));
}

// 15-bit pixels occupy 16 bits. A 4-bit depth would also give 16 here, so callers must deal with
// planar modes before asking.
uint32_t StorageBits(uint8_t bitsPerPixel) { return bitsPerPixel == 8 ? 8 : bitsPerPixel == 32 ? 32 : 16; }

// Used when a mode line gives no masks. In a 16-bit mode red takes bits 11 to 15, green 5 to 10
// and blue 0 to 4. 4-bit and 8-bit modes keep the zeros of ModeEntry, meaning no masks.
void SetDefaultMasks(ModeEntry& mode) {
  switch (mode.BitsPerPixel) {
    case 15: mode.RedMaskSize = 5, mode.RedFieldPosition = 10, mode.GreenMaskSize = 5, mode.GreenFieldPosition = 5,
             mode.BlueMaskSize = 5, mode.BlueFieldPosition = 0; break;
    case 16: mode.RedMaskSize = 5, mode.RedFieldPosition = 11, mode.GreenMaskSize = 6, mode.GreenFieldPosition = 5,
             mode.BlueMaskSize = 5, mode.BlueFieldPosition = 0; break;
    case 32: mode.RedMaskSize = 8, mode.RedFieldPosition = 16, mode.GreenMaskSize = 8, mode.GreenFieldPosition = 8,
             mode.BlueMaskSize = 8, mode.BlueFieldPosition = 0; break;
    default: break;
  }
}

constexpr const char* ModeUsage = "expected 'mode NUMBER WIDTH HEIGHT BITS [R:P G:P B:P] [linear=yes|no] [charheight=N]'";

// The NAME=VALUE words that end a mode line: where this mode's information
// differs from what the profile and the mode's height give.
void ParseModeSettings(std::span<const std::string_view> settings, ModeEntry& mode) {
  // The first word with '=' starts the settings, so a colour mask placed after one arrives here
  // without '=' and fails with the usage text.
  for (const std::string_view word : settings) {
    const size_t equals = word.find('=');
    if (equals == std::string_view::npos) throw ParseError{ModeUsage};
    const std::string_view name = word.substr(0, equals), value = word.substr(equals + 1);
    // Tests whether the optional has been set, not its value: after "linear=no" a second linear=
    // still falls through to the error below.
    if (name == "linear" && !mode.LinearBuffer) {
      if (value != "yes" && value != "no") throw ParseError{"linear must be yes or no, not '" + std::string(value) + "'"};
      mode.LinearBuffer = value == "yes";
    } else if (name == "charheight" && mode.CharacterHeight == 0) {
      // The lower bound of 1 matters: 0 stands for "not given", both for the duplicate test above
      // and for whoever reads the mode.
      mode.CharacterHeight = static_cast<uint8_t>(ParseNumber(value, 10, 1, 32, "character height"));
    } else {
      throw ParseError{"a mode takes linear= and charheight= once each, not '" + std::string(word) + "'"};
    }
  }
}

// mode NUMBER WIDTH HEIGHT BITS [R:P G:P B:P] [linear=yes|no] [charheight=N]
ModeEntry ParseMode(const std::vector<std::string_view>& allWords) {
  // Splits the line in two: the positional words before the first one with '=', and the settings
  // from there on. Without settings the second part is empty.
  const auto firstSetting = std::find_if(allWords.begin(), allWords.end(),
                                         [](std::string_view word) { return word.find('=') != std::string_view::npos; });
  const std::vector<std::string_view> words(allWords.begin(), firstSetting);
  // Five words are the key and four numbers; eight add the three masks. One or two masks alone are
  // refused.
  if (words.size() != 5 && words.size() != 8) throw ParseError{ModeUsage};
  ModeEntry mode;
  // The library looks for its modes from 100h to 400h: a number outside
  // could never be used.
  mode.Number = static_cast<uint16_t>(ParseNumber(words[1], 16, 0x100, 0x400, "mode number"));
  mode.Width = static_cast<uint16_t>(ParseNumber(words[2], 10, 1, 65535, "width"));
  mode.Height = static_cast<uint16_t>(ParseNumber(words[3], 10, 1, 65535, "height"));
  // The range keeps the value within 8 bits for the cast; the list below then picks out the depths
  // that are supported.
  mode.BitsPerPixel = static_cast<uint8_t>(ParseNumber(words[4], 10, 4, 32, "bits per pixel"));
  const uint8_t bits = mode.BitsPerPixel;
  if (bits != PlanarBitsPerPixel && bits != 8 && bits != 15 && bits != 16 && bits != 32)
    throw ParseError{"bits per pixel must be 4, 8, 15, 16 or 32"};
  // A plane byte holds 8 pixels: a line that ends inside one has no width in bytes.
  if (IsPlanar(mode) && mode.Width % 8 != 0) throw ParseError{"the width of a 4-bit mode must be a multiple of 8"};
  // At 32 bits a width of 8191 gives 32764 bytes and passes, while 8192 gives 32768 and fails. The
  // depth must have been checked by now, since LineBytes derives the pixel size from it.
  if (LineBytes(mode, mode.Width) > MaxBytesPerLine) throw ParseError{"a line of this mode is longer than 32767 bytes"};
  // Done before the masks so that the early return for a line without masks also carries the
  // settings.
  ParseModeSettings(std::span<const std::string_view>(allWords).subspan(words.size()), mode);
  if (words.size() == 5) {
    SetDefaultMasks(mode);
    return mode;
  }
  if (bits == 8) throw ParseError{"an 8-bit mode has no colour masks"};
  if (IsPlanar(mode)) throw ParseError{"a 4-bit mode has no colour masks"};
  ParseMask(words[5], mode.RedMaskSize, mode.RedFieldPosition);
  ParseMask(words[6], mode.GreenMaskSize, mode.GreenFieldPosition);
  ParseMask(words[7], mode.BlueMaskSize, mode.BlueFieldPosition);
  // Size plus position is the first bit above the component: 6:11 in a 16-bit mode ends at 17 and
  // is refused. A 15-bit mode is measured against its 16 stored bits.
  for (const auto& [size, position] : {std::pair{mode.RedMaskSize, mode.RedFieldPosition},
                                      std::pair{mode.GreenMaskSize, mode.GreenFieldPosition},
                                      std::pair{mode.BlueMaskSize, mode.BlueFieldPosition}})
    if (uint32_t{size} + position > StorageBits(bits)) throw ParseError{"a colour mask lies outside the pixel"};
  return mode;
}

WindowLayout ParseWindowLayout(std::string_view word) {
  if (word == "both") return WindowLayout::Both;
  if (word == "split") return WindowLayout::Split;
  if (word == "single") return WindowLayout::Single;
  throw ParseError{"windows must be both, split or single, not '" + std::string(word) + "'"};
}

// Keeps the blanks inside the text, which SplitWords would lose: "oem  Foo  Bar" gives "Foo  Bar".
// The key is the first word of the line, so the search finds it there and not in a later repeat.
std::string_view RestOfLine(std::string_view line, std::string_view key) {
  std::string_view rest = line.substr(line.find(key) + key.size());
  const size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  rest = rest.substr(start);
  // If only a carriage return is left, the search gives npos, adding 1 wraps to 0 and the result
  // is empty.
  return rest.substr(0, rest.find_last_not_of(" \t\r") + 1);
}

// Applies one line, already without its comment, to the profile. Except for `mode`, which adds an
// entry, a repeated key replaces the earlier value. A field may already be changed when an error
// is thrown, so the profile must be dropped then, as ParseProfile does.
void ParseLine(std::string_view line, Profile& profile) {
  const auto words = SplitWords(line);
  if (words.empty()) return;
  const std::string_view key = words[0];
  if (key == "vesa") {
    ExpectWords(words, 2, "vesa MAJOR.MINOR|none");
    profile.HasVesa = words[1] != "none";
    // With "none" the version keeps its earlier value, so a version test is meaningful only
    // together with HasVesa.
    if (profile.HasVesa) profile.VbeVersion = ParseVersion(words[1]);
  } else if (key == "oem") {
    const std::string_view text = RestOfLine(line, key);
    if (text.empty() || text.size() > MaxOemLength) throw ParseError{"the OEM name must be 1 to 100 characters"};
    profile.OemName = std::string(text);
  } else if (key == "memory") {
    ExpectWords(words, 2, "memory KB");
    profile.VideoMemoryKB = ParseNumber(words[1], 10, 64, MaxMemoryKB, "memory (KB)");
    if (profile.VideoMemoryKB % 64 != 0) throw ParseError{"memory must be a multiple of 64 KB"};
  } else if (key == "granularity") {
    ExpectWords(words, 2, "granularity KB");
    const uint32_t kb = ParseNumber(words[1], 10, 1, 64, "granularity (KB)");
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 48 & 47 is 32. Zero
    // would pass this test, and the lower bound of 1 keeps it out.
    if ((kb & (kb - 1)) != 0) throw ParseError{"granularity must be a power of two from 1 to 64 KB"};
    profile.GranularityKB = static_cast<uint16_t>(kb);
  } else if (key == "refresh") {
    ExpectWords(words, 2, "refresh HZ");
    profile.RefreshHz = ParseNumber(words[1], 10, 20, 200, "refresh (Hz)");
  } else if (key == "windows") {
    ExpectWords(words, 2, "windows both|split|single");
    profile.Windows = ParseWindowLayout(words[1]);
  } else if (key == "linear") {
    ExpectWords(words, 2, "linear yes|no");
    if (words[1] != "yes" && words[1] != "no")
      throw ParseError{"linear must be yes or no, not '" + std::string(words[1]) + "'"};
    profile.LinearBuffer = words[1] == "yes";
  } else if (key == "ems") {
    ExpectWords(words, 2, "ems KB");
    profile.EmsKB = ParseNumber(words[1], 10, 0, MaxEmsKB, "EMS (KB)");
    // 0 passes as a multiple of 16 and means that there is no EMS driver.
    if (profile.EmsKB % 16 != 0) throw ParseError{"EMS must be a multiple of 16 KB"};
  } else if (key == "xms") {
    ExpectWords(words, 2, "xms KB");
    profile.XmsKB = ParseNumber(words[1], 10, 0, MaxXmsKB, "XMS (KB)");
  } else if (key == "mode") {
    const ModeEntry mode = ParseMode(words);
    // Compares the parsed numbers, not the words, so "101" and "0101" count as the same mode.
    for (const ModeEntry& other : profile.Modes)
      if (other.Number == mode.Number) throw ParseError{"mode " + std::string(words[1]) + " is listed twice"};
    if (profile.Modes.size() == MaxModes) throw ParseError{"more than 1024 modes"};
    profile.Modes.push_back(mode);
  } else {
    throw ParseError{"unknown key '" + std::string(key) + "'"};
  }
}

// One page of the mode in all its planes.
uint64_t PageBytes(const ModeEntry& mode) {
  // 640x480 at 8 bits takes 640 * 480 = 307200 bytes; 800x600 at 4 bits takes 100 * 600 * 4 =
  // 240000.
  return uint64_t{LineBytes(mode, mode.Width)} * mode.Height * PlaneCount(mode);
}

// "some/folder/card.profile" gives "card". No key sets the name, so a parsed profile always has
// the one taken from its origin.
std::string NameFromOrigin(std::string_view origin) {
  const size_t slash = origin.rfind('/');
  std::string_view name = slash == std::string_view::npos ? origin : origin.substr(slash + 1);
  constexpr std::string_view Suffix = ".profile";
  if (name.ends_with(Suffix)) name.remove_suffix(Suffix.size());
  return std::string(name);
}

}  // namespace

bool IsPlanar(const ModeEntry& mode) { return mode.BitsPerPixel == PlanarBitsPerPixel; }

uint32_t BytesPerPixel(const ModeEntry& mode) { return IsPlanar(mode) ? 0 : StorageBits(mode.BitsPerPixel) / 8; }

uint32_t PlaneCount(const ModeEntry& mode) { return IsPlanar(mode) ? PlanarPlanes : 1; }

// Rounds up in a planar mode, so 9 pixels need 2 bytes. ParseMode admits only planar widths that
// divide by 8, but other pixel counts may be asked for here.
uint32_t LineBytes(const ModeEntry& mode, uint32_t pixels) {
  return IsPlanar(mode) ? (pixels + 7) / 8 : pixels * BytesPerPixel(mode);
}

// Rounds down where LineBytes rounds up: pixel 9 lies in byte 1 of a planar line, and starts at
// byte 18 of a 16-bit one.
uint32_t PixelByte(const ModeEntry& mode, uint32_t pixel) {
  return IsPlanar(mode) ? pixel / 8 : pixel * BytesPerPixel(mode);
}

// Starts from the defaults of Profile, so a key that is not given keeps its default. Each line is
// checked as it is read, and the rules that join several keys follow after the last line. The
// first error ends the parse, and nothing of the profile is returned.
std::optional<Profile> ParseProfile(std::string_view text, std::string_view origin, std::string& error) {
  Profile profile;
  profile.Name = NameFromOrigin(origin);
  // Runs parallel to profile.Modes: entry i is the line that gave mode i, so that the checks after
  // the loop can name it. Both must grow together.
  std::vector<int> modeLines;
  int linearLine = 0, memoryLine = 0, granularityLine = 0;
  int lineNumber = 0;
  const auto fail = [&](int line, const std::string& reason) {
    error = std::string(origin) + ":" + std::to_string(line) + ": " + reason;
    return std::nullopt;
  };
  size_t at = 0;
  // With `<=` a text without a final newline, or an empty one, needs no special case: the last
  // line may be empty, which ParseLine ignores. Past it `at` is size + 1 and the loop ends.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    line = line.substr(0, line.find('#'));
    try {
      // ParseLine does not say which key it met, so the values before and after are compared to
      // learn which line changed them.
      const size_t before = profile.Modes.size();
      const bool linearBefore = profile.LinearBuffer;
      const uint32_t memoryBefore = profile.VideoMemoryKB;
      const uint16_t granularityBefore = profile.GranularityKB;
      ParseLine(line, profile);
      if (profile.Modes.size() != before) modeLines.push_back(lineNumber);
      if (profile.LinearBuffer && !linearBefore) linearLine = lineNumber;
      if (profile.VideoMemoryKB != memoryBefore) memoryLine = lineNumber;
      if (profile.GranularityKB != granularityBefore) granularityLine = lineNumber;
    } catch (const ParseError& parseError) {
      return fail(lineNumber, parseError.Reason);
    }
  }
  // Memory and the version may be given after the keys that depend on
  // them, so those are checked at the end. The linear-buffer attribute
  // came with VESA 2.0.
  if (profile.LinearBuffer && (!profile.HasVesa || profile.VbeVersion < 0x0200))
    return fail(linearLine, "a linear buffer needs VESA 2.0 or later");
  // A mode that exactly fills the memory is accepted: 1024x768 at 8 bits needs 786432 bytes, which
  // is 768 KB.
  for (size_t i = 0; i < profile.Modes.size(); ++i)
    if (PageBytes(profile.Modes[i]) > uint64_t{profile.VideoMemoryKB} * 1024)
      return fail(modeLines[i], "the mode needs more than the " + std::to_string(profile.VideoMemoryKB) +
                                    " KB of video memory");
  // A mode without its own linear= counts as false here, because it follows the profile's setting,
  // which was checked above.
  for (size_t i = 0; i < profile.Modes.size(); ++i)
    if (profile.Modes[i].LinearBuffer.value_or(false) && (!profile.HasVesa || profile.VbeVersion < 0x0200))
      return fail(modeLines[i], "a linear buffer needs VESA 2.0 or later");
  // A window position is a 16-bit count of granules: memory past 65536 of
  // them could not be shown, and the pages reported there would be drawn
  // over others.
  const uint64_t reachableKB = uint64_t{MaxWindowPositions} * profile.GranularityKB;
  // With 1 KB granularity the reach is 65536 KB; from 4 KB on it covers the largest memory
  // accepted. The error names the later of the two lines, the one that completed the conflict. The
  // default memory is within reach of every granularity, so a failure means that a memory line was
  // seen.
  if (profile.VideoMemoryKB > reachableKB)
    return fail(std::max(memoryLine, granularityLine),
                std::to_string(profile.VideoMemoryKB) + " KB of video memory is more than windows of " +
                    std::to_string(profile.GranularityKB) + " KB granularity reach (" + std::to_string(reachableKB) +
                    " KB)");
  return profile;
}

namespace {

// `nameOrPath` is what the user asked for and serves only the message; `path` is opened and
// becomes the origin, which gives the profile its name.
std::optional<Profile> LoadProfileFile(std::string_view nameOrPath, const std::string& path, std::string& error) {
  const auto text = ReadTextFile(path, MaxProfileBytes,
                                 "adapter profile '" + std::string(nameOrPath) + "' (" + path + ")", error);
  if (!text) return std::nullopt;
  return ParseProfile(*text, path, error);
}

}  // namespace

std::optional<Profile> LoadProfile(std::string_view nameOrPath, std::string& error) {
  if (nameOrPath.empty()) {
    error = "no adapter profile named";
    return std::nullopt;
  }
  // "card" is looked up as a name, while "card.profile" and "./card" are opened as given, without
  // a search of the folders.
  const bool isPath = nameOrPath.find('/') != std::string_view::npos || nameOrPath.ends_with(".profile");
  if (isPath) return LoadProfileFile(nameOrPath, std::string(nameOrPath), error);
  // The first folder that has the name; a file there that cannot be read
  // is an error, not a reason to look further.
  const std::string file = std::string(nameOrPath) + ".profile";
  const std::vector<std::string> folders = ProfileFolders();
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + file;
    std::error_code ignored;
    // The overload with an error code does not throw: a folder that cannot be examined counts as
    // not having the file, and the search goes on.
    if (std::filesystem::exists(path, ignored)) return LoadProfileFile(nameOrPath, path, error);
  }
  // Comes after all folders, so a file in one of them takes precedence over the built-in profile
  // of the same name.
  if (const auto text = BuiltInProfile(nameOrPath)) return ParseProfile(*text, "built-in " + file, error);
  std::string searched;
  for (const std::string& folder : folders) searched += (searched.empty() ? "" : ", ") + folder;
  error = "no adapter profile '" + std::string(nameOrPath) + "' in " + searched + " (" + ProfilesVariable +
          " names another folder)";
  return std::nullopt;
}

}  // namespace machine
