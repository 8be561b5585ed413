// Off-screen images and the row-transfer engines.
//
// EMS images go through physical page 0 of the frame, one 16 KB page at a
// time. With the screen as target the bytes are moved between the mapped
// page and the window in runs that follow each other in both, cut only at
// the image's page ends: the whole rectangle is one run when its rows are
// the screen's whole lines of an image as wide, otherwise each row is. The
// engine cuts a run at the banks it covers. The pages are mapped and the
// banks selected in the order a row-by-row walk maps and selects them.
//
// With an EMS surface as target (a virtual screen, which maps the whole
// frame for its own banks) each row is cut at every page end it crosses
// and each piece is staged in host memory between the frame and
// PutRow/GetRow, so rows of any length stay inside the page that is mapped.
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

// 64-bit: 32767 rows of 32768 four-byte pixels pass 4 GB.
uint64_t ImageRowOffset(const EmsRectangle& r, int32_t row) {
  return (uint64_t(r.ImageY + row) * uint64_t(r.ImageWidth) + uint64_t(r.ImageX)) << Screen.PixelShift;
}

// Page FFFFh is the driver's "unmap"; nothing lies that far.
bool PastLastPage(uint64_t imageOffset) { return (imageOffset >> PageShift) >= NoTransferPage; }

uint16_t PageOf(uint64_t imageOffset) { return static_cast<uint16_t>(imageOffset >> PageShift); }
uint16_t OffsetInPage(uint64_t imageOffset) { return static_cast<uint16_t>(imageOffset & (PageBytes - 1)); }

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
    const uint64_t start = ImageRowOffset(r, row);
    for (uint32_t done = 0; done < rowBytes;) {
      const uint64_t at = start + done;
      if (PastLastPage(at)) return;
      const uint16_t offset = OffsetInPage(at);
      const uint32_t bytes = std::min(PageBytes - offset, rowBytes - done);
      const int32_t left = r.TargetX + static_cast<int32_t>(done >> Screen.PixelShift);
      const int32_t right = left + static_cast<int32_t>(bytes >> Screen.PixelShift) - 1;
      piece(PagePiece{Wrap16(r.TargetY + row), Wrap16(left), Wrap16(right), PageOf(at), offset, bytes});
      done += bytes;
    }
  }
}

// Image bytes in one logical page that follow each other on the screen too.
struct ScreenChunk {
  uint16_t Page;
  uint16_t Offset;  // in the page
  uint32_t Bytes;
  PixelAddress At;  // on the screen
  uint32_t Rows;    // the rows it has bytes of: the pieces a row-by-row walk cuts it into
};

// Whether the rectangle's rows follow each other in the image and on the
// screen alike: the image's whole rows on the screen's whole lines, byte
// columns that do not wrap, 16-bit row numbers that do not wrap inside it.
bool RowsFollowOnScreen(const EmsRectangle& r) {
  const uint32_t firstRow = static_cast<uint16_t>(r.TargetY + Screen.PageOffsetY);
  return r.Columns == r.ImageWidth && PixelBytes(r.Columns) == Screen.BytesPerLine &&
         PixelsSideBySide(Wrap16(r.TargetX), static_cast<uint32_t>(r.Columns)) &&
         firstRow + static_cast<uint32_t>(r.Rows) <= 0x10000u;
}

