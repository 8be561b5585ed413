// imgview: shows a picture centred in the smallest mode that holds it
// (8-bit for palette pictures, direct colour for true colour), scaled down
// when even the largest mode cannot hold it, waits for a key (F12 keeps a
// PNG of the screen in the shots folder), and returns to the text screen.
//
//   imgview [host options] FILE [--mode WxHxD] [--save OUT] [--readers]
//
// Every kind rv::LoadPicture reads is shown, its kind named on standard
// output. --mode picks the mode instead; --save writes the drawn screen as
// a BMP; --readers draws through LoadBmp, LoadGif and LoadPcx, turning
// away before any graphics what they would not draw.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ranges>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "gfx/library_state.h"
#include "gfx/mode_list.h"
#include "gfx/mode_select.h"
#include "host/options.h"
#include "host/png.h"
#include "host/run.h"
#include "imagefiles/bmp_reader.h"
#include "imagefiles/bmp_writer.h"
#include "imagefiles/dac.h"
#include "imagefiles/file_names.h"
#include "imagefiles/gif_reader.h"
#include "imagefiles/image_check.h"
#include "imagefiles/pcx_reader.h"
#include "machine/display.h"
#include "machine/input.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "retrovga/picture.h"
#include "video/screen_state.h"
#include "video/shapes.h"
#include "video/sprites.h"

