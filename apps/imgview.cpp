// imgview: shows a BMP, GIF or PCX file in the smallest 8-bit mode that
// holds it, waits for a key (F12 keeps a PNG of the screen in the shots
// folder), and returns to the text screen.
//
//   imgview [host options] FILE [--mode WxHxD] [--save OUT]
//
// --mode picks the mode instead; --save writes the drawn screen as a BMP.
// The file is read as what its first bytes say it is, whatever its name.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
#include "imagefiles/gif_reader.h"
#include "imagefiles/pcx_reader.h"
#include "machine/display.h"
#include "machine/input.h"
#include "platform/keyboard.h"
#include "video/screen_state.h"

namespace {

constexpr int kUsageStatus = 2;

enum class Kind { Bmp, Gif, Pcx };

struct Picture {
  Kind Type = Kind::Bmp;
  int32_t Width = 0;
  int32_t Height = 0;
};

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
};

struct FixedMode {
  int16_t Width;
  int16_t Height;
  void (*Set)(int16_t&);
};

// The library's fixed resolutions, smallest area first.
constexpr std::array<FixedMode, 14> kModes = {{
    {320, 200, SetMode320x200},   {320, 240, SetMode320x240},   {400, 300, SetMode400x300},
    {320, 400, SetMode320x400},   {320, 480, SetMode320x480},   {512, 384, SetMode512x384},
    {640, 350, SetMode640x350},   {640, 400, SetMode640x400},   {640, 480, SetMode640x480},
    {800, 600, SetMode800x600},   {1024, 768, SetMode1024x768}, {1152, 864, SetMode1152x864},
    {1280, 1024, SetMode1280x1024}, {1600, 1200, SetMode1600x1200},
}};

uint32_t LittleEndian(const std::vector<uint8_t>& bytes, size_t offset, size_t size) {
  uint32_t value = 0;
  for (size_t i = size; i-- > 0;) value = value << 8 | bytes[offset + i];
  return value;
}

// The kind and size from the file's first bytes; nothing when it is none
// of the three. BMP rows count in 16 bits, as the reader counts them.
std::optional<Picture> Identify(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> head(128, 0);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  if (in.gcount() < 4) return std::nullopt;
  const auto low16 = [&](size_t offset) { return int32_t{static_cast<int16_t>(LittleEndian(head, offset, 2))}; };
  if (head[0] == 'B' && head[1] == 'M') return Picture{Kind::Bmp, low16(18), low16(22)};
  if (head[0] == 'G' && head[1] == 'I' && head[2] == 'F')
    return Picture{Kind::Gif, int32_t(LittleEndian(head, 6, 2)), int32_t(LittleEndian(head, 8, 2))};
  if (head[0] == 10) {
    const auto span = [&](size_t low, size_t high) {
      return std::abs(int32_t(LittleEndian(head, high, 2)) - int32_t(LittleEndian(head, low, 2))) + 1;
    };
    return Picture{Kind::Pcx, span(4, 8), span(6, 10)};
  }
  return std::nullopt;
}

bool ListedIn8Bits(int16_t width, int16_t height) {
  ModeInfoBuffer info{};
  return FindListedMode(info, [&](uint16_t, const ModeInfoBuffer& block) {
           return BlockWord(block, vbe::XResolution) == static_cast<uint16_t>(width) &&
                  BlockWord(block, vbe::YResolution) == static_cast<uint16_t>(height) &&
                  block[vbe::BitsPerPixel] == 8;
         }).has_value();
}

// The smallest listed mode that holds the picture, else the largest listed
// one; 320x200 when the adapter lists none (it still has mode 13h).
const FixedMode& ChooseMode(const Picture& picture) {
  const FixedMode* largest = nullptr;
  for (const FixedMode& mode : kModes) {
    if (!ListedIn8Bits(mode.Width, mode.Height)) continue;
    if (mode.Width >= picture.Width && mode.Height >= picture.Height) return mode;
    largest = &mode;
  }
  return largest ? *largest : kModes[0];
}

