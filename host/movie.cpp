// The movie: frames of changed pixels with their delays, through giflib
// (host/movie_stub.cpp stands in for a build without it).
#ifdef RV_HAVE_GIF
#include "host/movie.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "machine/devices.h"
#include "machine/display.h"
#include "machine/staged_file.h"

namespace host {

namespace {

constexpr uint64_t NanosecondsPerCentisecond = 10'000'000;
// Browsers stretch shorter delays to 10 cs.
constexpr uint64_t ShortestDelay = 2;
constexpr uint64_t LongestDelay = 0xFFFF;
constexpr size_t Colours = 256;

using Palette = std::vector<GifColorType>;

struct Rect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

// A frame waiting for its delay, which the next frame's time gives.
struct Frame {
  Rect Area;
  Palette Colours;
  std::vector<GifByteType> Indices;  // Area.Width * Area.Height
  uint64_t Start = 0;                // centiseconds since the first frame
};

uint32_t Key(const uint8_t* rgb) { return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]; }

bool SameColours(const Palette& a, const Palette& b) {
  return std::ranges::equal(a, b, [](const GifColorType& x, const GifColorType& y) {
    return x.Red == y.Red && x.Green == y.Green && x.Blue == y.Blue;
  });
}

// `picture` at the movie's size, from the top-left, padded with black.
machine::Picture Fit(const machine::Picture& picture, uint16_t width, uint16_t height) {
  if (picture.Width == width && picture.Height == height) return picture;
  machine::Picture fitted;
  fitted.Width = width;
  fitted.Height = height;
  fitted.Rgb.assign(size_t{width} * height * 3, 0);
  const size_t rowBytes = size_t{std::min(width, picture.Width)} * 3;
  for (size_t y = 0; y < std::min(height, picture.Height); ++y)
    std::copy_n(&picture.Rgb[y * picture.Width * 3], rowBytes, &fitted.Rgb[y * width * 3]);
  return fitted;
}

// The bounding box of the pixels that differ; empty when none does.
Rect Changed(const machine::Picture& now, const machine::Picture& before) {
  int left = now.Width, right = -1, top = now.Height, bottom = -1;
  for (int y = 0; y < now.Height; ++y) {
    const uint8_t* a = &now.Rgb[size_t(y) * now.Width * 3];
    const uint8_t* b = &before.Rgb[size_t(y) * now.Width * 3];
    if (std::equal(a, a + size_t{now.Width} * 3, b)) continue;
    top = std::min(top, y);
    bottom = y;
    for (int x = 0; x < now.Width; ++x)
      if (!std::equal(a + 3 * x, a + 3 * x + 3, b + 3 * x)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The rectangle's pixels, row by row, as RGB.
std::vector<uint8_t> Cut(const machine::Picture& picture, const Rect& area) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(area.Width) * area.Height * 3);
  for (int y = area.Y; y < area.Y + area.Height; ++y) {
    const uint8_t* row = &picture.Rgb[(size_t(y) * picture.Width + area.X) * 3];
    rgb.insert(rgb.end(), row, row + size_t(area.Width) * 3);
  }
  return rgb;
}

// Indices into `colours` for `rgb` by exact colour (the lowest index of a
// colour that appears twice); false when a pixel's colour is missing.
bool IndexExactly(const std::vector<uint8_t>& rgb, const Palette& colours, std::vector<GifByteType>& indices) {
  std::unordered_map<uint32_t, GifByteType> index;
  for (size_t i = colours.size(); i-- > 0;) {
    const uint8_t c[3] = {colours[i].Red, colours[i].Green, colours[i].Blue};
    index[Key(c)] = static_cast<GifByteType>(i);
  }
  indices.resize(rgb.size() / 3);
  for (size_t i = 0; i < indices.size(); ++i) {
    const auto found = index.find(Key(&rgb[3 * i]));
    if (found == index.end()) return false;
    indices[i] = found->second;
  }
  return true;
}

Palette DacPalette(const uint8_t* dac) {
  Palette colours(Colours);
  for (size_t i = 0; i < Colours; ++i)
    colours[i] = {machine::DacComponentBits8(dac[3 * i]), machine::DacComponentBits8(dac[3 * i + 1]),
                  machine::DacComponentBits8(dac[3 * i + 2])};
  return colours;
}

// The colours of `rgb` in order of first appearance; empty when there are
// more than 256.
Palette OwnColours(const std::vector<uint8_t>& rgb) {
  Palette colours;
  std::unordered_map<uint32_t, bool> seen;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    if (!seen.emplace(Key(&rgb[i]), true).second) continue;
    if (colours.size() == Colours) return {};
    colours.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  }
  return colours;
}

// giflib's median cut, for rectangles of more than 256 colours.
void Quantize(const std::vector<uint8_t>& rgb, const Rect& area, Frame& frame) {
  const size_t pixels = rgb.size() / 3;
  std::vector<GifByteType> red(pixels), green(pixels), blue(pixels);
  for (size_t i = 0; i < pixels; ++i) red[i] = rgb[3 * i], green[i] = rgb[3 * i + 1], blue[i] = rgb[3 * i + 2];
  int size = static_cast<int>(Colours);
  frame.Colours.assign(Colours, GifColorType{0, 0, 0});
  frame.Indices.resize(pixels);
  GifQuantizeBuffer(static_cast<unsigned>(area.Width), static_cast<unsigned>(area.Height), &size, red.data(),
                    green.data(), blue.data(), frame.Indices.data(), frame.Colours.data());
}

void ChooseColours(const machine::Picture& picture, const uint8_t* dac, Frame& frame) {
  const std::vector<uint8_t> rgb = Cut(picture, frame.Area);
  if (dac) {
    frame.Colours = DacPalette(dac);
    if (IndexExactly(rgb, frame.Colours, frame.Indices)) return;
  }
  frame.Colours = OwnColours(rgb);
  if (!frame.Colours.empty() && IndexExactly(rgb, frame.Colours, frame.Indices)) return;
  Quantize(rgb, frame.Area, frame);
}

// giflib's colour maps hold a power of two of entries.
ColorMapObject* MakeMap(Palette colours) {
  size_t size = 2;
  while (size < colours.size()) size *= 2;
  colours.resize(size, GifColorType{0, 0, 0});
  return GifMakeMapObject(static_cast<int>(size), colours.data());
}

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "GIF error " + std::to_string(code);
}

}  // namespace