namespace {

constexpr int UsageStatus = 2;

struct ModeRequest {
  int16_t Width = 0;
  int16_t Height = 0;
  int16_t Depth = 8;
};

struct Request {
  std::string File;
  std::optional<ModeRequest> Mode;
  std::string SaveAs;
  std::string ShotsDir;
  bool Readers = false;  // draw through the file readers
};

struct FixedMode {
  int16_t Width;
  int16_t Height;
  void (*Set)(int16_t&);
};

// The library's fixed resolutions, smallest area first.
constexpr std::array<FixedMode, 14> Modes = {{
    {320, 200, SetMode320x200},   {320, 240, SetMode320x240},   {400, 300, SetMode400x300},
    {320, 400, SetMode320x400},   {320, 480, SetMode320x480},   {512, 384, SetMode512x384},
    {640, 350, SetMode640x350},   {640, 400, SetMode640x400},   {640, 480, SetMode640x480},
    {800, 600, SetMode800x600},   {1024, 768, SetMode1024x768}, {1152, 864, SetMode1152x864},
    {1280, 1024, SetMode1280x1024}, {1600, 1200, SetMode1600x1200},
}};

constexpr std::array<int16_t, 1> PaletteDepths = {8};
// True colour is exact at 32 bits and loses low bits at 16 and 15.
constexpr std::array<int16_t, 3> DirectDepths = {32, 16, 15};

bool Listed(int16_t width, int16_t height, int16_t depth) {
  ModeInfoBuffer info{};
  return FindListedMode(info, [&](uint16_t, const ModeInfoBuffer& block) {
           return BlockWord(block, vbe::XResolution) == static_cast<uint16_t>(width) &&
                  BlockWord(block, vbe::YResolution) == static_cast<uint16_t>(height) &&
                  block[vbe::BitsPerPixel] == depth;
         }).has_value();
}

struct ModeChoice {
  const FixedMode* Mode = nullptr;
  int16_t Depth = 8;
};

// The smallest listed mode of the first depth that has one holding the
// picture; else the largest listed mode of the first depth listed at all.
ModeChoice ChooseMode(const ImageFacts& picture, std::span<const int16_t> depths) {
  for (const int16_t depth : depths)
    for (const FixedMode& mode : Modes)
      if (Listed(mode.Width, mode.Height, depth) && mode.Width >= picture.Width && mode.Height >= picture.Height)
        return {&mode, depth};
  for (const int16_t depth : depths)
    for (const FixedMode& mode : std::views::reverse(Modes))
      if (Listed(mode.Width, mode.Height, depth)) return {&mode, depth};
  return {};
}

// A mode asked for by hand that the adapter does not list ends like every
// other unusable option, before any mode is set.
void RefuseUnlistedMode(const Request& request) {
  if (!request.Mode || Listed(request.Mode->Width, request.Mode->Height, request.Mode->Depth)) return;
  std::fprintf(stderr, "imgview: the adapter has no %dx%dx%d mode\n", request.Mode->Width, request.Mode->Height,
               request.Mode->Depth);
  platform::EndProgram(UsageStatus);
}

void SetChosenMode(const Request& request, const ModeChoice& choice) {
  if (request.Mode) {
    ModeRequest mode = *request.Mode;
    const auto fixed = std::ranges::find_if(
        Modes, [&](const FixedMode& m) { return m.Width == mode.Width && m.Height == mode.Height; });
    if (fixed != Modes.end()) fixed->Set(mode.Depth);
    else SetGraphicsMode(mode.Width, mode.Height, mode.Depth);
    return;
  }
  // An adapter that lists no 8-bit mode still has mode 13h at 320x200.
  int16_t depth = choice.Depth;
  (choice.Mode ? *choice.Mode : Modes[0]).Set(depth);
}

struct Placement {
  int16_t X = 0, Y = 0;            // top-left of the picture on the screen
  int16_t Width = 0, Height = 0;   // the part of it on the screen
};

// Centred when smaller than the screen, else from the top-left corner.
Placement Centre(const ImageFacts& picture) {
  const auto along = [](int32_t screen, int32_t size, int16_t& at, int16_t& shown) {
    at = static_cast<int16_t>(std::max(0, (screen - size) / 2));
    shown = static_cast<int16_t>(std::min(screen, size));
  };
  Placement place;
  along(Screen.Width, picture.Width, place.X, place.Width);
  along(Screen.Height, picture.Height, place.Y, place.Height);
  return place;
}

// The GIF reader draws where the file's image descriptor says; its rows
// are moved from the top-left corner, the bottom one first, so that none
// is overwritten before it is moved.
void MoveFromCorner(const Placement& place) {
  if (place.X == 0 && place.Y == 0) return;
  std::vector<uint8_t> row(size_t{Screen.BytesPerPixel} * static_cast<size_t>(place.Width));
  const auto right = static_cast<int16_t>(place.Width - 1);
  for (int16_t y = static_cast<int16_t>(place.Height - 1); y >= 0; --y) {
    GetRow(y, 0, right, row);
    PutRow(static_cast<int16_t>(place.Y + y), place.X, static_cast<int16_t>(place.X + right), row);
  }
}

// Black on a direct-colour display; on a palette display the entry nearest
// black (the lowest such index) in the palette the picture left.
int32_t Black() {
  if (Library.PixelFormatCode != 0) return 0;
  int32_t best = 0;
  int nearest = INT32_MAX;
  for (int i = 0; i < 256; ++i) {
    const DacColour c = GetDacEntry(static_cast<uint8_t>(i));
    const int distance = c.Red * c.Red + c.Green * c.Green + c.Blue * c.Blue;
    if (distance < nearest) nearest = distance, best = i;
  }
  return best;
}

void FillAround(const Placement& place) {
  const int32_t black = Black();
  const int32_t right = int32_t{place.X} + place.Width, bottom = int32_t{place.Y} + place.Height;
  const int32_t lastX = int32_t{Screen.Width} - 1, lastY = int32_t{Screen.Height} - 1;
  const auto box = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 <= x2 && y1 <= y2)
      FillBox(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2),
              black);
  };
  box(0, 0, lastX, place.Y - 1);
  box(0, bottom, lastX, lastY);
  box(0, place.Y, place.X - 1, bottom - 1);
  box(right, place.Y, lastX, bottom - 1);
}

void Draw(const Request& request, const ImageFacts& picture) {
  const Placement place = Centre(picture);
  ByteReader file = OpenImageFile(request.File);
  if (picture.Kind == ImageKind::Bmp) DrawBmp(file, place.X, place.Y);
  if (picture.Kind == ImageKind::Pcx) DrawPcx(file, place.X, place.Y);
  if (picture.Kind == ImageKind::Gif) {
    DrawGif(file, place.Width, place.Height);
    MoveFromCorner(place);
  }
  CloseReader(file);
  FillAround(place);
}

void KeepScreenshot(const Request& request) {
  const std::filesystem::path path =
      std::filesystem::path(request.ShotsDir) / (std::filesystem::path(request.File).stem().string() + ".png");
  std::string error;
  if (!host::WritePng(path.string(), machine::CaptureDisplay(), error))
    std::fprintf(stderr, "imgview: %s\n", error.c_str());
}

