// Frame-buffer addressing, bank selection, pixel formats and pixel runs.
//
// The host view of the selected bank is taken once and held (HeldView):
// views stay valid until the machine's next request, and every window move
// or page mapping is a request, so a held view is the one a fresh lookup
// would give. This keeps the machine's address map out of every run.
//
// A run is cut at each 64 KB bank boundary into pieces that lie inside one
// bank; each piece is reached through one host view of the target and moved
// as a block (or pixel by pixel with a colour key). This is the same result
// as stepping pixel by pixel across the boundary, with the same one bank
// selection per bank, and it also covers a pixel that straddles a boundary
// when a line pitch is not a whole number of pixels.
#include "video/framebuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cwchar>

#include "platform/ems_driver.h"
#include "platform/realmode.h"
#include "platform/video_bios.h"
#include "video/internal/direct_access.h"

static_assert(std::endian::native == std::endian::little,
              "stored pixels are copied as little-endian words");

namespace {

constexpr uint32_t BankBytes = 0x10000;
constexpr uint8_t WindowA = 0;
constexpr uint8_t WindowB = 1;
// Logical page FFFFh in a map request empties the physical page.
constexpr uint16_t UnmapEmsPage = 0xFFFF;
// Bounce buffer size for targets that are not one run of host memory.
constexpr uint32_t BounceBytes = 1024;

// The whole 64 KB at DrawSegment:0 as the selected bank shows it.
HeldView bankView;

// Calls work(bytes, runPosition, length) on host bytes standing for the
// target bytes [offset, offset + length) of the selected bank; runPosition
// counts from `position`. When the target has no single host view, the
// bytes go through a bounce buffer, loaded first when `load` is set and
// stored back when `store` is set.
template <typename Work>
void WithTargetBytes(uint16_t offset, uint32_t position, uint32_t length, bool load, bool store, Work work) {
  if (uint8_t* view = TargetBytes(offset, length)) {
    work(view, position, length);
    return;
  }
  uint8_t bounce[BounceBytes];
  for (uint32_t done = 0; done < length;) {
    const uint32_t chunk = std::min(BounceBytes, length - done);
    const platform::FarAddress at{Screen.DrawSegment, static_cast<uint16_t>(offset + done)};
    if (load) platform::ReadReal(at, {bounce, chunk});
    work(bounce, position + done, chunk);
    if (store) platform::WriteReal(at, {bounce, chunk});
    done += chunk;
  }
}

// Splits `bytes` from `start` into pieces inside one bank, selects each bank
// before its piece, and leaves `start` just past the run.
template <typename Piece>
void ForEachBankPiece(PixelAddress& start, uint32_t bytes, bool load, bool store, Piece piece) {
  // Nearly every run lies inside one bank with a host view: one piece.
  BankCursor cursor;
  if (uint8_t* view = MoveCursor(cursor, start, bytes)) {
    piece(view, 0, bytes);
    AdvanceAddress(start, bytes);
    return;
  }
  for (uint32_t done = 0; done < bytes;) {
    SelectBank(start.Bank);
    const uint32_t length = std::min(BankBytes - start.Offset, bytes - done);
    // A bank without memory drops its piece at no cost.
    if (TargetBankHasMemory(start.Bank)) WithTargetBytes(start.Offset, done, length, load, store, piece);
    done += length;
    AdvanceAddress(start, length);
  }
}

uint32_t RunBytes(uint32_t count) { return count << Screen.PixelShift; }

// Every pixel is written, the old one where the source holds the key: the
// same bytes as skipping those pixels, and a loop the compiler vectorises.
template <typename Word>
void CopyUnkeyedWords(uint8_t* to, const uint8_t* from, uint32_t words, uint32_t key) {
  // A key wider than the pixel never matches.
  if (key > Word(~Word{0})) {
    std::memcpy(to, from, size_t{words} * sizeof(Word));
    return;
  }
  const auto narrowKey = static_cast<Word>(key);
  for (uint32_t i = 0; i < words; ++i) {
    Word value, old;
    std::memcpy(&value, from + i * sizeof(Word), sizeof(Word));
    std::memcpy(&old, to + i * sizeof(Word), sizeof(Word));
    const Word kept = value == narrowKey ? old : value;
    std::memcpy(to + i * sizeof(Word), &kept, sizeof(Word));
  }
}

// Copies the pixels of `source` that differ from `key` into the piece of
// the run at [position, position + length).
void CopyUnkeyed(uint8_t* to, const uint8_t* source, uint32_t position, uint32_t length, uint32_t key) {
  const uint32_t size = Screen.BytesPerPixel;
  if (position % size == 0 && length % size == 0) {
    const uint8_t* from = source + position;
    switch (size) {
      case 1: CopyUnkeyedWords<uint8_t>(to, from, length, key); return;
      case 2: CopyUnkeyedWords<uint16_t>(to, from, length / 2, key); return;
      case 4: CopyUnkeyedWords<uint32_t>(to, from, length / 4, key); return;
    }
  }
  // A pixel cut by the bank boundary: decide on the whole source pixel,
  // copy the part of it that lies in this piece.
  for (uint32_t at = position; at < position + length;) {
    const uint32_t pixelStart = at - at % size;
    const uint32_t pixelEnd = std::min(pixelStart + size, position + length);
    if (LoadPixel(source + pixelStart) != key) std::memcpy(to + (at - position), source + at, pixelEnd - at);
    at = pixelEnd;
  }
}

bool InsideTarget(int16_t x, int16_t y) {
  // Unsigned comparison: negative coordinates are outside too.
  return static_cast<uint16_t>(x) < Screen.Width && static_cast<uint16_t>(y) < Screen.Height;
}

bool SupportedFormat() {
  switch (Screen.BitsPerPixel) {
    case 8:
    case 15:
    case 16:
    case 32: return true;
    default: return false;
  }
}

// Maps a logical page of the target; a refusal that bounds the allocation
// (no such handle, or a page past its end) is remembered so that later banks
// past it make no request.
bool MapTargetPage(uint8_t physical, uint32_t logical) {
  if (logical >= UnmapEmsPage) return false;
  const auto status =
      platform::EmsMapHandlePage(physical, static_cast<uint16_t>(logical), Screen.EmsTargetHandle);
  if (status == platform::EmsStatus::InvalidHandle) Screen.EmsTargetPages = 0;
  if (status == platform::EmsStatus::LogicalPageOutOfRange)
    Screen.EmsTargetPages = std::min(Screen.EmsTargetPages, logical);
  return status == platform::EmsStatus::Ok;
}

void UnmapEmsFrame() {
  for (uint8_t page = 0; page < 4; ++page) platform::EmsMapHandlePage(page, UnmapEmsPage, Screen.EmsTargetHandle);
}

}  // namespace

