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

// Folders scanned for headers, without their subfolders. A procedure listed in docs/api.md under a
// header from elsewhere fails the comparison, because nothing is collected for that header.
const char* const kPublicFolders[] = {"video", "gfx", "offscreen", "imagefiles", "retrovga"};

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

// The statements at file and namespace scope: declarations up to their
// ";", definitions and records up to their body, whose inside is skipped.
std::vector<std::string> TopLevelStatements(const std::string& text) {
  std::vector<std::string> statements;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      // The opening brace of a namespace is dropped and scanning goes on inside it. Its closing
      // brace later pushes only the blank text gathered since the last statement, which yields no
      // name.
      if (std::regex_search(current, std::regex(R"(^\s*namespace\b)"))) {
        current.clear();  // a namespace's declarations are top level too
        continue;
      }
      // Starts at depth 1 for the brace at i and leaves i on the matching one, or at the end of
      // the text if there is none. Members such as Method() inside a struct are therefore never
      // seen.
      for (int depth = 1; depth > 0 && ++i < text.size();) depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
      statements.push_back(current);
      current.clear();
    } else if (c == ';' || c == '}') {
      statements.push_back(current);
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
  // With runs of white space cut to one blank, the patterns below need to allow for a single
  // optional blank only.
  statement = std::regex_replace(statement, std::regex(R"(\s+)"), " ");
  // The lazy match stops at the first "> " followed by a word or [. "template <Plain T>
  // std::span<uint8_t> Templated(" thus loses just its template head and keeps the return type.
  statement = std::regex_replace(statement, std::regex(R"(^ ?template ?<[^{;]*?> (?=[\w\[]))"), "");
  static const std::regex kNotProcedure(R"(^ ?(using|struct|enum|class|concept|typedef)\b)");
  if (std::regex_search(statement, kNotProcedure)) return "";
  const size_t paren = statement.find('(');
  // An = before the first parenthesis marks a variable whose initial value contains a call.
  // Default arguments come after that parenthesis and do no harm.
  if (paren == std::string::npos || statement.substr(0, paren).find('=') != std::string::npos) return "";
  std::smatch name;
  const std::string head = statement.substr(0, paren);
  // The name is the last word before the first parenthesis, so attributes and return types need no
  // parsing: "[[noreturn]] void Ends" gives Ends.
  return std::regex_search(head, name, std::regex(R"((\w+) ?$)")) ? name[1].str() : "";
}

NamesByHeader DeclaredInHeaders() {
  NamesByHeader declared;
  for (const char* folder : kPublicFolders) {
    for (const auto& entry : fs::directory_iterator(fs::path(RV_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".h") continue;
      // The key, such as video/shapes.h, has to be spelled as in the headings of docs/api.md,
      // since the two maps are joined on it.
      const std::string header = std::string(folder) + "/" + entry.path().filename().string();
      for (const std::string& statement : TopLevelStatements(StripNoise(ReadFile(entry.path())))) {
        const std::string name = DeclaredProcedure(statement);
        // Names go into a set, so the overloads of one procedure count once.
        if (!name.empty()) declared[header].insert(name);
      }
    }
  }
  return declared;
}

// "### `video/shapes.h`" opens a header's section; "- `Type Name(...)` — ..."
// lists a procedure in it.
NamesByHeader ListedInReference() {
  NamesByHeader listed;
  std::istringstream doc(ReadFile(fs::path(RV_SOURCE_DIR) / "docs/api.md"));
  static const std::regex kSection(R"(^### `([\w/]+\.h)`)");
  // Takes the word directly before the first parenthesis, as DeclaredProcedure does, so both sides
  // reduce a signature to the same name.
  static const std::regex kEntry(R"(^- `[^`(]*?(\w+)\()");
  // Entries above the first heading are filed under an empty header, which no scanned file can
  // match, and so are reported.
  std::string header;
  std::smatch match;
  for (std::string line; std::getline(doc, line);) {
    if (std::regex_search(line, match, kSection)) header = match[1];
    else if (std::regex_search(line, match, kEntry)) listed[header].insert(match[1]);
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
  for (const std::string& statement : TopLevelStatements(StripNoise(header))) {
    const std::string name = DeclaredProcedure(statement);
    if (!name.empty()) names.insert(name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Plain", "Ends", "Inline", "Templated", "Wrapped"}));
}

TEST(ApiReference, ListsExactlyTheProceduresOfThePublicHeaders) {
  const NamesByHeader declared = DeclaredInHeaders();
  const NamesByHeader listed = ListedInReference();
  // Without this, a scan that found nothing and an empty listing would agree and pass.
  ASSERT_FALSE(declared.empty());
  EXPECT_EQ(Missing(declared, listed), "") << "declared but not in docs/api.md under their header";
  EXPECT_EQ(Missing(listed, declared), "") << "in docs/api.md but not declared in that header";
}

}  // namespace