// --save, then keys until one that is not F12.
void SaveAndWait(const Request& request) {
  if (!request.SaveAs.empty()) {
    std::string name = request.SaveAs;
    SaveBmp(name);
  }
  const std::string f12 = machine::KeyText("f12");
  while (platform::WaitKey() == f12) KeepScreenshot(request);
  RestoreTextMode();
}

void ShowThroughReaders(const Request& request, const ImageFacts& picture) {
  const auto depths = picture.TrueColour ? std::span<const int16_t>(DirectDepths) : PaletteDepths;
  SetChosenMode(request, ChooseMode(picture, depths));
  Draw(request, picture);
  SaveAndWait(request);
}

// The image shrunk to fit width x height, its shape kept: each new pixel
// the average of the source pixels it covers (true colour), or the one at
// its centre (palette indices and see-through marks, which do not average).
rv::DecodedImage ScaledToFit(const rv::DecodedImage& image, int width, int height) {
  const double scale = std::min(double(width) / image.Width, double(height) / image.Height);
  rv::DecodedImage scaled = image;
  scaled.Width = std::max(1, static_cast<int>(image.Width * scale));
  scaled.Height = std::max(1, static_cast<int>(image.Height * scale));
  const size_t channels = image.Indexed ? 1 : 3;
  scaled.Samples.assign(size_t(scaled.Width) * size_t(scaled.Height) * channels, 0);
  if (!image.Transparent.empty()) scaled.Transparent.assign(size_t(scaled.Width) * size_t(scaled.Height), 0);
  const auto span = [](int k, int to, int from) {
    return std::pair<int, int>{int(int64_t{k} * from / to), std::max(int(int64_t{k} * from / to) + 1, int(int64_t{k + 1} * from / to))};
  };
  for (int y = 0; y < scaled.Height; ++y) {
    const auto [top, bottom] = span(y, scaled.Height, image.Height);
    for (int x = 0; x < scaled.Width; ++x) {
      const auto [left, right] = span(x, scaled.Width, image.Width);
      const size_t to = size_t(y) * size_t(scaled.Width) + size_t(x);
      const size_t centre = size_t((top + bottom) / 2) * size_t(image.Width) + size_t((left + right) / 2);
      if (!scaled.Transparent.empty()) scaled.Transparent[to] = image.Transparent[centre];
      if (image.Indexed) {
        scaled.Samples[to] = image.Samples[centre];
        continue;
      }
      for (size_t c = 0; c < 3; ++c) {
        uint32_t sum = 0;
        for (int sy = top; sy < bottom; ++sy)
          for (int sx = left; sx < right; ++sx) sum += image.Samples[3 * (size_t(sy) * size_t(image.Width) + size_t(sx)) + c];
        const auto count = static_cast<uint32_t>((bottom - top) * (right - left));
        scaled.Samples[3 * to + c] = static_cast<uint8_t>((sum + count / 2) / count);
      }
    }
  }
  return scaled;
}

ImageFacts FactsOf(const rv::DecodedImage& image) {
  ImageFacts facts;
  facts.Width = image.Width;
  facts.Height = image.Height;
  facts.TrueColour = !image.Indexed;
  return facts;
}

// The picture in the mode's pixel format, centred over black; see-through
// pixels show the black.
void ShowDecoded(const Request& request, const rv::DecodedImage& image) {
  const ImageFacts facts = FactsOf(image);
  SetChosenMode(request, ChooseMode(facts, image.Indexed ? PaletteDepths : std::span<const int16_t>(DirectDepths)));
  const rv::Picture picture = rv::MakePicture(image);
  if (picture.HasPalette && Library.PixelFormatCode == 0) rv::UsePalette(picture);
  const Placement place = Centre(facts);
  FillAround({0, 0, 0, 0});
  rv::DrawPicture(picture, place.X, place.Y);
  SaveAndWait(request);
}