void SelectBank(uint16_t bank) {
  if (Screen.DrawSegment == ScreenSegment) {
    SetVesaBank(bank);
  } else {
    MapEmsBank(bank);
  }
}

void SetVesaBank(uint16_t bank) {
  const auto position = static_cast<uint16_t>(bank << Screen.BankShift);
  if (position == Screen.CurrentWindow) return;
  Screen.CurrentWindow = position;
  // Both windows, for adapters that read through one and write through the other.
  platform::VbeSetWindow(WindowA, position);
  platform::VbeSetWindow(WindowB, position);
}

void MapEmsBank(uint16_t bank) {
  if (bank == Screen.EmsCachedBank) return;
  // Nothing else maps the frame without forgetting the cached bank, so a
  // cached bank without memory means the frame is still empty.
  const bool frameEmpty = Screen.EmsCachedBank != NoEmsBank && !EmsBankHasMemory(Screen.EmsCachedBank);
  Screen.EmsCachedBank = bank;
  if (!EmsBankHasMemory(bank)) {
    if (!frameEmpty) UnmapEmsFrame();
    return;
  }
  for (uint8_t page = 0; page < 4; ++page) {
    // Counted wide: a bank past 16383 would wrap onto the surface's first pages.
    const uint32_t logical = 4u * bank + page;
    if (logical < Screen.EmsTargetPages && MapTargetPage(page, logical)) continue;
    // A refused page would keep showing what was mapped before, perhaps
    // another handle's memory: unmap it so drawing past the allocation is
    // dropped.
    platform::EmsMapHandlePage(page, UnmapEmsPage, Screen.EmsTargetHandle);
  }
}

uint8_t* HoldRealView(HeldView& held, platform::FarAddress at, uint32_t length) {
  const uint64_t generation = platform::RealViewGeneration();
  if (held.Generation != generation || held.At.Packed() != at.Packed() || held.Length != length) {
    const auto view = platform::RealView(at, length);
    held = {generation, at, length, view.empty() ? nullptr : view.data()};
  }
  return held.Bytes;
}

uint8_t* TargetBytes(uint16_t offset, uint32_t length) {
  // The checks RealView makes: nothing empty, nothing past the segment.
  if (length == 0 || uint32_t{offset} + length > BankBytes) return nullptr;
  if (uint8_t* bank = HoldRealView(bankView, {Screen.DrawSegment, 0}, BankBytes)) return bank + offset;
  // An EMS frame whose pages are not one run: parts of it may still be.
  const auto view = platform::RealView({Screen.DrawSegment, offset}, length);
  return view.empty() ? nullptr : view.data();
}

namespace {

// `fill` turned so that its first byte is byte `bytes` of the period.
uint32_t RotatePattern(uint32_t fill, uint32_t bytes) {
  const uint32_t phase = (bytes & 3u) * 8u;
  return phase == 0 ? fill : (fill >> phase) | (fill << (32u - phase));
}

}  // namespace

