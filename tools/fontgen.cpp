// rv_fontgen OUT.cpp FONT8.psf.gz FONT14.psf.gz FONT16.psf.gz
//
// Builds the adapter's ROM character sets: reads three gzip-compressed PSF
// console fonts (PSF1 or PSF2, 8 pixels wide, 8, 14 and 16 rows), picks for
// each code page 437 character the glyph that the font's Unicode table gives
// for it, and writes the three 256-glyph tables as C++ arrays declared in
// machine/rom_fonts.h. A character the font has no glyph for stays blank.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Unicode code point of each code page 437 character. 00h has no glyph; the
// control range shows the symbols the PC draws for it.
constexpr std::array<char32_t, 256> CodePage437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

struct PsfFont {
  uint32_t Height = 0;
  uint32_t GlyphCount = 0;
  Bytes Glyphs;                         // GlyphCount x Height rows of one byte
  std::map<char32_t, uint32_t> GlyphOf;  // first glyph the table lists for a code point
};

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw std::runtime_error(path + ": " + reason);
}

Bytes ReadGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) Fail(path, "cannot open");
  Bytes data;
  std::array<uint8_t, 16384> chunk{};
  int got = 0;
  while ((got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0)
    data.insert(data.end(), chunk.begin(), chunk.begin() + got);
  const bool failed = got < 0;
  gzclose(file);
  if (failed) Fail(path, "not a readable gzip file");
  return data;
}

uint32_t ReadLe32(const Bytes& data, size_t at) {
  return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
         uint32_t{data[at + 3]} << 24;
}

void Remember(PsfFont& font, char32_t codePoint, uint32_t glyph) { font.GlyphOf.emplace(codePoint, glyph); }

// PSF1 Unicode table: per glyph, 16-bit code points up to FFFFh; after FFFEh
// come multi-character sequences, which a single-byte code page never needs.
void ReadPsf1Table(const std::string& path, const Bytes& data, size_t at, PsfFont& font) {
  for (uint32_t glyph = 0; glyph < font.GlyphCount; ++glyph) {
    bool inSequences = false;
    for (;;) {
      if (at + 2 > data.size()) Fail(path, "Unicode table ends early");
      const char32_t value = char32_t{data[at]} | char32_t{data[at + 1]} << 8;
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) inSequences = true;
      if (!inSequences) Remember(font, value, glyph);
    }
  }
}

// Decodes one UTF-8 character at `at`; nothing for a malformed one.
std::optional<char32_t> DecodeUtf8(const Bytes& data, size_t& at) {
  const uint8_t lead = data[at++];
  int extra = 0;
  char32_t value = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) { extra = 1; value = lead & 0x1Fu; }
  else if ((lead & 0xF0) == 0xE0) { extra = 2; value = lead & 0x0Fu; }
  else if ((lead & 0xF8) == 0xF0) { extra = 3; value = lead & 0x07u; }
  else return std::nullopt;
  for (int i = 0; i < extra; ++i) {
    if (at >= data.size() || (data[at] & 0xC0) != 0x80) return std::nullopt;
    value = value << 6 | (data[at++] & 0x3Fu);
  }
  return value;
}

// PSF2 Unicode table: per glyph, UTF-8 characters up to FFh; after FEh come
// sequences, skipped as in PSF1.
void ReadPsf2Table(const std::string& path, const Bytes& data, size_t at, PsfFont& font) {
  for (uint32_t glyph = 0; glyph < font.GlyphCount; ++glyph) {
    bool inSequences = false;
    for (;;) {
      if (at >= data.size()) Fail(path, "Unicode table ends early");
      if (data[at] == 0xFF) { ++at; break; }
      if (data[at] == 0xFE) { inSequences = true; ++at; continue; }
      const auto codePoint = DecodeUtf8(data, at);
      if (!codePoint) Fail(path, "malformed UTF-8 in the Unicode table");
      if (!inSequences) Remember(font, *codePoint, glyph);
    }
  }
}

void TakeGlyphs(const std::string& path, const Bytes& data, size_t at, PsfFont& font) {
  const size_t length = size_t{font.GlyphCount} * font.Height;
  if (font.Height == 0 || font.GlyphCount == 0 || at + length > data.size()) Fail(path, "glyph data ends early");
  font.Glyphs.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                     data.begin() + static_cast<std::ptrdiff_t>(at + length));
}