// Calls chunk(...) for the rectangle's bytes in runs that follow each
// other in the image and on the screen, cut at the image's page ends: one
// run for the whole rectangle when its rows follow each other, else one a
// row, each row's pieces addressed as a row-by-row walk addresses them.
template <typename Chunk>
void ForEachScreenChunk(const EmsRectangle& r, Chunk chunk) {
  const uint32_t rowBytes = PixelBytes(r.Columns);
  const bool oneRun = RowsFollowOnScreen(r);
  const int32_t runs = oneRun ? 1 : r.Rows;
  const uint64_t runBytes = oneRun ? uint64_t{rowBytes} * static_cast<uint32_t>(r.Rows) : rowBytes;
  for (int32_t row = 0; row < runs; ++row) {
    const uint64_t start = ImageRowOffset(r, row);
    const PixelAddress first = AddressOf(Wrap16(r.TargetX), Wrap16(r.TargetY + row));
    for (uint64_t done = 0; done < runBytes;) {
      if (PastLastPage(start + done)) return;
      const uint16_t offset = OffsetInPage(start + done);
      const auto bytes = static_cast<uint32_t>(std::min<uint64_t>(PageBytes - offset, runBytes - done));
      PixelAddress at = first;
      if (oneRun) {
        // Fits: a rectangle of whole 16-bit lines holds less than 4 GB.
        AdvanceAddress(at, static_cast<uint32_t>(done));
      } else {
        at = AddressOf(Wrap16(r.TargetX + static_cast<int32_t>(done >> Screen.PixelShift)), Wrap16(r.TargetY + row));
      }
      const auto rows = static_cast<uint32_t>((done + bytes - 1) / rowBytes - done / rowBytes + 1);
      chunk(ScreenChunk{PageOf(start + done), offset, bytes, at, rows});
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

// Maps a chunk's page. A refused page is asked for once for each row the
// chunk has bytes of, as a row-by-row walk asks for it: the driver answers
// a page of one handle the same way until something allocates or frees,
// and nothing does within a transfer.
bool MapChunkPage(const ScreenChunk& chunk) {
  if (MapTransferPage(chunk.Page)) return true;
  for (uint32_t row = 1; row < chunk.Rows; ++row) MapTransferPage(chunk.Page);
  return false;
}

platform::FarAddress FrameAddress(uint16_t offset) { return {Screen.EmsFrameSegment, offset}; }

void CopyFromFrame(uint16_t offset, std::span<uint8_t> into) {
  const auto view = platform::RealView(FrameAddress(offset), static_cast<uint32_t>(into.size()));
  if (view.empty()) {
    platform::ReadReal(FrameAddress(offset), into);
  } else {
    std::memcpy(into.data(), view.data(), into.size());
  }
}

void CopyToFrame(uint16_t offset, std::span<const uint8_t> from) {
  const auto view = platform::RealView(FrameAddress(offset), static_cast<uint32_t>(from.size()));
  if (view.empty()) {
    platform::WriteReal(FrameAddress(offset), from);
  } else {
    std::memcpy(view.data(), from.data(), from.size());
  }
}

void PutScreenChunk(const ScreenChunk& chunk) {
  if (!MapChunkPage(chunk)) return;
  BankCursor cursor;
  CopyKeyedRealRun(cursor, chunk.At, FrameAddress(chunk.Offset), chunk.Bytes >> Screen.PixelShift, Screen.ColorKey);
}

// The image page is mapped first, then the screen is read.
void CaptureScreenChunk(const ScreenChunk& chunk) {
  if (!MapChunkPage(chunk)) return;
  BankCursor cursor;
  ReadRealRun(cursor, chunk.At, FrameAddress(chunk.Offset), chunk.Bytes >> Screen.PixelShift);
}

void PutPiece(const PagePiece& piece, std::span<uint8_t> staging) {
  if (!MapTransferPage(piece.Page)) return;
  CopyFromFrame(piece.Offset, staging);
  PutRow(piece.Y, piece.Left, piece.Right, staging);
}

// An EMS surface maps its own bank over the frame to be read: the row is
// read before the image page takes physical page 0.
void CapturePiece(const PagePiece& piece, std::span<uint8_t> staging) {
  GetRow(piece.Y, piece.Left, piece.Right, staging);
  if (MapTransferPage(piece.Page)) CopyToFrame(piece.Offset, staging);
}

// Every piece of the rectangle into or out of an EMS surface through the
// staging buffer.
template <typename Move>
void ForEachStagedPiece(const EmsRectangle& r, Move move) {
  std::vector<uint8_t> staging(std::min(PageBytes, PixelBytes(r.Columns)));
  ForEachPagePiece(r, [&](const PagePiece& piece) { move(piece, std::span<uint8_t>(staging.data(), piece.Bytes)); });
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
  int16_t Left, Top;          // target
  int32_t Rows;               // from Top, those whose moves fit 32-bit block offsets
  int32_t Columns;
  uint32_t FirstOffset;       // of the first moved byte in the block
  uint32_t ImageRowBytes;
};

// How many of `rows` rows, `rowBytes` apart from `first`, can be moved
// with 32-bit block offsets: the offsets grow, so those that can are the
// first ones.
int32_t RowsWithinBlockOffsets(uint64_t first, uint32_t rowBytes, uint32_t bytes, int32_t rows) {
  if (first + bytes > UINT32_MAX) return 0;
  const uint64_t moreRows = (UINT32_MAX - bytes - first) / rowBytes;
  return static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(rows), moreRows + 1));
}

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
  const int32_t rows = RowsWithinBlockOffsets(first, imageRowBytes, PixelBytes(right - left + 1), bottom - top + 1);
  if (rows == 0) return std::nullopt;
  return XmsRows{Wrap16(left), Wrap16(top), rows, right - left + 1, static_cast<uint32_t>(first), imageRowBytes};
}

void SetMove(uint32_t length, uint16_t sourceHandle, uint32_t sourceOffset, uint16_t destHandle, uint32_t destOffset) {
  Offscreen.MoveRecord = {length, sourceHandle, sourceOffset, destHandle, destOffset};
}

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
  uint32_t offset = rows->FirstOffset;
  for (int32_t line = 0; line < rows->Rows; ++line) {
    row(at, offset, bytes, rows->Columns);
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
  if (Screen.DrawSegment == ScreenSegment) {
    ForEachScreenChunk(*rectangle, PutScreenChunk);
  } else {
    ForEachStagedPiece(*rectangle, PutPiece);
  }
}

void ScreenToEmsImage(int16_t sx, int16_t sy, uint16_t handle, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                      int16_t maxX, int16_t maxY) {
  const auto rectangle = PlanEmsTransfer(WholeTarget(), sx, sy, handle, x1, y1, x2, y2, maxX, maxY);
  if (!rectangle) return;
  StartTransfer(handle);
  if (Screen.DrawSegment == ScreenSegment) {
    ForEachScreenChunk(*rectangle, CaptureScreenChunk);
  } else {
    ForEachStagedPiece(*rectangle, CapturePiece);
  }
  ForgetEmsBank();
}

void XmsImageToScreen(const ScratchBuffer& scratch, int16_t x, int16_t y, uint16_t handle, int16_t maxX,
                      int16_t maxY) {
  ForEachXmsRow(DrawingArea(), scratch, handle, x, y, maxX, maxY,
                [&](const PixelAddress& at, uint32_t offset, uint32_t bytes, int32_t columns) {
                  const auto direct = SelectRunAddress(at, bytes);
                  if (Screen.ColorKey < 0 && direct) {
                    SetMove(bytes, handle, offset, 0, direct->Packed());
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
                  if (const auto direct = SelectRunAddress(at, bytes)) {
                    SetMove(bytes, 0, direct->Packed(), handle, offset);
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
