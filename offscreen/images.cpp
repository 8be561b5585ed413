// Off-screen images and the row-transfer engines.
//
// EMS rows go through physical page 0 of the frame, one 16 KB page at a
// time: a row is cut at every page end it crosses, so rows of any length
// (longer than a page too) stay inside the page that is mapped. Each piece
// is staged in host memory between the frame and PutRow/GetRow, so that the
// drawing target may itself be an EMS surface (which maps the whole frame
// for its own banks). With the screen as target, a piece inside one bank is
// copied straight between the two host views: the same bytes and the same
// requests in the same order, without the staging copy and the row calls.
//
// The EMS engines clip the rectangle to the target before they walk it, so
// that 16-bit destination columns never wrap and no page is mapped for a row
// that shows nothing.
#include "offscreen/images.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "offscreen/offscreen_state.h"
#include "offscreen/table_block.h"
#include "offscreen/xms.h"
#include "platform/ems_driver.h"
#include "video/framebuffer.h"
#include "video/pixel_engine.h"
#include "video/screen_state.h"
#include "video/sprites.h"

namespace {

constexpr uint32_t PageBytes = platform::EmsPageBytes;
constexpr uint32_t PageShift = 14;
constexpr uint8_t TransferPhysicalPage = 0;

int16_t Wrap16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

uint32_t PixelBytes(int32_t pixels) { return static_cast<uint32_t>(pixels) << Screen.PixelShift; }

// ---- EMS engines -------------------------------------------------------------

// A rectangle of an image clipped to the image and to an area of the target
// (the drawing area for puts, the whole target for captures).
struct EmsRectangle {
  int32_t ImageX, ImageY;    // first image pixel moved
  int32_t TargetX, TargetY;  // where it is on the target
  int32_t Columns, Rows;
  int32_t ImageWidth;        // MaxX + 1: pixels per image row
};

std::optional<EmsRectangle> ClipEmsRectangle(const TargetArea& area, int16_t tx, int16_t ty, int16_t x1, int16_t y1,
                                             int16_t x2, int16_t y2, int16_t maxX, int16_t maxY) {
  if (maxX < 0 || maxY < 0) return std::nullopt;
  int32_t left = std::min(x1, x2), right = std::max(x1, x2);
  int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  int32_t targetX = tx, targetY = ty;
  // To the image, moving the destination with the corner.
  if (left < 0) {
    targetX -= left;
    left = 0;
  }
  if (top < 0) {
    targetY -= top;
    top = 0;
  }
  right = std::min<int32_t>(right, maxX);
  bottom = std::min<int32_t>(bottom, maxY);
  // To the area, moving the image corner with the destination.
  if (targetX < area.Left) {
    left += area.Left - targetX;
    targetX = area.Left;
  }
  if (targetY < area.Top) {
    top += area.Top - targetY;
    targetY = area.Top;
  }
  right = std::min(right, left + (area.Right - targetX));
  bottom = std::min(bottom, top + (area.Bottom - targetY));
  if (left > right || top > bottom) return std::nullopt;
  return EmsRectangle{left, top, targetX, targetY, right - left + 1, bottom - top + 1, int32_t{maxX} + 1};
}

// The part of one image row that lies in one logical page.
struct PagePiece {
  int16_t Y;            // target line
  int16_t Left, Right;  // target columns
  uint16_t Page;        // logical page of the image
  uint16_t Offset;      // in the page
  uint32_t Bytes;
};

// Calls piece(...) for every page piece of every row of the rectangle, top
// to bottom, left to right.
template <typename Piece>
void ForEachPagePiece(const EmsRectangle& r, Piece piece) {
  const uint32_t rowBytes = PixelBytes(r.Columns);
  for (int32_t row = 0; row < r.Rows; ++row) {
    // 64-bit: 32767 rows of 32768 four-byte pixels pass 4 GB.
    const uint64_t start = (uint64_t(r.ImageY + row) * uint64_t(r.ImageWidth) + uint64_t(r.ImageX))
                           << Screen.PixelShift;
    for (uint32_t done = 0; done < rowBytes;) {
      const uint64_t at = start + done;
      // Page FFFFh is the driver's "unmap"; nothing lies that far.
      if ((at >> PageShift) >= NoTransferPage) return;
      const auto offset = static_cast<uint16_t>(at & (PageBytes - 1));
      const uint32_t bytes = std::min(PageBytes - offset, rowBytes - done);
      const int32_t left = r.TargetX + static_cast<int32_t>(done >> Screen.PixelShift);
      const int32_t right = left + static_cast<int32_t>(bytes >> Screen.PixelShift) - 1;
      piece(PagePiece{Wrap16(r.TargetY + row), Wrap16(left), Wrap16(right), static_cast<uint16_t>(at >> PageShift),
                      offset, bytes});
      done += bytes;
    }
  }
}

void StartTransfer(uint16_t handle) {
  if (handle == Offscreen.EmsTransferHandle) return;
  Offscreen.EmsTransferPage = NoTransferPage;
  Offscreen.EmsTransferHandle = handle;
}

// Shows logical `page` of the transfer handle in physical page 0. False
// when the driver refuses (a page beyond the allocation): the frame then
// shows no page of this image and the piece is left out.
bool MapTransferPage(uint16_t page) {
  // An EMS drawing target maps its banks over the whole frame and records
  // the bank; a recorded bank means page 0 no longer shows ours.
  if (EmsBankMapped()) Offscreen.EmsTransferPage = NoTransferPage;
  if (page == Offscreen.EmsTransferPage) return true;
  ForgetEmsBank();
  if (platform::EmsMapHandlePage(TransferPhysicalPage, page, Offscreen.EmsTransferHandle) !=
      platform::EmsStatus::Ok) {
    Offscreen.EmsTransferPage = NoTransferPage;
    return false;
  }
  Offscreen.EmsTransferPage = page;
  return true;
}

void CopyFromFrame(uint16_t offset, std::span<uint8_t> into) {
  const platform::FarAddress at{Screen.EmsFrameSegment, offset};
  const auto view = platform::RealView(at, static_cast<uint32_t>(into.size()));
  if (view.empty()) {
    platform::ReadReal(at, into);
  } else {
    std::memcpy(into.data(), view.data(), into.size());
  }
}

void CopyToFrame(uint16_t offset, std::span<const uint8_t> from) {
  const platform::FarAddress at{Screen.EmsFrameSegment, offset};
  const auto view = platform::RealView(at, static_cast<uint32_t>(from.size()));
  if (view.empty()) {
    platform::WriteReal(at, from);
  } else {
    std::memcpy(view.data(), from.data(), from.size());
  }
}

// Physical page 0 of the frame, held while the machine has had no request.
HeldView transferPageView;

uint8_t* TransferPageBytes(uint16_t offset) {
  uint8_t* page = HoldRealView(transferPageView, {Screen.EmsFrameSegment, 0}, PageBytes);
  return page == nullptr ? nullptr : page + offset;
}

// Selects the screen bank that holds the whole piece, as PutRow or GetRow
// would; false (nothing selected) when the target is an EMS surface, which
// maps its banks over the transfer page, or the piece crosses a bank.
bool SelectScreenBankOf(const PagePiece& piece, PixelAddress& at) {
  if (Screen.DrawSegment != ScreenSegment) return false;
  at = AddressOf(piece.Left, piece.Y);
  if (!InOneBank(at, piece.Bytes)) return false;
  SelectBank(at.Bank);
  return true;
}

// Direct copies of pieces that follow each other in the transfer page and
// in one screen bank are gathered and made as one copy. A piece joins only
// when its page is the one mapped and its bank the one selected, so that it
// would make no request (the gatherer sees that none was made); the views
// stay valid until the run is flushed, which happens before the next request.
//
// Starts a run on the piece when the mapped transfer page and the selected
// screen bank both have host views.
bool StartDirectRun(RunGatherer& run, const PagePiece& piece, const PixelAddress& at) {
  uint8_t* frame = TransferPageBytes(piece.Offset);
  if (TargetBytes(at.Offset, piece.Bytes) == nullptr || frame == nullptr) return false;
  run.Start(at, frame, piece.Bytes);
  return true;
}

// Whether the piece joins the run: only with the screen as target, the
// rectangle being clipped to it, so the piece is what the row call stores.
bool JoinsRun(RunGatherer& run, const PagePiece& piece) {
  if (Screen.DrawSegment != ScreenSegment || piece.Page != Offscreen.EmsTransferPage) return false;
  // The page view the run started with, without asking again: the join
  // fails unless the machine has had no request since, and then that view
  // still stands.
  uint8_t* page = transferPageView.Bytes;
  return page != nullptr && run.Join(AddressOf(piece.Left, piece.Y), page + piece.Offset, piece.Bytes);
}

void PutPiece(RunGatherer& run, const PagePiece& piece, std::span<uint8_t> staging) {
  if (JoinsRun(run, piece)) return;
  run.Flush();
  if (!MapTransferPage(piece.Page)) return;
  PixelAddress at;
  if (SelectScreenBankOf(piece, at) && StartDirectRun(run, piece, at)) return;
  CopyFromFrame(piece.Offset, staging);
  PutRow(piece.Y, piece.Left, piece.Right, staging);
}

void CapturePiece(RunGatherer& run, const PagePiece& piece, std::span<uint8_t> staging) {
  if (JoinsRun(run, piece)) return;
  run.Flush();
  if (Screen.DrawSegment != ScreenSegment) {
    // An EMS surface maps its own bank over the frame to be read: read it
    // before the image page takes physical page 0.
    GetRow(piece.Y, piece.Left, piece.Right, staging);
    if (MapTransferPage(piece.Page)) CopyToFrame(piece.Offset, staging);
    return;
  }
  // The screen: the image page is mapped first, then the row is read.
  if (!MapTransferPage(piece.Page)) return;
  PixelAddress at;
  if (SelectScreenBankOf(piece, at) && StartDirectRun(run, piece, at)) return;
  GetRow(piece.Y, piece.Left, piece.Right, staging);  // a selected bank costs no request again
  CopyToFrame(piece.Offset, staging);
}

// Handle 0 owns no pages, and without a frame segment the frame is unknown.
std::optional<EmsRectangle> PlanEmsTransfer(const TargetArea& area, int16_t x, int16_t y, uint16_t handle,
                                            int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t maxX,
                                            int16_t maxY) {
  if (handle == 0 || Screen.EmsFrameSegment == 0) return std::nullopt;
  return ClipEmsRectangle(area, x, y, x1, y1, x2, y2, maxX, maxY);
}

// ---- XMS engines -------------------------------------------------------------

// The image at (x, y) clipped to an area of the target.
struct XmsRows {
  int16_t Left, Top, Bottom;  // target
  int32_t Columns;
  uint64_t FirstOffset;       // of the first moved byte in the block
  uint32_t ImageRowBytes;
};

std::optional<XmsRows> ClipXmsRows(const TargetArea& area, int16_t x, int16_t y, int16_t maxX, int16_t maxY) {
  if (maxX < 0 || maxY < 0) return std::nullopt;
  int32_t left = x, right = int32_t{x} + maxX, top = y, bottom = int32_t{y} + maxY;
  if (right < 0 || bottom < 0) return std::nullopt;
  const uint32_t imageRowBytes = PixelBytes(int32_t{maxX} + 1);
  uint64_t first = 0;
  right = std::min(right, area.Right);
  if (left < area.Left) {
    first += PixelBytes(area.Left - left);
    left = area.Left;
  }
  bottom = std::min(bottom, area.Bottom);
  if (top < area.Top) {
    first += uint64_t(area.Top - top) * imageRowBytes;
    top = area.Top;
  }
  if (left > right || top > bottom) return std::nullopt;
  return XmsRows{Wrap16(left), Wrap16(top), Wrap16(bottom), right - left + 1, first, imageRowBytes};
}

bool FitsBlockOffsets(uint64_t offset, uint32_t bytes) { return offset + bytes <= UINT32_MAX; }

void SetMove(uint32_t length, uint16_t sourceHandle, uint32_t sourceOffset, uint16_t destHandle, uint32_t destOffset) {
  Offscreen.MoveRecord = {length, sourceHandle, sourceOffset, destHandle, destOffset};
}

uint32_t TargetAddress(const PixelAddress& at) { return platform::FarAddress{Screen.DrawSegment, at.Offset}.Packed(); }

// Walks the rows of an XMS transfer: row(address of its first pixel, its
// offset in the block, its length in bytes).
template <typename Row>
void ForEachXmsRow(const TargetArea& area, const ScratchBuffer& scratch, uint16_t handle, int16_t x, int16_t y,
                   int16_t maxX, int16_t maxY, Row row) {
  if (handle == 0) return;
  const auto rows = ClipXmsRows(area, x, y, maxX, maxY);
  if (!rows) return;
  const uint32_t bytes = PixelBytes(rows->Columns);
  // The visible part of a row is staged at the start of the buffer.
  if (bytes > scratch.Bytes.size()) return;
  PixelAddress at = AddressOf(rows->Left, rows->Top);
  uint64_t offset = rows->FirstOffset;
  for (int32_t line = rows->Top; line <= rows->Bottom; ++line) {
    if (!FitsBlockOffsets(offset, bytes)) return;
    row(at, static_cast<uint32_t>(offset), bytes, rows->Columns);
    AdvanceAddress(at, Screen.BytesPerLine);
    offset += rows->ImageRowBytes;
  }
}

// ---- Public operations ------------------------------------------------------------

ImageSize SizeBetween(int16_t a1, int16_t b1, int16_t a2, int16_t b2, int16_t extraX = 0, int16_t extraY = 0) {
  return {Wrap16(std::abs(int32_t{a1} - a2) + extraX), Wrap16(std::abs(int32_t{b1} - b2) + extraY)};
}

// A row buffer in conventional memory as the XMS engines want it.
template <typename Engine>
void WithRowScratch(Engine engine) {
  const platform::ConventionalBuffer buffer(static_cast<uint32_t>(Screen.BytesPerLine) + 2);
  if (buffer.Empty()) return;
  engine(ScratchBuffer{buffer.Address(), buffer.Bytes()});
}

}  // namespace

