// docs/api.md against the public headers: every declared procedure is
// listed under the section of the header that declares it, and every
// listed procedure is declared there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using NamesByHeader = std::map<std::string, std::set<std::string>>;

const char* const PublicFolders[] = {"video", "gfx", "offscreen", "imagefiles", "retrovga"};
// The platform services retrovga/retrovga.h gives a program.
const char* const PlatformHeaders[] = {"platform/console.h", "platform/files.h", "platform/keyboard.h",
                                        "platform/ports.h", "platform/timer.h"};

// A file that cannot be opened gives an empty string, so a missing docs/api.md shows up as every
// declared name being unlisted.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The header without comments and preprocessor lines.
std::string StripNoise(const std::string& text) {
  // A block comment becomes a blank rather than nothing, which keeps the words on its two sides
  // apart. Line comments stop before the newline, which the next pattern needs to find the start
  // of a line.
  const std::string noComments = std::regex_replace(
      std::regex_replace(text, std::regex(R"(/\*[\s\S]*?\*/)"), " "), std::regex(R"(//[^\n]*)"), "");
  // $1 puts back the newline before the #. The match ends before the directive's own newline, so a
  // directive on the following line is found too.
  return std::regex_replace(noComments, std::regex(R"((^|\n)\s*#[^\n]*)"), "$1");
}

// A statement at file or namespace scope: a declaration up to its ";", or
// a definition or record up to its body, kept apart.
struct Statement {
  std::string Head;
  std::string Body;
};

std::vector<Statement> TopLevelStatements(const std::string& text) {
  std::vector<Statement> statements;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      if (std::regex_search(current, std::regex(R"(^\s*namespace\b)"))) {
        current.clear();  // a namespace's declarations are top level too
        continue;
      }
      const size_t start = i + 1;
      for (int depth = 1; depth > 0 && ++i < text.size();) depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
      statements.push_back({current, text.substr(start, i - start)});
      current.clear();
    } else if (c == ';' || c == '}') {
      statements.push_back({current, ""});
      current.clear();
    } else {
      current += c;
    }
  }
  return statements;
}

// The procedure a statement declares, or "" for types, aliases, concepts
// and variables.
std::string DeclaredProcedure(std::string statement) {
  statement = std::regex_replace(statement, std::regex(R"(\s+)"), " ");
  statement = std::regex_replace(statement, std::regex(R"(^ ?template ?<[^{;]*?> (?=[\w\[]))"), "");
  static const std::regex notProcedure(R"(^ ?(using|struct|enum|class|concept|typedef)\b)");
  if (std::regex_search(statement, notProcedure)) return "";
  const size_t paren = statement.find('(');
  if (paren == std::string::npos || statement.substr(0, paren).find('=') != std::string::npos) return "";
  std::smatch name;
  const std::string head = statement.substr(0, paren);
  return std::regex_search(head, name, std::regex(R"((\w+) ?$)")) ? name[1].str() : "";
}

// Every public header: "folder/name.h" and its path.
std::vector<std::pair<std::string, fs::path>> PublicHeaders() {
  std::vector<std::pair<std::string, fs::path>> headers;
  for (const char* folder : PublicFolders)
    for (const auto& entry : fs::directory_iterator(fs::path(RV_SOURCE_DIR) / folder))
      if (entry.path().extension() == ".h")
        headers.emplace_back(std::string(folder) + "/" + entry.path().filename().string(), entry.path());
  for (const char* header : PlatformHeaders) headers.emplace_back(header, fs::path(RV_SOURCE_DIR) / header);
  return headers;
}

NamesByHeader DeclaredInHeaders() {
  NamesByHeader declared;
  for (const auto& [header, path] : PublicHeaders())
    for (const Statement& statement : TopLevelStatements(StripNoise(ReadFile(path)))) {
      const std::string name = DeclaredProcedure(statement.Head);
      if (!name.empty()) declared[header].insert(name);
    }
  return declared;
}

// The last identifier of a declarator: "std::array<int, 3> Palette" gives
// Palette.
std::string LastWord(const std::string& text) {
  std::smatch word;
  return std::regex_search(text, word, std::regex(R"((\w+)\s*$)")) ? word[1].str() : "";
}