// `fill` repeats with a period of 1, 2 or 4 bytes; the pattern is rotated
// to where a piece starts.
void FillBytes(uint8_t* bytes, uint32_t position, uint32_t length, uint32_t fill) {
  uint32_t rotated = RotatePattern(fill, position);
  if (IsBytePattern(rotated)) {
    std::memset(bytes, static_cast<int>(rotated & 0xFF), length);
    return;
  }
  // The C library's wide fill uses the same wide stores (and string
  // instructions on long runs) as memset; it needs whole aligned words, so
  // the bytes before the first aligned word and after the last are stored
  // from the pattern.
  static_assert(sizeof(wchar_t) == 4, "32-bit patterns are stored as wide characters");
  const auto lead = std::min<uint32_t>(static_cast<uint32_t>(-reinterpret_cast<uintptr_t>(bytes) & 3u), length);
  std::memcpy(bytes, &rotated, lead);
  rotated = RotatePattern(rotated, lead);
  const uint32_t words = (length - lead) / 4;
  uint8_t* aligned = bytes + lead;
  std::wmemset(reinterpret_cast<wchar_t*>(aligned), static_cast<wchar_t>(rotated), words);
  std::memcpy(aligned + 4 * words, &rotated, (length - lead) & 3u);
}

namespace {

// The held view of the selected bank while it stands, else a fresh one.
uint8_t* SelectedBankBytes() {
  const bool held = bankView.Generation == platform::RealViewGeneration() && bankView.Bytes != nullptr &&
                    bankView.At.Segment == Screen.DrawSegment && bankView.At.Offset == 0;
  return held ? bankView.Bytes : TargetBytes(0, BankBytes);
}

// Whether selecting `bank` would make no request: the window or the EMS
// pages show it already.
bool BankSelected(uint16_t bank) {
  if (Screen.DrawSegment == ScreenSegment) return static_cast<uint16_t>(bank << Screen.BankShift) == Screen.CurrentWindow;
  return bank == Screen.EmsCachedBank;
}

}  // namespace

uint8_t* MoveCursor(BankCursor& cursor, const PixelAddress& at, uint32_t bytes) {
  cursor.Bytes = nullptr;
  if (bytes == 0 || uint32_t{at.Offset} + bytes > BankBytes) return nullptr;
  // Most first runs of a call land in the bank the last call left selected.
  if (!BankSelected(at.Bank)) SelectBank(at.Bank);
  if (!TargetBankHasMemory(at.Bank)) return nullptr;
  uint8_t* bank = SelectedBankBytes();
  if (bank == nullptr) return nullptr;
  cursor = {at.Bank, bank};
  return bank + at.Offset;
}

void CopyPixels(uint8_t* to, const uint8_t* from, uint32_t bytes, int32_t key) {
  if (key < 0) {
    std::memcpy(to, from, bytes);
  } else {
    CopyUnkeyed(to, from, 0, bytes, static_cast<uint32_t>(key));
  }
}

uint32_t PackColour(int32_t colour) {
  const auto value = static_cast<uint32_t>(colour);
  const uint32_t r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
  switch (Screen.BitsPerPixel) {
    case 8: return value & 0xFF;
    // R keeps six bits: its bit 5 lands in bit 15 of the word.
    case 15: return ((r & 0x3F) << 10 | (g & 0x1F) << 5 | (b & 0x1F)) & 0xFFFF;
    case 16: return (r & 0x1F) << 11 | (g & 0x3F) << 5 | (b & 0x1F);
    case 32: return value;
    default: return 0;
  }
}

int32_t UnpackPixel(uint32_t stored) {
  const uint32_t word = stored & 0xFFFF;
  switch (Screen.BitsPerPixel) {
    case 8: return static_cast<int32_t>(stored & 0xFF);
    case 15: return static_cast<int32_t>((word >> 10) << 16 | ((word >> 5) & 0x1F) << 8 | (word & 0x1F));
    case 16: return static_cast<int32_t>((word >> 11) << 16 | ((word >> 5) & 0x3F) << 8 | (word & 0x1F));
    case 32: return static_cast<int32_t>(stored);
    default: return -1;
  }
}

uint32_t FillValue(int32_t colour) {
  // By the colour format, not the pixel size: the two differ only when the
  // pixel format was not matched to the mode, and then the pattern still
  // follows the colour.
  const uint32_t stored = PackColour(colour);
  switch (Screen.BitsPerPixel) {
    case 8: return stored * 0x01010101u;
    case 15:
    case 16: return stored * 0x00010001u;
    default: return stored;
  }
}

void FillRun(PixelAddress& start, uint32_t count, uint32_t fill) {
  ForEachBankPiece(start, RunBytes(count), false, true, [fill](uint8_t* bytes, uint32_t position, uint32_t length) {
    FillBytes(bytes, position, length, fill);
  });
}

