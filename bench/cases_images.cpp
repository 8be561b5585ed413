// Image files: the readers against giflib, stb_image and Allegro, and the
// BMP writer against Allegro's, on 640x480 pictures in the page cache; and
// rv::LoadPicture of a large true-colour picture into an 8-bit mode
// against the one second it should take at most.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

#include "bench/cases.h"
#include "bench/peer_decoders.h"
#include "bench/pictures.h"
#include "imagefiles/bmp_header.h"
#include "imagefiles/bmp_reader.h"
#include "imagefiles/bmp_writer.h"
#include "imagefiles/gif_reader.h"
#include "imagefiles/pcx_reader.h"
#include "retrovga/picture.h"
#include "video/sprites.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// Matches both 640x480 targets, so a loaded picture fills the screen and every one of its 307200
// pixels can be checked.
constexpr uint32_t PictureWidth = 640;
constexpr uint32_t PictureHeight = 480;
constexpr uint64_t PicturePixels = uint64_t{PictureWidth} * PictureHeight;
// Noise: every pixel another colour, the worst case of a nearest-colour search.
constexpr int32_t NoiseWidth = 2000, NoiseHeight = 1500;

// A 24-bit BMP of random colours.
void WriteNoiseBmp(const std::string& path) {
  // BMP rows are padded to a multiple of four bytes. Here 2000 * 3 = 6000 is already one, so the
  // rounding changes nothing, but it keeps the sizes right for another width. The pixel data comes
  // to 6000 * 1500 = 9000000 bytes.
  const uint32_t rowBytes = (NoiseWidth * 3 + 3) / 4 * 4;
  BmpHeader header;
  header.Signature = BmpSignature;
  // A 24-bit BMP needs no palette, so the pixels start right after the headers. The loop below
  // relies on this when it appends them directly to the header bytes.
  header.PixelDataOffset = BmpHeaderBytes;
  header.InfoHeaderSize = 40;
  header.Width = NoiseWidth;
  header.Height = NoiseHeight;
  header.Planes = 1;
  header.BitsPerPixel = 24;
  header.ImageSize = rowBytes * NoiseHeight;
  header.FileSize = BmpHeaderBytes + header.ImageSize;
  const auto layout = BmpHeaderLayout(header);
  std::vector<char> bytes(layout.begin(), layout.end());
  // The fixed seed gives the same noise on every run, so timings of different runs load the same
  // picture.
  std::mt19937 random(1);
  for (uint32_t k = 0; k < header.ImageSize; ++k) bytes.push_back(static_cast<char>(random()));
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::ssize(bytes));
}

// The pictures, written once by the peers into a folder removed at exit.
struct PictureFiles {
  fs::path Folder;
  std::string Gif, Bmp8, Bmp24, Pcx, SavedByProject, SavedByPeer, Noise24;

  PictureFiles() {
    char pattern[] = "/tmp/retrovga-bench-XXXXXX";
    // mkdtemp writes the folder's name over the X's, which is why the pattern is a writable array
    // and not a pointer to a literal. It returns null when no folder can be made.
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder for the pictures");
    Folder = pattern;
    Gif = (Folder / "picture.gif").string();
    Bmp8 = (Folder / "picture8.bmp").string();
    Bmp24 = (Folder / "picture24.bmp").string();
    Pcx = (Folder / "picture.pcx").string();
    SavedByProject = (Folder / "project.bmp").string();
    SavedByPeer = (Folder / "peer.bmp").string();
    Noise24 = (Folder / "noise24.bmp").string();
    WriteNoiseBmp(Noise24);
    const Picture indexed = PatternPicture(PictureWidth, PictureHeight, 1);
    decoders::WriteGif(indexed, Gif);
    // One 8-bit bitmap serves both the BMP and the PCX, so those files hold the same picture as
    // the GIF. The 24-bit file is made from the four-byte pattern instead.
    const allegro::BitmapPtr bitmap = allegro::FromPicture(indexed);
    allegro::SaveBmp(*bitmap, Bmp8);
    allegro::SavePcx(*bitmap, Pcx);
    allegro::SaveBmp(*allegro::TrueColourFromPicture(PatternPicture(PictureWidth, PictureHeight, 4)), Bmp24);
  }
  // The overload with an error code is used because an exception leaving a destructor would end
  // the program. A folder that can't be removed is left behind.
  ~PictureFiles() {
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
  }
};