// `text` cut at its commas outside <...>, (...) and {...}.
std::vector<std::string> SplitTopLevel(const std::string& text) {
  std::vector<std::string> parts(1);
  int depth = 0;
  for (const char c : text) {
    if (c == '<' || c == '(' || c == '{') ++depth;
    if (c == '>' || c == ')' || c == '}') --depth;
    if (c == ',' && depth == 0) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// The names a record's body makes public: fields (several to a line too)
// and member functions; not constructors, operators, friends or aliases.
void PublicMembers(const std::string& type, const std::string& body, bool visible, std::set<std::string>& names) {
  std::string current;
  const auto finish = [&] {
    const std::string member = std::regex_replace(current, std::regex(R"(\s+)"), " ");
    current.clear();
    if (!visible || std::regex_search(member, std::regex(R"(^ ?(friend|using|static_assert|operator)\b|operator)")))
      return;
    if (const size_t paren = member.find('('); paren != std::string::npos && paren < member.find('=')) {
      const std::string name = LastWord(member.substr(0, paren));
      if (!name.empty() && name != type) names.insert(name);
      return;
    }
    for (const std::string& part : SplitTopLevel(member)) {
      const std::string name = LastWord(std::regex_replace(part, std::regex(R"(\s*(=.*|\[.*\]))"), ""));
      if (!name.empty()) names.insert(name);
    }
  };
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '{') {
      // A member function's body ends the member; braces that initialise a
      // field belong to it.
      for (int depth = 1; depth > 0 && ++i < body.size();) depth += body[i] == '{' ? 1 : body[i] == '}' ? -1 : 0;
      if (current.find('(') != std::string::npos && current.find('=') == std::string::npos) finish();
      continue;
    }
    if (c == ';') {
      finish();
      continue;
    }
    std::smatch access;
    if (c == ':' && std::regex_search(current, access, std::regex(R"(\b(public|private|protected)\s*$)")) &&
        (i + 1 >= body.size() || body[i + 1] != ':')) {
      visible = access[1] == "public";
      current.clear();
      continue;
    }
    current += c;
  }
}

// Every public name a header declares: types, aliases, constants,
// variables, fields, member functions and enumerators (procedures are
// DeclaredInHeaders').
std::set<std::string> PublicNames(const std::string& text) {
  std::set<std::string> names;
  static const std::regex recordHead(R"(^ ?(?:template ?<.*> )?(struct|class|enum(?: class)?) (\w+))");
  static const std::regex namedHead(R"(^ ?(?:using (\w+) ?=|(?:inline )?(?:constexpr|extern) [^(=]*?(\w+) ?(?:=|$)))");
  for (const Statement& statement : TopLevelStatements(StripNoise(text))) {
    const std::string head = std::regex_replace(statement.Head, std::regex(R"(\s+)"), " ");
    std::smatch match;
    if (std::regex_search(head, match, recordHead)) {
      names.insert(match[2]);
      if (match[1].str().starts_with("enum")) {
        for (const std::string& item : SplitTopLevel(statement.Body))
          if (const std::string name = LastWord(std::regex_replace(item, std::regex(R"(=.*)"), "")); !name.empty())
            names.insert(name);
      } else {
        PublicMembers(match[2], statement.Body, match[1] == "struct", names);
      }
    } else if (std::regex_search(head, match, namedHead)) {
      names.insert(match[1].matched ? match[1] : match[2]);
    }
  }
  return names;
}

// The words inside `code` spans of a header's section of docs/api.md.
std::set<std::string> WordsInSection(const std::string& doc, const std::string& header) {
  const size_t start = doc.find("### `" + header + "`");
  if (start == std::string::npos) return {};
  const size_t end = std::min(doc.find("\n### ", start + 1), doc.find("\n## ", start + 1));
  const std::string section = doc.substr(start, end - start);
  std::set<std::string> words;
  static const std::regex codeSpan("`([^`]+)`");
  static const std::regex wordChars(R"(\w+)");
  for (auto code = std::sregex_iterator(section.begin(), section.end(), codeSpan); code != std::sregex_iterator(); ++code) {
    const std::string span = (*code)[1];
    for (auto word = std::sregex_iterator(span.begin(), span.end(), wordChars); word != std::sregex_iterator(); ++word)
      words.insert(word->str());
  }
  return words;
}