struct MovieWriter::State {
  GifFileType* File = nullptr;
  std::string Path;
  machine::StagedFile Staged;  // the file being written, renamed to Path at the end
  bool Failed = false;
  std::string Error;
  uint64_t Origin = 0;  // machine time of the first frame
  machine::Picture Shown;
  Palette Global;
  std::optional<Frame> Pending;

  uint64_t Centiseconds(uint64_t nanoseconds) const {
    return (nanoseconds - Origin + NanosecondsPerCentisecond / 2) / NanosecondsPerCentisecond;
  }

  void Check(int status) {
    if (status == GIF_ERROR && !Failed) {
      Failed = true;
      Error = Path + ": " + GifError(File->Error);
    }
  }

  // The screen descriptor with the first frame's palette, and a loop for ever.
  void Begin(const Frame& first) {
    Global = first.Colours;
    ColorMapObject* map = MakeMap(Global);
    EGifSetGifVersion(File, true);
    Check(EGifPutScreenDesc(File, Shown.Width, Shown.Height, 8, 0, map));
    GifFreeMapObject(map);
    static const GifByteType loopExtension[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType forEver[] = {1, 0, 0};
    Check(EGifPutExtensionLeader(File, APPLICATION_EXT_FUNC_CODE));
    Check(EGifPutExtensionBlock(File, sizeof loopExtension, loopExtension));
    Check(EGifPutExtensionBlock(File, sizeof forEver, forEver));
    Check(EGifPutExtensionTrailer(File));
  }

  // A frame's delay is a 16-bit count of centiseconds: a picture held longer
  // goes on in frames that repeat one of its pixels as shown, the time shared
  // out evenly among them (no piece shorter than the shortest delay), so that
  // the delays still add up to the run.
  void Write(const Frame& frame, uint64_t delay) {
    const uint64_t pieces = (delay + LongestDelay - 1) / LongestDelay;
    WriteFrame(frame, delay / pieces + delay % pieces);
    if (pieces == 1) return;
    Frame pixel;
    pixel.Area = {frame.Area.X, frame.Area.Y, 1, 1};
    pixel.Colours = frame.Colours;
    pixel.Indices = {frame.Indices.front()};
    for (uint64_t piece = 1; piece < pieces; ++piece) WriteFrame(pixel, delay / pieces);
  }

  void WriteFrame(const Frame& frame, uint64_t delay) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = static_cast<int>(delay);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    std::array<GifByteType, 4> extension{};
    EGifGCBToExtension(&control, extension.data());
    Check(EGifPutExtension(File, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension.size()), extension.data()));
    ColorMapObject* local = SameColours(frame.Colours, Global) ? nullptr : MakeMap(frame.Colours);
    Check(EGifPutImageDesc(File, frame.Area.X, frame.Area.Y, frame.Area.Width, frame.Area.Height, false, local));
    if (local) GifFreeMapObject(local);
    std::vector<GifByteType> indices = frame.Indices;
    Check(EGifPutLine(File, indices.data(), static_cast<int>(indices.size())));
  }

  // The pending frame, shown until `now` (centiseconds).
  void Flush(uint64_t now) {
    if (!Pending || Failed) return;
    Write(*Pending, std::max(ShortestDelay, now - Pending->Start));
    Pending.reset();
  }
};