// The files are written at the first call, not at program start, so a run that sets up no image
// case doesn't pay for them. Later calls return the same object, which is destroyed at normal
// exit.
const PictureFiles& Files() {
  static const PictureFiles files;
  return files;
}

using Decode = decoders::Decoded (*)(const std::string&);

// Run and Changed share the last decoded picture through a shared pointer, since each is a
// separate closure that may be copied. Changed looks at what the latest Run left there, so it has
// a picture to count only after a Run.
Side DecoderSide(const char* name, Decode decode, const std::string& path, uint32_t background) {
  auto last = std::make_shared<decoders::Decoded>();
  Side side;
  side.Name = name;
  side.Run = [last, decode, path] { *last = decode(path); };
  side.Changed = [last, background] { return CountDiffering(last->View, background); };
  return side;
}

using AllegroLoad = allegro::BitmapPtr (*)(const std::string&);

// Works as DecoderSide does, but keeps a bitmap pointer. That pointer is null until the first Run,
// and Changed dereferences it, so Run has to come first.
Side AllegroLoaderSide(AllegroLoad load, const std::string& path, uint32_t background) {
  auto last = std::make_shared<allegro::BitmapPtr>();
  Side side;
  side.Name = "allegro";
  side.Run = [last, load, path] { *last = load(path); };
  side.Changed = [last, background] { return CountDiffering(allegro::View(**last), background); };
  return side;
}

// One row of the table in AddImageCases: a project loader, the screen it loads into, the picture
// to read and the peers that can read that format.
struct ReaderCase {
  const char* Name;
  Target Screen;
  void (*Load)(const std::string& path);
  // A pointer to member names the picture without calling Files(), so the table can be built
  // before the files exist. MakeReaderCase turns it into a path during setup.
  std::string PictureFiles::*File;
  AllegroLoad Allegro;          // or null
  bool Giflib;
  bool Stb;
};

// The loader gets a local, modifiable copy of the name, so the caller's constant path stays as it
// is. The two wrappers below do the same, which gives all three the one signature ReaderCase
// needs.
void LoadBmpAtOrigin(const std::string& path) {
  std::string name = path;
  LoadBmp(name, 0, 0);
}
void LoadPcxAtOrigin(const std::string& path) {
  std::string name = path;
  LoadPcx(name, 0, 0);
}
// Passes the picture's size where the BMP and PCX wrappers pass the origin.
void LoadGifWhole(const std::string& path) {
  std::string name = path;
  LoadGif(name, PictureWidth, PictureHeight);
}

// The closure copies the row, because the table is a local array that is gone by the time the
// setup runs.
Case MakeReaderCase(const ReaderCase& reader) {
  return {reader.Screen.Label(reader.Name), [reader] {
            const std::string path = Files().*reader.File;
            const uint32_t background = reader.Screen.Background();
            CaseSetup setup;
            setup.Project = BootedProjectSide(reader.Screen, [load = reader.Load, path] { load(path); });
            if (reader.Allegro) setup.Peers.push_back(AllegroLoaderSide(reader.Allegro, path, background));
            if (reader.Giflib) setup.Peers.push_back(DecoderSide("giflib", decoders::SlurpGif, path, background));
            if (reader.Stb) setup.Peers.push_back(DecoderSide("stb", decoders::StbLoad, path, background));
            // Equal bounds leave no tolerance: every pixel must differ from the background, so a
            // picture cut short by one row fails to match.
            setup.MinChanged = setup.MaxChanged = PicturePixels;
            return setup;
          }};
}

// A missing or unreadable file counts as 0 bytes, which can't equal the length SaveCase expects.
uint64_t FileBytes(const std::string& path) {
  std::error_code error;
  const auto bytes = fs::file_size(path, error);
  return error ? 0 : bytes;
}