void SetMode(const Request& request, const Picture& picture) {
  if (request.Mode) {
    ModeRequest mode = *request.Mode;
    const auto fixed = std::ranges::find_if(
        kModes, [&](const FixedMode& m) { return m.Width == mode.Width && m.Height == mode.Height; });
    if (fixed != kModes.end()) fixed->Set(mode.Depth);
    else SetGraphicsMode(mode.Width, mode.Height, mode.Depth);
    return;
  }
  int16_t depth = 8;
  ChooseMode(picture).Set(depth);
}

void Draw(const Request& request, const Picture& picture) {
  ByteReader file = OpenImageFile(request.File);
  if (picture.Type == Kind::Bmp) DrawBmp(file, 0, 0);
  if (picture.Type == Kind::Gif) DrawGif(file, Library.GraphicsWidth, Library.GraphicsHeight);
  if (picture.Type == Kind::Pcx) DrawPcx(file, 0, 0);
  CloseReader(file);
}

void KeepScreenshot(const Request& request) {
  const std::filesystem::path path =
      std::filesystem::path(request.ShotsDir) / (std::filesystem::path(request.File).stem().string() + ".png");
  std::string error;
  if (!host::WritePng(path.string(), machine::CaptureDisplay(), error))
    std::fprintf(stderr, "imgview: %s\n", error.c_str());
}

void ShowPicture(const Request& request, const Picture& picture) {
  SetMode(request, picture);
  Draw(request, picture);
  if (!request.SaveAs.empty()) {
    std::string name = request.SaveAs;
    SaveBmp(name);
  }
  const std::string f12 = machine::KeyText("f12");
  while (platform::WaitKey() == f12) KeepScreenshot(request);
  RestoreTextMode();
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
    if (save) request.SaveAs = value;
    if (mode && !(request.Mode = ParseMode(value))) {
      error = "bad value '" + value + "' for option --mode (expected WxHxD, such as 640x480x8)";
      return false;
    }
  }
  arguments = std::move(rest);
  return true;
}

// One line: the usage itself is what --help is for.
int Usage(const std::string& error) {
  std::fprintf(stderr, "imgview: %s\n", error.c_str());
  return kUsageStatus;
}

const host::AppHelp kHelp{
    .Name = "imgview",
    .Arguments = "FILE [--mode WxHxD] [--save OUT]",
    .Summary = "Shows a BMP, GIF or PCX file in the smallest 8-bit mode that holds it until a\n"
               "key; F12 writes a PNG of the screen to the shots folder. --mode picks the mode,\n"
               "--save writes the drawn screen as a BMP file.",
    .Examples = {"imgview photo.bmp", "imgview --mode 640x480x8 --save copy.bmp logo.pcx",
                 "imgview --headless --script keys.txt --shots out picture.gif"},
};

}  // namespace

int main(int argc, char** argv) {
  Request request;
  std::vector<const char*> arguments(argv, argv + argc);
  std::string error;
  if (!TakeOwnOptions(arguments, request, error)) return Usage(error);
  host::HostOptions options;
  if (!host::ParseHostOptions(static_cast<int>(arguments.size()), arguments.data(), 1, options, error))
    return Usage(error);
  if (host::AnswerHelpOrVersion(options, kHelp)) return 0;
  if (options.Positionals.empty()) return Usage("no file named");
  request.File = options.Positionals[0];
  request.ShotsDir = options.ShotsDir;
  // Checked here: the machine's open would create a missing file.
  if (!std::filesystem::is_regular_file(request.File)) return Usage("cannot read " + request.File);
  const auto picture = Identify(request.File);
  if (!picture) return Usage(request.File + " is not a BMP, GIF or PCX file");
  return host::RunWithOptions(options, [&] { ShowPicture(request, *picture); });
}