MovieWriter::MovieWriter() : state_(std::make_unique<State>()) {}
MovieWriter::~MovieWriter() {
  std::string ignored;
  Close(state_->Origin, ignored);
}

bool MovieWriter::Open(const std::string& path, std::string& error) {
  int code = 0;
  state_ = std::make_unique<State>();
  state_->Path = path;
  // A missing folder is made, as the --shots folder is.
  std::error_code ignored;
  if (const auto folder = std::filesystem::path(path).parent_path(); !folder.empty())
    std::filesystem::create_directories(folder, ignored);
  // Written beside its name and renamed when whole, so that a full disk or a
  // killed run leaves no cut file. Made as any other output file is
  // (giflib's own open makes it private); a device is written in place.
  state_->Staged = machine::StageBeside(path);
  int fd = state_->Staged.Descriptor;
  if (fd < 0) fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  state_->File = fd < 0 ? nullptr : EGifOpenFileHandle(fd, &code);
  if (fd < 0) {
    error = "cannot write the movie " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!state_->File) {
    close(fd);
    machine::Discard(state_->Staged);
    error = "cannot write the movie " + path + ": " + GifError(code);
    return false;
  }
  return true;
}

bool MovieWriter::IsOpen() const { return state_->File != nullptr; }

void MovieWriter::Take(const machine::Picture& picture, const uint8_t* dac, uint64_t nanoseconds, bool last) {
  State& s = *state_;
  if (!s.File || s.Failed) return;
  const bool first = s.Shown.Width == 0;
  if (first) s.Origin = nanoseconds;
  machine::Picture fitted = first ? picture : Fit(picture, s.Shown.Width, s.Shown.Height);
  if (fitted.Width == 0 || fitted.Height == 0) return;
  uint64_t now = s.Centiseconds(nanoseconds);
  // The end of the run is kept however soon it comes.
  if (last && s.Pending) now = std::max(now, s.Pending->Start + ShortestDelay);
  Frame frame;
  if (first) {
    frame.Area = {0, 0, fitted.Width, fitted.Height};
  } else {
    if (s.Pending && now - s.Pending->Start < ShortestDelay) return;
    frame.Area = Changed(fitted, s.Shown);
    if (frame.Area.Width == 0) return;
  }
  // A padded picture holds black that the DAC may lack.
  const bool dacColours = dac && fitted.Width == picture.Width && fitted.Height == picture.Height;
  ChooseColours(fitted, dacColours ? dac : nullptr, frame);
  frame.Start = now;
  s.Shown = std::move(fitted);
  if (first) s.Begin(frame);
  s.Flush(now);
  s.Pending = std::move(frame);
}

bool MovieWriter::Close(uint64_t nanoseconds, std::string& error) {
  State& s = *state_;
  if (!s.File) return true;
  if (s.Pending) s.Flush(std::max(s.Centiseconds(nanoseconds), s.Pending->Start + ShortestDelay));
  int code = 0;
  if (EGifCloseFile(s.File, &code) == GIF_ERROR && !s.Failed) {
    s.Failed = true;
    s.Error = s.Path + ": " + GifError(code);
  }
  s.File = nullptr;
  if (!s.Failed && !s.Staged.Temporary.empty() && !machine::MoveIntoPlace(s.Staged)) {
    s.Failed = true;
    s.Error = s.Path + ": " + std::strerror(errno);
  }
  if (s.Failed) {
    machine::Discard(s.Staged);
    error = "cannot write the movie " + s.Error;
  }
  s.Staged = {};
  return !s.Failed;
}

}  // namespace host

#endif  // RV_HAVE_GIF