void WriteRun(PixelAddress& start, const uint8_t* source, uint32_t count, int32_t key) {
  if (key < 0) {
    ForEachBankPiece(start, RunBytes(count), false, true, [source](uint8_t* bytes, uint32_t position, uint32_t length) {
      std::memcpy(bytes, source + position, length);
    });
    return;
  }
  const auto storedKey = static_cast<uint32_t>(key);
  ForEachBankPiece(start, RunBytes(count), true, true,
                   [source, storedKey](uint8_t* bytes, uint32_t position, uint32_t length) {
                     CopyUnkeyed(bytes, source, position, length, storedKey);
                   });
}

void ReadRun(PixelAddress& start, uint8_t* destination, uint32_t count) {
  ForEachBankPiece(start, RunBytes(count), true, false,
                   [destination](uint8_t* bytes, uint32_t position, uint32_t length) {
                     std::memcpy(destination + position, bytes, length);
                   });
}

void AdvanceAddress(PixelAddress& address, uint32_t bytes) {
  const uint32_t sum = address.Offset + bytes;
  address.Bank = static_cast<uint16_t>(address.Bank + (sum >> 16));
  address.Offset = static_cast<uint16_t>(sum & 0xFFFF);
}

void WritePixelByRun(PixelAddress at, uint32_t stored) {
  uint8_t pixel[4];
  StorePixel(pixel, stored);
  WriteRun(at, pixel, 1, -1);
}

namespace {

// The bytes a single pixel is stored in, by the mode's depth. The pixel size
// of SetPixelFormat only places it; the two differ only when a caller set a
// format that does not match the mode.
uint32_t DepthBytes() {
  switch (Screen.BitsPerPixel) {
    case 8: return 1;
    case 32: return 4;
    default: return 2;
  }
}

bool DepthMatchesPixelSize() { return DepthBytes() == Screen.BytesPerPixel; }

// Byte by byte, stepping the bank as a run does: the rare mismatched case.
template <typename Step>
void ForEachDepthByte(PixelAddress at, Step step) {
  for (uint32_t i = 0; i < DepthBytes(); ++i) {
    SelectBank(at.Bank);
    if (uint8_t* byte = TargetBytes(at.Offset, 1)) step(*byte, i);
    AdvanceAddress(at, 1);
  }
}

}  // namespace

void PutPixel(int16_t x, int16_t y, int32_t colour) {
  if (!InsideTarget(x, y) || !SupportedFormat()) return;
  const PixelAddress at = AddressOf(x, y);
  const uint32_t stored = PackColour(colour);
  if (!DepthMatchesPixelSize()) {
    ForEachDepthByte(at, [stored](uint8_t& byte, uint32_t i) { byte = static_cast<uint8_t>(stored >> (8 * i)); });
    return;
  }
  BankCursor cursor;
  WritePixel(cursor, at, stored);
}

int32_t GetPixel(int16_t x, int16_t y) {
  if (!InsideTarget(x, y) || !SupportedFormat()) return -1;
  const PixelAddress at = AddressOf(x, y);
  if (!DepthMatchesPixelSize()) {
    uint32_t stored = 0;
    ForEachDepthByte(at, [&stored](uint8_t& byte, uint32_t i) { stored |= uint32_t{byte} << (8 * i); });
    return UnpackPixel(stored);
  }
  BankCursor cursor;
  if (const uint8_t* bytes = MoveCursor(cursor, at, Screen.BytesPerPixel)) return UnpackPixel(LoadPixel(bytes));
  uint8_t pixel[4];
  PixelAddress run = at;
  ReadRun(run, pixel, 1);
  return UnpackPixel(LoadPixel(pixel));
}

void SetEmsTarget(int16_t handle, int16_t width, int16_t height) {
  // A line of 0 or of 64 KB and more has no 16-bit BytesPerLine: such a
  // surface cannot be addressed, and the target stays what it was.
  const uint32_t lineBytes = uint32_t{static_cast<uint16_t>(width)} << Screen.PixelShift;
  if (lineBytes == 0 || lineBytes > 0xFFFF) return;
  uint16_t frame = 0;
  if (platform::EmsGetPageFrame(frame) != platform::EmsStatus::Ok) return;
  Screen.DrawSegment = frame;
  Screen.EmsTargetHandle = static_cast<uint16_t>(handle);
  Screen.EmsCachedBank = NoEmsBank;
  Screen.EmsTargetPages = UnknownEmsPages;
  Screen.PageOffsetX = Screen.PageOffsetY = 0;
  Screen.Width = static_cast<uint16_t>(width);
  Screen.BytesPerLine = static_cast<uint16_t>(lineBytes);
  Screen.Height = static_cast<uint16_t>(height);
}