void EmsImageToScreen(int16_t tx, int16_t ty, uint16_t handle, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                      int16_t maxX, int16_t maxY) {
  const auto rectangle = PlanEmsTransfer(DrawingArea(), tx, ty, handle, x1, y1, x2, y2, maxX, maxY);
  if (!rectangle) return;
  StartTransfer(handle);
  std::vector<uint8_t> staging(std::min(PageBytes, PixelBytes(rectangle->Columns)));
  // Pieces are whole pixels (pages are), so a keyed copy of the run is the
  // keyed copies of its pieces.
  RunGatherer run(RunGatherer::Way::Store, Screen.ColorKey);
  ForEachPagePiece(*rectangle, [&](const PagePiece& piece) {
    PutPiece(run, piece, std::span<uint8_t>(staging.data(), piece.Bytes));
  });
  run.Flush();
}

void ScreenToEmsImage(int16_t sx, int16_t sy, uint16_t handle, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                      int16_t maxX, int16_t maxY) {
  const auto rectangle = PlanEmsTransfer(WholeTarget(), sx, sy, handle, x1, y1, x2, y2, maxX, maxY);
  if (!rectangle) return;
  StartTransfer(handle);
  std::vector<uint8_t> staging(std::min(PageBytes, PixelBytes(rectangle->Columns)));
  RunGatherer run(RunGatherer::Way::Load);
  ForEachPagePiece(*rectangle, [&](const PagePiece& piece) {
    CapturePiece(run, piece, std::span<uint8_t>(staging.data(), piece.Bytes));
  });
  run.Flush();
  ForgetEmsBank();
}