// The screen with the picture on it, written as an 8-bit BMP with its
// palette; the check is the file's length.
Case SaveCase() {
  const Target target = Screen640x480x8;
  return {target.Label("SaveBmp"), [target] {
            const Picture picture = PatternPicture(PictureWidth, PictureHeight, 1);
            const std::string projectPath = Files().SavedByProject;
            const std::string peerPath = Files().SavedByPeer;
            auto sprite = std::make_shared<const std::vector<uint8_t>>(SpriteBufferOf(picture));
            CaseSetup setup;
            setup.Project = BootedProjectSide(target, [projectPath] {
              std::string name = projectPath;
              SaveBmp(name);
            });
            // Assigned after the project side, because that assignment replaces the whole Side.
            // The pattern must be on the screen, as SaveBmp is given just a file name and no
            // pixels.
            setup.Project.Reset = [sprite] { PutSprite(0, 0, *sprite); };
            setup.Project.Changed = [projectPath] { return FileBytes(projectPath); };
            Side peer;
            peer.Name = "allegro";
            // The bitmap is converted once, while the closure is made, so the timed run holds just
            // the save.
            peer.Run = [bitmap = allegro::FromPicture(picture), peerPath] { allegro::SaveBmp(*bitmap, peerPath); };
            peer.Changed = [peerPath] { return FileBytes(peerPath); };
            setup.Peers.push_back(peer);
            // 54 + 1024 = 1078 bytes come before the pixels. Rows of 640 bytes need no padding, so
            // the whole file is 1078 + 307200 = 308278 bytes.
            constexpr uint64_t HeaderAndPalette = 54 + 256 * 4;
            setup.MinChanged = setup.MaxChanged = HeaderAndPalette + PicturePixels;
            return setup;
          }};
}

// The picture's pixels are counted; the peer is the target of one load a
// second, so the ratio printed is how many times faster than that it is.
Case NoiseIntoPaletteCase() {
  const Target target = Screen640x480x8;
  return {target.Label("LoadPicture2000x1500TrueColour"), [target] {
            const std::string path = Files().Noise24;
            // Starts at 0, so the check can't match before a load has finished.
            auto loaded = std::make_shared<uint64_t>(0);
            CaseSetup setup;
            setup.Project = BootedProjectSide(target, [path, loaded] {
              // The picture lives for one run, so the time measured includes releasing it as well
              // as loading it.
              const rv::Picture picture = rv::LoadPicture(path);
              *loaded = uint64_t(picture.Width) * uint64_t(picture.Height);
            });
            setup.Project.Changed = [loaded] { return *loaded; };
            Side second;
            second.Name = "one_second";
            // This side has no Run: its rate is given, not measured.
            second.FixedRate = 1;
            setup.Peers.push_back(second);
            setup.MinChanged = setup.MaxChanged = uint64_t{NoiseWidth} * NoiseHeight;
            return setup;
          }};
}

}  // namespace

void AddImageCases(std::vector<Case>& cases) {
  const Target trueColour = Screen640x480x32;
  // GIF has no Allegro loader here and PCX has neither giflib nor stb, hence the null and the
  // false flags. The 24-bit BMP is loaded into a 32-bit mode, so it needs no reduction to a
  // palette.
  const ReaderCase readers[] = {
      {"LoadGif", Screen640x480x8, LoadGifWhole, &PictureFiles::Gif, nullptr, true, true},
      {"LoadBmp8", Screen640x480x8, LoadBmpAtOrigin, &PictureFiles::Bmp8, allegro::LoadBmp, false, true},
      {"LoadBmp24", trueColour, LoadBmpAtOrigin, &PictureFiles::Bmp24, allegro::LoadBmp, false, true},
      {"LoadPcx", Screen640x480x8, LoadPcxAtOrigin, &PictureFiles::Pcx, allegro::LoadPcx, false, false},
  };
  for (const ReaderCase& reader : readers) cases.push_back(MakeReaderCase(reader));
  cases.push_back(SaveCase());
  cases.push_back(NoiseIntoPaletteCase());
}

}  // namespace bench