std::optional<ModeRequest> ParseMode(const std::string& text) {
  int width = 0, height = 0, depth = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%dx%dx%d%c", &width, &height, &depth, &end) != 3) return std::nullopt;
  if (width < 1 || width > INT16_MAX || height < 1 || height > INT16_MAX || depth < 1 || depth > 32)
    return std::nullopt;
  return ModeRequest{static_cast<int16_t>(width), static_cast<int16_t>(height), static_cast<int16_t>(depth)};
}

// Takes imgview's own options out of the arguments; the rest goes to the
// host's parser. False with `error` set when one of them is unusable.
bool TakeOwnOptions(std::vector<const char*>& arguments, Request& request, std::string& error) {
  std::vector<const char*> rest;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string arg = arguments[i];
    if (arg == "--readers") {
      request.Readers = true;
      continue;
    }
    const bool mode = arg == "--mode" || arg.starts_with("--mode=");
    const bool save = arg == "--save" || arg.starts_with("--save=");
    if (!mode && !save) {
      rest.push_back(arguments[i]);
      continue;
    }
    std::string value;
    if (arg.find('=') != std::string::npos) value = arg.substr(arg.find('=') + 1);
    else if (i + 1 < arguments.size()) value = arguments[++i];
    if (value.empty()) {
      error = "option " + arg.substr(0, arg.find('=')) + " needs a value";
      return false;
    }
    if (save && std::filesystem::is_directory(value)) {
      error = "option --save names a file to write, and " + value + " is a folder";
      return false;
    }
    if (save) request.SaveAs = value;
    if (mode && !(request.Mode = ParseMode(value))) {
      error = "option --mode takes WxHxD, such as 640x480x8, not '" + value + "'";
      return false;
    }
  }
  arguments = std::move(rest);
  return true;
}

// One line: the usage itself is what --help is for.
int Usage(const std::string& error) {
  std::fprintf(stderr, "imgview: %s\n", error.c_str());
  return UsageStatus;
}

const host::AppHelp Help{
    .Name = "imgview",
    .Arguments = "FILE [--mode WxHxD] [--save OUT] [--readers]",
    .Summary = "Shows a picture centred in the smallest mode that holds it until a key, scaled\n"
               "down when the largest mode is too small; F12 writes a PNG of the screen to the\n"
               "shots folder. --mode picks the mode, --save writes the drawn screen as a BMP\n"
               "file. The file's kind is named on standard output.\n"
               "\n"
               "Shown: BMP of every depth and compression (RLE4, RLE8, bit fields, OS/2), GIF87a\n"
               "and GIF89a (the first image), PCX of 1, 8 and 24 bits, PNG of every kind, JPEG\n"
               "(baseline and progressive); palette pictures in an 8-bit mode, others in a 32-,\n"
               "else 16- or 15-bit mode.\n"
               "\n"
               "--readers draws through the library's file readers instead, which show\n"
               "uncompressed 4-, 8- and 24-bit BMP with a Windows header, GIF87a with a global\n"
               "colour table only and 8-bit PCX, and refuse the rest with a line on standard\n"
               "error.",
    .Examples = {"imgview photo.jpg", "imgview --mode 640x480x8 --save copy.bmp logo.pcx",
                 "imgview --readers --headless --script keys.txt --shots out picture.gif"},
};

// The file's bytes, no more than its header says the picture can use: a
// sparse or padded file of a gigabyte is not read whole.
std::vector<uint8_t> ReadPictureFile(const std::string& path) {
  constexpr std::streamsize HeaderBytes = 1 << 16;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(HeaderBytes);
  in.read(reinterpret_cast<char*>(bytes.data()), HeaderBytes);
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (in.gcount() < HeaderBytes) return bytes;
  const int64_t worth = rv::BytesWorthReading(bytes, static_cast<int64_t>(std::filesystem::file_size(path)));
  bytes.resize(static_cast<size_t>(worth));
  in.read(reinterpret_cast<char*>(bytes.data()) + HeaderBytes, worth - HeaderBytes);
  bytes.resize(static_cast<size_t>(HeaderBytes + in.gcount()));
  return bytes;
}

// Before any graphics: what the readers would refuse, or draw nothing of.
std::string RefusalOf(const ImageFacts& picture, const Request& request) {
  if (!picture.Refusal.empty()) return picture.Refusal + ", which imgview does not show (see --help)";
  if (picture.TrueColour && request.Mode && request.Mode->Depth == 8)
    return "a 24-bit BMP, which is drawn only in a 15-, 16- or 32-bit mode";
  return "";
}