PsfFont ParsePsf(const std::string& path, const Bytes& data) {
  PsfFont font;
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    const uint8_t mode = data[2];
    font.Height = data[3];
    font.GlyphCount = (mode & 0x01) ? 512 : 256;
    if (!(mode & 0x06)) Fail(path, "PSF1 font has no Unicode table");
    TakeGlyphs(path, data, 4, font);
    ReadPsf1Table(path, data, 4 + font.Glyphs.size(), font);
    return font;
  }
  if (data.size() >= 32 && ReadLe32(data, 0) == 0x864AB572) {
    const uint32_t headerSize = ReadLe32(data, 8);
    const uint32_t flags = ReadLe32(data, 12);
    font.GlyphCount = ReadLe32(data, 16);
    const uint32_t bytesPerGlyph = ReadLe32(data, 20);
    font.Height = ReadLe32(data, 24);
    const uint32_t width = ReadLe32(data, 28);
    if (width != 8 || bytesPerGlyph != font.Height) Fail(path, "glyphs are not 8 pixels wide");
    if (!(flags & 1)) Fail(path, "PSF2 font has no Unicode table");
    if (font.GlyphCount > 65536) Fail(path, "implausible glyph count");
    TakeGlyphs(path, data, headerSize, font);
    ReadPsf2Table(path, data, headerSize + font.Glyphs.size(), font);
    return font;
  }
  Fail(path, "not a PSF1 or PSF2 font");
}

// The 256 glyphs of code page 437 in code order.
Bytes MapToCodePage(const PsfFont& font) {
  Bytes table(256 * size_t{font.Height}, 0);
  for (size_t code = 1; code < CodePage437.size(); ++code) {
    const auto found = font.GlyphOf.find(CodePage437[code]);
    if (found == font.GlyphOf.end()) continue;
    const auto from = font.Glyphs.begin() + static_cast<std::ptrdiff_t>(size_t{found->second} * font.Height);
    std::copy(from, from + font.Height, table.begin() + static_cast<std::ptrdiff_t>(code * font.Height));
  }
  return table;
}

void WriteTable(std::ofstream& out, const char* name, uint32_t height, const Bytes& table) {
  out << "const uint8_t " << name << "[RomGlyphCount * " << height << "] = {\n";
  for (size_t glyph = 0; glyph < 256; ++glyph) {
    out << "   ";
    for (size_t row = 0; row < height; ++row) {
      char hex[8];
      std::snprintf(hex, sizeof hex, " 0x%02X,", table[glyph * height + row]);
      out << hex;
    }
    out << "  // " << glyph << "\n";
  }
  out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OUT.cpp FONT8.psf.gz FONT14.psf.gz FONT16.psf.gz\n", argv[0]);
    return 2;
  }
  struct Wanted {
    const char* Name;
    uint32_t Height;
    const char* Path;
  };
  const std::array<Wanted, 3> wanted = {{{"RomFont8x8", 8, argv[2]}, {"RomFont8x14", 14, argv[3]},
                                         {"RomFont8x16", 16, argv[4]}}};
  try {
    std::array<Bytes, 3> tables;
    for (size_t i = 0; i < wanted.size(); ++i) {
      const PsfFont font = ParsePsf(wanted[i].Path, ReadGzip(wanted[i].Path));
      if (font.Height != wanted[i].Height)
        Fail(wanted[i].Path, "has " + std::to_string(font.Height) + " rows, expected " +
                                 std::to_string(wanted[i].Height));
      tables[i] = MapToCodePage(font);
    }
    std::ofstream out(argv[1], std::ios::trunc);
    if (!out) Fail(argv[1], "cannot create");
    out << "// Generated by rv_fontgen from the console fonts; do not edit.\n"
           "#include \"machine/rom_fonts.h\"\n\nnamespace machine {\n\n";
    for (size_t i = 0; i < wanted.size(); ++i) WriteTable(out, wanted[i].Name, wanted[i].Height, tables[i]);
    out << "}  // namespace machine\n";
    out.close();
    if (!out) Fail(argv[1], "write failed");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rv_fontgen: %s\n", error.what());
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
