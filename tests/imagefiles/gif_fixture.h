// Hand-made GIF files: codes packed into sub-blocks, and the blocks around
// them, for the readers' edge cases and faults.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace rvtest {

struct GifCode {
  uint16_t Value;
  uint8_t Bits;
};

// Codes packed least significant bit first into sub-blocks of up to 255.
inline std::vector<uint8_t> PackCodes(const std::vector<GifCode>& codes, bool terminate = true) {
  std::vector<uint8_t> data;
  uint32_t pending = 0;
  int bits = 0;
  for (const GifCode& code : codes) {
    pending |= uint32_t{code.Value} << bits;
    for (bits += code.Bits; bits >= 8; bits -= 8, pending >>= 8) data.push_back(uint8_t(pending));
  }
  if (bits > 0) data.push_back(uint8_t(pending));
  std::vector<uint8_t> blocks;
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    blocks.push_back(uint8_t(n));
    blocks.insert(blocks.end(), data.begin() + long(at), data.begin() + long(at + n));
  }
  if (terminate) blocks.push_back(0);
  return blocks;
}

// One literal code per pixel between a clear code and the end code (the
// table grows but is never used).
inline std::vector<GifCode> Literals(const std::vector<uint16_t>& pixels, uint8_t rootSize = 2) {
  const auto clear = static_cast<uint16_t>(1u << rootSize);
  auto bits = static_cast<uint8_t>(rootSize + 1);
  std::vector<GifCode> codes = {{clear, bits}};
  uint16_t next = clear + 2;
  for (size_t i = 0; i < pixels.size(); ++i) {
    codes.push_back({pixels[i], bits});
    if (i > 0 && ++next > (1u << bits) - 1 && bits < 12) ++bits;  // the first after a clear adds nothing
  }
  codes.push_back({static_cast<uint16_t>(clear + 1), bits});
  return codes;
}

struct GifFixture {
  std::string Signature = "GIF87a";
  uint16_t ScreenWidth = 0, ScreenHeight = 0;  // 0: the image's
  uint8_t ScreenFlags = 0x80;                  // a global table of 2 entries
  uint8_t Background = 2;
  uint8_t AfterBackground = 0;
  std::vector<uint8_t> GlobalTable = {0, 0, 0, 255, 255, 255};
  std::vector<uint8_t> BeforeImage;  // extensions, or a refused block
  uint16_t Left = 0, Top = 0, Width = 4, Height = 1;
  uint8_t ImageFlags = 0;
  uint8_t RootSize = 2;
  std::vector<uint8_t> Data;  // sub-blocks

  std::vector<uint8_t> File() const {
    std::vector<uint8_t> file(Signature.begin(), Signature.end());
    const auto word = [&](uint16_t v) { file.insert(file.end(), {uint8_t(v & 0xFF), uint8_t(v >> 8)}); };
    word(ScreenWidth != 0 ? ScreenWidth : Width);
    word(ScreenHeight != 0 ? ScreenHeight : Height);
    file.insert(file.end(), {ScreenFlags, Background, AfterBackground});
    file.insert(file.end(), GlobalTable.begin(), GlobalTable.end());
    file.insert(file.end(), BeforeImage.begin(), BeforeImage.end());
    file.push_back(0x2C);
    word(Left);
    word(Top);
    word(Width);
    word(Height);
    file.insert(file.end(), {ImageFlags, RootSize});
    file.insert(file.end(), Data.begin(), Data.end());
    file.push_back(0x3B);
    return file;
  }
};

}  // namespace rvtest