void ShowOrRefuse(const Request& request, const ImageFacts& picture) {
  RefuseUnlistedMode(request);
  // Asked of the adapter, so only once it runs; still before any mode is set.
  if (picture.TrueColour && !request.Mode && !ChooseMode(picture, DirectDepths).Mode) {
    std::fprintf(stderr, "imgview: %s is a 24-bit BMP, and the adapter has no 15-, 16- or 32-bit mode\n",
                 request.File.c_str());
    platform::EndProgram(UsageStatus);
  }
  ShowThroughReaders(request, picture);
}

int RunThroughReaders(const host::HostOptions& options, const Request& request, const std::vector<uint8_t>& bytes) {
  const auto picture = CheckImageFile(bytes);
  if (!picture) return Usage(request.File + " is not a BMP, GIF or PCX file");
  if (const std::string refusal = RefusalOf(*picture, request); !refusal.empty())
    return Usage(request.File + " is " + refusal);
  return host::RunWithOptions(options, [&] { ShowOrRefuse(request, *picture); });
}

// The largest mode listed in the picture's depths: a picture larger than
// it is scaled down to fit, keeping its shape.
std::pair<int, int> LargestScreen(const rv::DecodedImage& image, const Request& request) {
  if (request.Mode) return {request.Mode->Width, request.Mode->Height};
  const auto depths = image.Indexed ? PaletteDepths : std::span<const int16_t>(DirectDepths);
  for (const int16_t depth : depths)
    for (const FixedMode& mode : std::views::reverse(Modes))
      if (Listed(mode.Width, mode.Height, depth)) return {mode.Width, mode.Height};
  return {Modes[0].Width, Modes[0].Height};
}

void ShowOrRefuseDecoded(const Request& request, rv::DecodedImage image) {
  RefuseUnlistedMode(request);
  if (!image.Indexed && !request.Mode && !ChooseMode(FactsOf(image), DirectDepths).Mode) {
    std::fprintf(stderr, "imgview: %s is a %s, and the adapter has no 15-, 16- or 32-bit mode\n",
                 request.File.c_str(), image.Kind.c_str());
    platform::EndProgram(UsageStatus);
  }
  const auto [width, height] = LargestScreen(image, request);
  if (image.Width > width || image.Height > height) {
    const int wasWidth = image.Width, wasHeight = image.Height;
    image = ScaledToFit(image, width, height);
    std::printf("imgview: %dx%d is larger than %dx%d: shown scaled down to %dx%d\n", wasWidth, wasHeight, width,
                height, image.Width, image.Height);
    std::fflush(stdout);
  }
  ShowDecoded(request, image);
}

int RunDecoded(const host::HostOptions& options, const Request& request, const std::vector<uint8_t>& bytes) {
  std::string error;
  rv::DecodedImage image = rv::DecodeImage(bytes, error);
  if (!error.empty()) return Usage(request.File + ": " + error);
  std::printf("imgview: %s: %s, %dx%d\n", request.File.c_str(), image.Kind.c_str(), image.Width, image.Height);
  std::fflush(stdout);
  return host::RunWithOptions(options, [&] { ShowOrRefuseDecoded(request, std::move(image)); });
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  std::vector<const char*> arguments(argv, argv + argc);
  std::string error;
  if (!TakeOwnOptions(arguments, request, error)) return Usage(error);
  host::HostOptions options;
  if (!host::ParseHostOptions(static_cast<int>(arguments.size()), arguments.data(), 1, options, error))
    return Usage(error);
  if (host::AnswerHelpOrVersion(options, Help)) return 0;
  if (options.Positionals.empty()) return Usage("no file named");
  request.File = options.Positionals[0];
  request.ShotsDir = options.ShotsDir;
  // Checked here: the machine's open would create a missing file.
  if (!std::filesystem::is_regular_file(request.File)) return Usage("cannot read " + request.File);
  const std::vector<uint8_t> bytes = ReadPictureFile(request.File);
  return request.Readers ? RunThroughReaders(options, request, bytes) : RunDecoded(options, request, bytes);
}