// "### `video/shapes.h`" opens a header's section; "- `Type Name(...)` — ..."
// lists a procedure in it.
NamesByHeader ListedInReference() {
  NamesByHeader listed;
  std::istringstream doc(ReadFile(fs::path(RV_SOURCE_DIR) / "docs/api.md"));
  static const std::regex sectionHead(R"(^### `([\w/]+\.h)`)");
  static const std::regex procedureEntry(R"(^- `[^`(]*?(\w+)\()");
  std::string header;
  std::smatch match;
  for (std::string line; std::getline(doc, line);) {
    if (std::regex_search(line, match, sectionHead)) header = match[1];
    else if (std::regex_search(line, match, procedureEntry)) listed[header].insert(match[1]);
  }
  return listed;
}

// Names of `a` missing from `b`, as "header: name" lines.
std::string Missing(const NamesByHeader& a, const NamesByHeader& b) {
  // Looks in one direction only: names that just `b` has go unnoticed, which is why the test calls
  // it twice with the maps swapped.
  std::string missing;
  for (const auto& [header, names] : a) {
    const auto other = b.find(header);
    for (const std::string& name : names)
      if (other == b.end() || !other->second.contains(name)) missing += "  " + header + ": " + name + "\n";
  }
  return missing;
}

TEST(ApiReference, ParserFindsEveryKindOfDeclaration) {
  const std::string header = R"(
    // A comment mentioning Fake(int).
    #include <span>
    namespace vbe { inline constexpr int Offset = 0x10; }
    struct Record { int Field = 0; void Method(); };
    using Alias = std::span<int>;
    template <typename T> concept Plain = std::is_trivial_v<T>;
    extern Record Instance;
    void Plain(int16_t x);
    [[noreturn]] void Ends(const std::string& why);
    inline uint16_t Inline(int offset) { return static_cast<uint16_t>(offset); }
    template <Plain T>
    std::span<uint8_t> Templated(T& buffer) { return {}; }
    std::optional<uint16_t> Wrapped(const std::function<bool(uint16_t)>& take);
  )";
  std::set<std::string> names;
  for (const Statement& statement : TopLevelStatements(StripNoise(header))) {
    const std::string name = DeclaredProcedure(statement.Head);
    if (!name.empty()) names.insert(name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Plain", "Ends", "Inline", "Templated", "Wrapped"}));
}

TEST(ApiReference, ParserFindsEveryPublicName) {
  const std::string header = R"(
    namespace rv {
    enum class Key : uint8_t { Esc = 0x01, Digit1, Last };
    struct Rect { int X = 0, Y = 0; std::array<uint8_t, 768> Palette{}; explicit operator bool() const { return X; } };
    class Sprite {
     public:
      Sprite() = default;
      int Width() const { return width_; }
      bool Ready = false;
     private:
      friend void Put(const Sprite&);
      int width_ = 0;
    };
    using Handle = int32_t;
    inline constexpr Handle NoHandle = -1;
    void Procedure(int x);
    }
  )";
  EXPECT_EQ(PublicNames(header), (std::set<std::string>{"Key", "Esc", "Digit1", "Last", "Rect", "X", "Y", "Palette",
                                                        "Sprite", "Width", "Ready", "Handle", "NoHandle"}));
}

TEST(ApiReference, ListsExactlyTheProceduresOfThePublicHeaders) {
  const NamesByHeader declared = DeclaredInHeaders();
  const NamesByHeader listed = ListedInReference();
  // Without this, a scan that found nothing and an empty listing would agree and pass.
  ASSERT_FALSE(declared.empty());
  EXPECT_EQ(Missing(declared, listed), "") << "declared but not in docs/api.md under their header";
  EXPECT_EQ(Missing(listed, declared), "") << "in docs/api.md but not declared in that header";
}

// A new program's headers, the rv layer's and the platform services it may
// call, are told whole: each type, field, enumerator, constant and member
// function is named in their section, where a user looks instead of the header.
TEST(ApiReference, GivesEveryPublicNameOfTheLayerForNewProgramsAndThePlatformServices) {
  const std::string doc = ReadFile(fs::path(RV_SOURCE_DIR) / "docs/api.md");
  std::string missing;
  for (const auto& [header, path] : PublicHeaders()) {
    if (!header.starts_with("retrovga/") && !header.starts_with("platform/")) continue;
    const std::set<std::string> named = WordsInSection(doc, header);
    for (const std::string& name : PublicNames(ReadFile(path)))
      if (!named.contains(name)) missing += "  " + header + ": " + name + "\n";
  }
  EXPECT_EQ(missing, "") << "declared but not named in `code` in its section of docs/api.md";
}

}  // namespace