void XmsImageToScreen(const ScratchBuffer& scratch, int16_t x, int16_t y, uint16_t handle, int16_t maxX,
                      int16_t maxY) {
  ForEachXmsRow(DrawingArea(), scratch, handle, x, y, maxX, maxY,
                [&](const PixelAddress& at, uint32_t offset, uint32_t bytes, int32_t columns) {
                  SelectBank(at.Bank);
                  if (Screen.ColorKey < 0 && InOneBank(at, bytes)) {
                    SetMove(bytes, handle, offset, 0, TargetAddress(at));
                    XmsMoveShared();
                    return;
                  }
                  SetMove(bytes, handle, offset, 0, scratch.Address.Packed());
                  if (!XmsMoveShared()) return;
                  CopyKeyedRun(at, scratch.Bytes.data(), static_cast<uint32_t>(columns), Screen.ColorKey);
                });
}

void ScreenToXmsImage(const ScratchBuffer& scratch, int16_t x, int16_t y, uint16_t handle, int16_t maxX,
                      int16_t maxY) {
  ForEachXmsRow(WholeTarget(), scratch, handle, x, y, maxX, maxY,
                [&](const PixelAddress& at, uint32_t offset, uint32_t bytes, int32_t columns) {
                  SelectBank(at.Bank);
                  if (InOneBank(at, bytes)) {
                    SetMove(bytes, 0, TargetAddress(at), handle, offset);
                  } else {
                    ReadRun(at, scratch.Bytes.data(), static_cast<uint32_t>(columns));
                    SetMove(bytes, 0, scratch.Address.Packed(), handle, offset);
                  }
                  XmsMoveShared();
                });
}

