// Table accesses are small XMS moves through a few bytes of conventional
// memory taken for the one access, so the tables cost no lasting memory.
#include "offscreen/table_block.h"

#include <algorithm>
#include <array>
#include <span>

#include "offscreen/offscreen_state.h"
#include "offscreen/xms.h"

namespace {

// Keeps an index within a table's 256 entries; handles 0102h and 0002h therefore share entry 2,
// and the later record wins.
uint32_t LowByteIndex(uint16_t handle) { return handle & 0xFFu; }

bool TableBlockExists() { return Offscreen.TableBlockHandle != 0; }

// True means the move was requested, not that the driver made it: XmsStore returns no result.
bool StoreTableBytes(uint32_t offset, std::span<const uint8_t> bytes) {
  if (!TableBlockExists()) return false;
  const platform::ConventionalBuffer staging(static_cast<uint32_t>(bytes.size()));
  // An empty buffer sits at 0:0; a move from there would store the vectors.
  if (staging.Empty()) return false;
  std::ranges::copy(bytes, staging.Bytes().begin());
  XmsStore(Offscreen.TableBlockHandle, staging.Address(), static_cast<uint32_t>(bytes.size()), offset);
  return true;
}

bool LoadTableBytes(uint32_t offset, std::span<uint8_t> bytes) {
  if (!TableBlockExists()) return false;
  const platform::ConventionalBuffer staging(static_cast<uint32_t>(bytes.size()));
  // Loading through an empty buffer would overwrite the interrupt vectors at 0:0.
  if (staging.Empty()) return false;
  XmsLoad(Offscreen.TableBlockHandle, staging.Address(), static_cast<uint32_t>(bytes.size()), offset);
  std::ranges::copy(staging.Bytes(), bytes.begin());
  return true;
}

// Low byte first: 1234h is stored as 34h, 12h.
void PutWord(std::span<uint8_t> bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t GetWord(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void StoreWord(uint32_t offset, uint16_t value) {
  std::array<uint8_t, 2> bytes{};
  PutWord(bytes, 0, value);
  StoreTableBytes(offset, bytes);
}

// Keeps a stored 0 apart from a failed look-up, which gives nullopt.
std::optional<uint16_t> LoadWord(uint32_t offset) {
  std::array<uint8_t, 2> bytes{};
  if (!LoadTableBytes(offset, bytes)) return std::nullopt;
  return GetWord(bytes, 0);
}

// These casts keep the bit pattern, so -1 is stored as FFFFh and comes back as -1.
uint16_t Word(int16_t value) { return static_cast<uint16_t>(value); }
int16_t Signed(uint16_t value) { return static_cast<int16_t>(value); }

}  // namespace

void EnsureTableBlock() {
  // A refused allocation leaves the handle 0, so the next call tries again; 65536 bytes ask for 65
  // KB.
  if (Offscreen.TableBlockHandle == 0) Offscreen.TableBlockHandle = XmsAlloc(TableBlockRequestBytes);
}

void RecordEmsImageSize(uint16_t handle, ImageSize size) {
  std::array<uint8_t, 4> entry{};
  PutWord(entry, 0, Word(size.MaxY));
  PutWord(entry, 2, Word(size.MaxX));
  // Handle 0105h uses entry 5, at 1004h + 20 = 1018h. MaxY comes first in the entry, so the
  // look-up must read the words in the same order.
  StoreTableBytes(EmsImageSizesOffset + 4 * LowByteIndex(handle), entry);
}

std::optional<ImageSize> RecordedEmsImageSize(uint16_t handle) {
  std::array<uint8_t, 4> entry{};
  if (!LoadTableBytes(EmsImageSizesOffset + 4 * LowByteIndex(handle), entry)) return std::nullopt;
  return ImageSize{Signed(GetWord(entry, 2)), Signed(GetWord(entry, 0))};
}

void RecordVirtualScreen(int16_t n, uint16_t handle) {
  // A negative n wraps to the table's end: -1 becomes FFFFh, index 255, offset 1602h.
  StoreWord(VirtualScreenMapOffset + 2 * LowByteIndex(Word(n)), handle);
}

std::optional<uint16_t> RecordedVirtualScreen(int16_t n) {
  return LoadWord(VirtualScreenMapOffset + 2 * LowByteIndex(Word(n)));
}

// Width and height lie in separate tables and take one move each: handle 3 writes 160Ah, then
// 180Ah.
void RecordXmsImageSize(uint16_t handle, ImageSize size) {
  StoreWord(XmsImageMaxXOffset + 2 * LowByteIndex(handle), Word(size.MaxX));
  StoreWord(XmsImageMaxYOffset + 2 * LowByteIndex(handle), Word(size.MaxY));
}

std::optional<ImageSize> RecordedXmsImageSize(uint16_t handle) {
  const auto maxX = LoadWord(XmsImageMaxXOffset + 2 * LowByteIndex(handle));
  const auto maxY = LoadWord(XmsImageMaxYOffset + 2 * LowByteIndex(handle));
  // A size counts only when both words were read, so no caller sees half of one.
  if (!maxX || !maxY) return std::nullopt;
  return ImageSize{Signed(*maxX), Signed(*maxY)};
}

// The driver reads straight from the caller's memory without staging, so all 4100 bytes must be
// there. They end just below 1004h, where the EMS sizes begin. Offscreen.UserFontLoaded is not
// changed here.
bool StoreUserFont(platform::FarAddress source) {
  if (!TableBlockExists()) return false;
  XmsStore(Offscreen.TableBlockHandle, source, UserFontAreaBytes, UserFontAreaOffset);
  return true;
}

// The destination needs room for the full 4100 bytes, however short the font is.
bool LoadUserFont(platform::FarAddress destination) {
  if (!TableBlockExists()) return false;
  XmsLoad(Offscreen.TableBlockHandle, destination, UserFontAreaBytes, UserFontAreaOffset);
  return true;
}