void DefineVirtualScreen(uint16_t handle, int16_t width, int16_t height, int16_t n) {
  if (handle == 0) return;
  EnsureTableBlock();
  RecordEmsImageSize(handle, {Wrap16(width - 1), Wrap16(height - 1)});
  RecordVirtualScreen(n, handle);
}

void DrawToVirtualScreen(int16_t n) {
  EnsureTableBlock();
  const auto handle = RecordedVirtualScreen(n);
  // Entry 0: no virtual screen was defined with this number.
  if (!handle || *handle == 0) return;
  const auto size = RecordedEmsImageSize(*handle);
  if (!size) return;
  SetEmsTarget(static_cast<int16_t>(*handle), Wrap16(size->MaxX + 1), Wrap16(size->MaxY + 1));
}

void CaptureEmsImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t handle) {
  CaptureEmsImageAt(0, 0, handle, x1, y1, x2, y2);
}

void CaptureEmsImageAt(int16_t ix, int16_t iy, uint16_t handle, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (handle == 0) return;
  EnsureTableBlock();
  const ImageSize size = SizeBetween(x1, y1, x2, y2, ix, iy);
  RecordEmsImageSize(handle, size);
  ScreenToEmsImage(x1, y1, handle, ix, iy, size.MaxX, size.MaxY, size.MaxX, size.MaxY);
}

void PutEmsImage(int16_t x, int16_t y, uint16_t handle) {
  const auto size = RecordedEmsImageSize(handle);
  if (!size) return;
  EmsImageToScreen(x, y, handle, 0, 0, size->MaxX, size->MaxY, size->MaxX, size->MaxY);
}

void PutEmsImagePart(int16_t x, int16_t y, uint16_t handle, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const auto size = RecordedEmsImageSize(handle);
  if (!size) return;
  EmsImageToScreen(x, y, handle, x1, y1, x2, y2, size->MaxX, size->MaxY);
}

void CaptureXmsImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t handle) {
  if (handle == 0) return;
  EnsureTableBlock();
  const ImageSize size = SizeBetween(x1, y1, x2, y2);
  RecordXmsImageSize(handle, size);
  WithRowScratch([&](const ScratchBuffer& scratch) { ScreenToXmsImage(scratch, x1, y1, handle, size.MaxX, size.MaxY); });
}

void PutXmsImage(int16_t x, int16_t y, uint16_t handle) {
  const auto size = RecordedXmsImageSize(handle);
  if (!size) return;
  WithRowScratch([&](const ScratchBuffer& scratch) { XmsImageToScreen(scratch, x, y, handle, size->MaxX, size->MaxY); });
}
