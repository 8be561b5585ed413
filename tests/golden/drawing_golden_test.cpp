// Guards every visible result of the library at once: a seeded run draws
// each procedure at random places (bank crossings, clipping, colour keys,
// every depth, page 1, EMS surfaces, virtual screens, EMS/XMS image
// transfers, triangles, rotated sprites, raw XMS moves, game frames) and
// hashes video memory, the DAC, EMS/XMS contents and the machine request
// log after each phase. The lines must equal tests/golden/reference.txt;
// scripts/golden-update rewrites it when a change of behaviour is meant.
// The same run on the card with split read and write windows must give the
// default card's lines; the 2 MB card without window B must draw as a twin
// of it that has one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/mines.h"
#include "gfx/library_procs.h"
#include "gfx/mode_select.h"
#include "gfx/rotated_sprites.h"
#include "machine/devices.h"
#include "machine/machine.h"
#include "offscreen/ems.h"
#include "offscreen/images.h"
#include "offscreen/xms.h"
#include "platform/realmode.h"
#include "platform/xms_driver.h"
#include "tests/support/machine_test.h"
#include "video/font.h"
#include "video/framebuffer.h"
#include "video/screen_state.h"
#include "video/shapes.h"
#include "video/sprites.h"
#include "video/text.h"
#include "video/triangles.h"

namespace {

constexpr uint64_t FnvBasis = 1469598103934665603ull;

uint64_t Fnv(const void* data, size_t size, uint64_t hash = FnvBasis) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

// Words go in byte by byte, low byte first, so the hashes do not depend on
// the host's byte order.
uint64_t FnvWords(std::initializer_list<uint32_t> words, uint64_t hash) {
  for (const uint32_t word : words)
    for (int shift = 0; shift < 32; shift += 8) {
      const uint8_t byte = static_cast<uint8_t>(word >> shift);
      hash = Fnv(&byte, 1, hash);
    }
  return hash;
}

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// mt19937 is the same everywhere, but the standard distributions are not
// (each C++ library maps ranges its own way), so ranges are mapped here.
// Every draw is a statement of its own: the order in which a call's
// arguments are evaluated differs between compilers.
std::mt19937 engine;

int Roll(int lo, int hi) { return lo + static_cast<int>(engine() % static_cast<uint32_t>(hi - lo + 1)); }
int16_t Coord(int lo, int hi) { return static_cast<int16_t>(Roll(lo, hi)); }
bool OneIn(int n) { return Roll(0, n - 1) == 0; }
uint8_t Byte() { return static_cast<uint8_t>(engine()); }

struct OffscreenBlock {
  uint16_t Handle;
  uint32_t Size;  // XMS: bytes; EMS: 16 KB pages
};

// What the run has printed so far, with the phase each line belongs to so a
// mismatch can name it.
struct Transcript {
  std::string Phase;
  std::vector<std::string> Lines;
  std::vector<std::string> Phases;
  std::vector<OffscreenBlock> Xms, Ems;

  void Add(const std::string& line) {
    Lines.push_back(Phase + ": " + line);
    Phases.push_back(Phase);
  }
};

Transcript run;

uint64_t OffscreenHash() {
  uint64_t hash = FnvBasis;
  constexpr uint32_t Chunk = 0x8000;
  platform::ConventionalBuffer buffer(Chunk);
  for (const auto& block : run.Xms)
    for (uint32_t offset = 0; offset < block.Size; offset += Chunk) {
      std::fill(buffer.Bytes().begin(), buffer.Bytes().end(), uint8_t{0});
      XmsLoad(block.Handle, buffer.Address(), std::min(Chunk, block.Size - offset), offset);
      hash = Fnv(buffer.Bytes().data(), Chunk, hash);
    }
  const uint16_t frame = EmsPageFrame();
  std::vector<uint8_t> page(16384);
  for (const auto& block : run.Ems)
    for (uint32_t logical = 0; logical < block.Size; ++logical) {
      EmsMapPage(block.Handle, 0, static_cast<int16_t>(logical));
      platform::ReadReal({frame, 0}, page);
      hash = Fnv(page.data(), page.size(), hash);
    }
  return hash;
}

// Every window move goes to A and then B with the same position, so that a
// card reading through one and writing through the other reaches one bank.
void ExpectWindowsMovedTogether(const std::vector<machine::LoggedRequest>& log) {
  size_t unpaired = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].What != machine::Request::VbeSetWindow) continue;
    const bool paired = log[i].A == 0 && i + 1 < log.size() && log[i + 1].What == machine::Request::VbeSetWindow &&
                        log[i + 1].A == 1 && log[i + 1].B == log[i].B;
    unpaired += !paired;
    i += paired;
  }
  EXPECT_EQ(unpaired, 0u) << "window moves without their pair in phase \"" << run.Phase << "\"";
}

// The phase's summary line; the request log starts again for the next one.
void Report() {
  uint64_t video = Fnv(machine::VideoMemory().data(), machine::VideoMemory().size());
  video = Fnv(machine::DacEntries().data(), 768, video);
  const auto& log = machine::RequestLog();
  ExpectWindowsMovedTogether(log);
  uint64_t requests = FnvBasis;
  for (const auto& entry : log) requests = FnvWords({static_cast<uint32_t>(entry.What), entry.A, entry.B}, requests);
  const size_t count = log.size();
  // Read after the log is hashed: these reads make requests of their own.
  const uint64_t offscreen = OffscreenHash();
  run.Add("vram " + Hex(video) + " log " + Hex(requests) + " n " + std::to_string(count) + " off " + Hex(offscreen));
  machine::EnableRequestLog(false);
  machine::EnableRequestLog(true);
}

void Boot(const machine::Profile& profile) {
  rvtest::BootProfile(profile);
  run.Xms.clear();
  run.Ems.clear();
  machine::EnableRequestLog(true);
}

int32_t Colour() {
  switch (Screen.BitsPerPixel) {
    case 8: return Roll(0, 255);
    case 15: {
      const int r = Roll(0, 63), g = Roll(0, 31), b = Roll(0, 31);
      return (r << 16) | (g << 8) | b;
    }
    case 16: {
      const int r = Roll(0, 31), g = Roll(0, 63), b = Roll(0, 31);
      return (r << 16) | (g << 8) | b;
    }
    default: return static_cast<int32_t>(engine() & 0x00FFFFFF);
  }
}

int32_t MaybeKey(int noKeyOneIn) { return OneIn(noKeyOneIn) ? -1 : Colour(); }

// Random pixels with the key sprinkled over about a third of them.
std::vector<uint8_t> RandomSprite(int width, int height, int32_t key) {
  std::vector<uint8_t> sprite(SpriteBufferBytes(static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
  const unsigned w = static_cast<unsigned>(width - 1), h = static_cast<unsigned>(height - 1);
  sprite[0] = static_cast<uint8_t>(w);
  sprite[1] = static_cast<uint8_t>(w >> 8);
  sprite[2] = static_cast<uint8_t>(h);
  sprite[3] = static_cast<uint8_t>(h >> 8);
  for (size_t i = 4; i < sprite.size(); ++i) sprite[i] = Byte();
  if (key >= 0) {
    const uint32_t packed = PackColour(key);
    for (int k = 0; k < width * height / 3; ++k) {
      const size_t pixel = static_cast<size_t>(Roll(0, width * height - 1));
      for (size_t byte = 0; byte < Screen.BytesPerPixel; ++byte)
        sprite[4 + pixel * Screen.BytesPerPixel + byte] = static_cast<uint8_t>(packed >> (8 * byte));
    }
  }
  return sprite;
}

std::vector<uint8_t> RandomBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = Byte();
  return bytes;
}

std::string RandomText() {
  std::string text;
  const int length = Roll(1, 45);
  for (int k = 0; k < length; ++k) text.push_back(static_cast<char>(Roll(1, 255)));
  return text;
}

void Draw(int count) {
  const int screenWidth = Screen.Width, screenHeight = Screen.Height;
  auto anyX = [&] { return Coord(-40, screenWidth + 40); };
  auto anyY = [&] { return Coord(-40, screenHeight + 40); };
  for (int i = 0; i < count; ++i) {
    const int32_t key = MaybeKey(3);
    SetTransparentColor(key);
    const int op = Roll(0, 17);
    switch (op) {
      case 0: {
        const int16_t x = anyX(), y = anyY();
        PutPixel(x, y, Colour());
        break;
      }
      case 1: {
        const int16_t y = anyY(), xa = anyX(), xb = anyX();
        DrawHLine(y, xa, xb, Colour());
        break;
      }
      case 2: case 3: {
        const int16_t x1 = anyX(), y1 = anyY(), x2 = anyX(), y2 = anyY();
        const int32_t colour = Colour();
        if (op == 2) FillBox(x1, y1, x2, y2, colour);
        else DrawBox(x1, y1, x2, y2, colour);
        break;
      }
      case 4: {
        const int16_t x1 = anyX(), y1 = anyY(), x2 = anyX(), y2 = anyY();
        const int32_t colour = Colour();
        const uint16_t style = OneIn(2) ? static_cast<uint16_t>(engine()) : uint16_t{0xFFFF};
        DrawLine(x1, y1, x2, y2, colour, style);
        break;
      }
      case 5: case 6: {
        const int16_t x = anyX(), y = anyY(), radius = Coord(0, 90);
        const int32_t colour = Colour();
        if (op == 5) DrawCircle(x, y, radius, colour);
        else FillCircle(x, y, radius, colour);
        break;
      }
      case 7: {
        const std::string text = RandomText();
        const int32_t background = OneIn(2) ? Colour() : -1;
        const bool draw = OneIn(2);
        const int16_t x = anyX(), y = anyY();
        const int32_t foreground = OneIn(7) ? -1 : Colour();
        if (draw) DrawText(x, y, text, foreground, background);
        else PrintText(x, y, text, foreground, background);
        break;
      }
      case 8: case 9: {
        const int w = OneIn(4) ? Roll(1, 140) : Roll(1, 16);
        const int h = Roll(1, OneIn(2) ? 90 : 16);
        const auto sprite = RandomSprite(w, h, key);
        const int16_t x = anyX(), y = anyY();
        if (OneIn(2)) PutSprite(x, y, sprite);
        else ShowSprite(x, y, sprite);
        break;
      }
      case 10: {
        const int16_t x1 = anyX(), y1 = anyY(), x2 = Coord(x1 - 20, x1 + 100), y2 = Coord(y1 - 20, y1 + 60);
        auto buffer = RandomBytes(SpriteBufferBytes(static_cast<uint32_t>(std::abs(x2 - x1) + 1),
                                                    static_cast<uint32_t>(std::abs(y2 - y1) + 1)));
        if (OneIn(2)) GetSprite(x1, y1, x2, y2, buffer);
        else CaptureSprite(x1, y1, x2, y2, buffer);
        run.Add("sprite " + Hex(Fnv(buffer.data(), buffer.size())));
        const int16_t x = anyX(), y = anyY();
        PutSprite(x, y, buffer);
        break;
      }
      case 11: {
        const int16_t y = anyY(), xa = anyX(), xb = anyX();
        auto row = RandomBytes(static_cast<size_t>(std::abs(xb - xa) + 1) * Screen.BytesPerPixel);
        if (OneIn(2)) {
          PutRow(y, xa, xb, row);
        } else {
          GetRow(y, xa, xb, row);
          run.Add("row " + Hex(Fnv(row.data(), row.size())));
        }
        break;
      }
      case 12: {
        const int16_t x1 = anyX(), y1 = anyY(), x2 = anyX(), y2 = anyY(), x3 = anyX(), y3 = anyY();
        FillTriangle(x1, y1, x2, y2, x3, y3, Colour());
        break;
      }
      case 13: {
        if (Screen.BitsPerPixel != 8) break;
        const int16_t x1 = anyX(), y1 = anyY(), x2 = anyX(), y2 = anyY(), x3 = anyX(), y3 = anyY();
        const int16_t c1 = Coord(0, 255), c2 = Coord(0, 255), c3 = Coord(0, 255);
        FillGouraudTriangle(x1, y1, x2, y2, x3, y3, c1, c2, c3);
        break;
      }
      case 14: {
        const int tw = Roll(1, 40), th = Roll(1, 40);
        const auto texture = RandomSprite(tw, th, key);
        const int16_t x1 = anyX(), y1 = anyY(), x2 = anyX(), y2 = anyY(), x3 = anyX(), y3 = anyY();
        const int16_t s1 = Coord(-5, 45), t1 = Coord(-5, 45), s2 = Coord(-5, 45), t2 = Coord(-5, 45),
                      s3 = Coord(-5, 45), t3 = Coord(-5, 45);
        FillTexturedTriangle(x1, y1, x2, y2, x3, y3, s1, t1, s2, t2, s3, t3, texture);
        break;
      }
      case 15: {
        const int tw = Roll(1, 64), th = Roll(1, 64);
        const auto sprite = RandomSprite(tw, th, key);
        const int16_t x = anyX(), y = anyY(), angle = Coord(0, 359);
        const float scale = static_cast<float>(Roll(1, 30)) / 10.0f;
        PutRotatedSprite(x, y, angle, scale, sprite);
        break;
      }
      case 16:
        if (OneIn(21)) ClearScreen(Colour());
        break;
      case 17: {
        const int16_t x = anyX(), y = anyY();
        GetPixel(x, y);
        break;
      }
    }
  }
}

// Texture coordinates inside, around, or far outside a dimension.
int16_t TexelCoord(int dimension) {
  switch (Roll(0, 3)) {
    case 0: return Coord(0, dimension);
    case 1: return Coord(-dimension / 2 - 3, dimension + dimension / 2 + 3);
    case 2: return Coord(-20000, 20000);
    default: return Coord(0, dimension - 1);
  }
}

// A texture, now and then cut shorter than its header says.
std::vector<uint8_t> Texture(int width, int height, int32_t key, bool mayBeShort) {
  auto texture = RandomSprite(width, height, key);
  if (mayBeShort) texture.resize(static_cast<size_t>(Roll(0, static_cast<int>(texture.size()))));
  return texture;
}

void Triangles(int count) {
  const int screenWidth = Screen.Width, screenHeight = Screen.Height;
  auto anyX = [&] { return OneIn(10) ? Coord(-3000, 3000) : Coord(-60, screenWidth + 60); };
  auto anyY = [&] { return OneIn(10) ? Coord(-3000, 3000) : Coord(-60, screenHeight + 60); };
  static constexpr float Scales[] = {0.0f, -1.0f, -0.5f, 0.3f, 1.0f, 1.5f, 2.7f, 6.0f};
  for (int i = 0; i < count; ++i) {
    const int32_t key = MaybeKey(2);
    SetTransparentColor(key);
    const int tw = OneIn(4) ? Roll(1, 300) : Roll(1, 64);
    const int th = OneIn(4) ? Roll(1, 200) : Roll(1, 64);
    const int op = Roll(0, 9);
    switch (op) {
      case 0: {
        const int16_t x1 = anyX(), y1 = anyY(), x2 = anyX(), y2 = anyY(), x3 = anyX(), y3 = anyY();
        FillTriangle(x1, y1, x2, y2, x3, y3, Colour());
        break;
      }
      case 1: {
        if (Screen.BitsPerPixel != 8 && !OneIn(6)) break;
        const int16_t x1 = anyX(), y1 = anyY(), x2 = anyX(), y2 = anyY(), x3 = anyX(), y3 = anyY();
        const int16_t c1 = Coord(-300, 600), c2 = Coord(0, 255), c3 = Coord(0, 255);
        FillGouraudTriangle(x1, y1, x2, y2, x3, y3, c1, c2, c3);
        break;
      }
      case 2: case 3: case 4: {
        const auto texture = Texture(tw, th, key, OneIn(13));
        const int16_t x1 = anyX(), y1 = anyY(), x2 = anyX(), y2 = anyY(), x3 = anyX(), y3 = anyY();
        const int16_t s1 = TexelCoord(tw), t1 = TexelCoord(th), s2 = TexelCoord(tw), t2 = TexelCoord(th),
                      s3 = TexelCoord(tw), t3 = TexelCoord(th);
        FillTexturedTriangle(x1, y1, x2, y2, x3, y3, s1, t1, s2, t2, s3, t3, texture);
        break;
      }
      case 5: {
        const auto texture = Texture(tw, th, key, OneIn(13));
        const int16_t xa = anyX();
        const int16_t xb = OneIn(2) ? anyX() : Coord(xa - 400, xa + 400);
        const int16_t y = anyY(), sa = TexelCoord(tw), sb = TexelCoord(tw), ta = TexelCoord(th), tb = TexelCoord(th);
        DrawTexturedHLine(y, xa, xb, sa, sb, ta, tb, texture);
        break;
      }
      case 6: {
        if (Screen.BitsPerPixel != 8 && !OneIn(6)) break;
        const int16_t xa = anyX(), xb = Coord(xa - 400, xa + 400), y = anyY();
        const int16_t ca = Coord(-300, 600), cb = Coord(-300, 600);
        DrawGradientHLine(y, xa, xb, ca, cb);
        break;
      }
      case 7: case 8: case 9: {
        const bool inBox = op == 9;
        const int sw = Roll(1, 80), sh = Roll(1, 80);
        const auto sprite = Texture(sw, sh, key, !inBox && OneIn(21));
        const int16_t x = anyX(), y = anyY(), angle = Coord(-720, 720);
        if (inBox) {
          RotateSpriteInBox(x, y, angle, static_cast<float>(Roll(-5, 40)) / 10.0f, sprite);
        } else {
          const float scale = OneIn(2) ? Scales[Roll(0, 7)] : static_cast<float>(Roll(-30, 60)) / 10.0f;
          PutRotatedSprite(x, y, angle, scale, sprite);
        }
        break;
      }
    }
  }
}

// EMS and XMS images between the screen and memory, with the rectangles
// partly off both.
void Offscreen(int count) {
  const int screenWidth = Screen.Width, screenHeight = Screen.Height;
  if (run.Ems.empty()) {
    for (int i = 0; i < 2; ++i) run.Ems.push_back({EmsAlloc(20 * 16384 - 1), 20});
    const uint32_t bytes = static_cast<uint32_t>(screenWidth * screenHeight) * Screen.BytesPerPixel + 4096;
    for (int i = 0; i < 2; ++i) run.Xms.push_back({XmsAlloc(static_cast<int32_t>(bytes)), bytes});
  }
  for (int i = 0; i < count; ++i) {
    SetTransparentColor(MaybeKey(2));
    const uint16_t ems = run.Ems[static_cast<size_t>(Roll(0, 1))].Handle;
    const uint16_t xms = run.Xms[static_cast<size_t>(Roll(0, 1))].Handle;
    const int16_t x1 = Coord(-30, screenWidth + 10), y1 = Coord(-30, screenHeight + 10);
    const int16_t x2 = Coord(x1 - 30, x1 + 330), y2 = Coord(y1 - 30, y1 + 130);
    const int16_t x = Coord(-40, screenWidth), y = Coord(-40, screenHeight);
    switch (Roll(0, 5)) {
      case 0: CaptureEmsImage(x1, y1, x2, y2, ems); break;
      case 1: PutEmsImage(x, y, ems); break;
      case 2: {
        const int16_t ix = Coord(-5, 30), iy = Coord(-5, 30);
        CaptureEmsImageAt(ix, iy, ems, x1, y1, x2, y2);
        break;
      }
      case 3: {
        const int16_t px1 = Coord(-5, 200), py1 = Coord(-5, 100), px2 = Coord(-5, 300), py2 = Coord(-5, 150);
        PutEmsImagePart(x, y, ems, px1, py1, px2, py2);
        break;
      }
      case 4: CaptureXmsImage(x1, y1, x2, y2, xms); break;
      case 5: PutXmsImage(x, y, xms); break;
    }
  }
}

void Phase(const std::string& mode, const char* step) { run.Phase = mode + " " + step; }

void Mode(const std::string& name, int16_t width, int16_t height, int16_t depth, int16_t virtualWidth = 0,
          int16_t virtualHeight = 0) {
  SetGraphicsMode(width, height, depth);
  if (virtualWidth) SetVirtualScreen(virtualWidth, virtualHeight);
  SelectRomFont(Coord(0, 2));
  Phase(name, "draw");
  Draw(400);
  Report();
  Phase(name, "triangles");
  Triangles(1500);
  Report();
  Phase(name, "offscreen");
  Offscreen(120);
  Report();
  if (GetMaxPage() >= 1) {
    Phase(name, "page1");
    SetDrawPage(1);
    Draw(200);
    Offscreen(40);
    Triangles(600);
    Report();
    SetDrawPage(0);
  }
  // The same drawing into a surface in EMS.
  const uint16_t w = Screen.Width, h = Screen.Height;
  const uint32_t bytes = uint32_t{w} * h * Screen.BytesPerPixel;
  const uint16_t surface = EmsAlloc(static_cast<int32_t>(bytes));
  run.Ems.push_back({surface, (bytes + 16383) / 16384});
  DefineVirtualScreen(surface, static_cast<int16_t>(w), static_cast<int16_t>(h), 3);
  DrawToVirtualScreen(3);
  Phase(name, "ems-surface draw");
  Draw(200);
  Triangles(600);
  Report();
  Phase(name, "ems-surface offscreen");
  Offscreen(60);
  Report();
  SetDrawPage(0);
  Phase(name, "back");
  Draw(50);
  Report();
  EmsFree(surface);
  run.Ems.pop_back();
}

// Raw driver moves between every kind of real-mode memory and blocks: both
// ends real, the ROM as target, unmapped gaps, the EMS frame, bad handles.
void RawXms(const machine::Profile& profile) {
  Boot(profile);
  run.Phase = "raw xms";
  int16_t depth = 8;
  SetGraphicsMode(640, 480, depth);
  const platform::FarAddress entry = platform::XmsGetEntry();
  const uint16_t a = XmsAlloc(200000), b = XmsAlloc(70000);
  const uint16_t ems = EmsAlloc(4 * 16384);
  for (int16_t page = 0; page < 4; ++page) EmsMapPage(ems, page, page);
  const uint32_t frame = uint32_t{EmsPageFrame()} << 16;
  const uint32_t places[] = {0x00000500u, 0x1FFF0000u, 0x9FFF0000u, 0xA0000000u, 0xA000FF00u, 0xAFFFFF00u,
                             0xB0000000u, 0xB8000000u, 0xBFFF0000u, 0xC0000000u, 0xC7FF0000u, frame,
                             frame | 0x3F00u, 0xFFFF0000u, 0xFFFFFF00u, 0xE0000000u, 0xD0000000u};
  const uint16_t handles[] = {0, 0, 0, a, b, 0x1234};
  auto offset = [&](uint16_t handle) {
    // A real-mode end is a segment:offset pair; the added offset may carry
    // into the segment, which is what a caller would get too.
    if (handle == 0) return places[Roll(0, 16)] + static_cast<uint32_t>(Roll(0, 0x300));
    return static_cast<uint32_t>(Roll(0, 210000));
  };
  uint64_t results = FnvBasis;
  for (int i = 0; i < 3000; ++i) {
    platform::XmsMoveRecord move;
    move.Length = static_cast<uint32_t>(OneIn(4) ? Roll(0, 70000) : Roll(0, 700));
    if (OneIn(10)) move.Length |= 1;
    move.SourceHandle = handles[Roll(0, 5)];
    move.DestHandle = handles[Roll(0, 5)];
    move.SourceOffset = offset(move.SourceHandle);
    move.DestOffset = offset(move.DestHandle);
    if (OneIn(8)) move.SourceHandle = move.DestHandle = 0;
    if (OneIn(6)) SetVesaBank(static_cast<uint16_t>(Roll(0, 4)));
    const auto result = platform::XmsMove(entry, move);
    results = FnvWords({result.Ax, static_cast<uint32_t>(result.Error)}, results);
  }
  run.Add("moves " + Hex(results));
  run.Xms = {{a, 200704}, {b, 70656}};
  run.Ems = {{ems, 4}};
  for (int16_t page = 0; page < 4; ++page) EmsMapPage(ems, page, page);
  uint64_t memory = FnvBasis;
  std::vector<uint8_t> bytes(0x10000);
  for (uint32_t segment = 0; segment < 0x10000; segment += 0x1000) {
    platform::ReadReal({static_cast<uint16_t>(segment), 0}, bytes);
    memory = Fnv(bytes.data(), bytes.size(), memory);
  }
  run.Add("real " + Hex(memory));
  Report();
}

void GameFrames(const machine::Profile& profile) {
  Boot(profile);
  ResetGameState();
  run.Phase = "game setup";
  SetUpGame();
  Report();
  run.Phase = "game frames";
  for (int frame = 0; frame < 40; ++frame) {
    // Open every safe square once, so the frames redraw a full board.
    if (frame == 10)
      for (int16_t column = 1; column <= 10; ++column)
        for (int16_t row = 1; row <= 10; ++row)
          if (!CellAt(column, row).HasMine) CellAt(column, row).Opened = 1;
    const int x = Roll(0, 319), y = Roll(0, 199);
    machine::MouseReport(x, y, static_cast<uint16_t>(OneIn(4)));
    RunFrame();
  }
  Report();
}

machine::Profile Card(const char* name) {
  const auto loaded = rvtest::LoadedProfile(name);
  return loaded ? *loaded : machine::Profile{};
}

// The whole run: every mode on each of `cards`, then the game and the raw
// moves on `last`.
void Generate(const std::vector<machine::Profile>& cards, const machine::Profile& last) {
  engine.seed(1234);
  run = {};
  for (const machine::Profile& card : cards) {
    Boot(card);
    const std::string p = card.Name + " ";
    Mode(p + "320x200x8", 320, 200, 8);
    Mode(p + "640x480x8", 640, 480, 8);
    Mode(p + "640x480x15", 640, 480, 15);
    Mode(p + "640x480x16", 640, 480, 16);
    Mode(p + "800x600x32", 800, 600, 32);
    Mode(p + "320x240x32", 320, 240, 32);
    Mode(p + "virtual 1000x700x8", 640, 480, 8, 1000, 700);
    Mode(p + "virtual 1100x500x16", 640, 480, 16, 1100, 500);
  }
  GameFrames(last);
  RawXms(last);
}

const char* const ReferencePath = RV_SOURCE_DIR "/tests/golden/reference.txt";

std::vector<std::string> ReadLines(const char* path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The run's lines must be `expected`; a mismatch names the first phase
// that differs.
void ExpectLines(const std::vector<std::string>& expected, const std::string& source, const char* hint) {
  const size_t common = std::min(expected.size(), run.Lines.size());
  const auto differ = std::mismatch(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(common),
                                    run.Lines.begin());
  const size_t at = static_cast<size_t>(differ.first - expected.begin());
  if (at < common)
    FAIL() << "phase \"" << run.Phases[at] << "\" differs first, line " << at + 1 << " of " << source
           << "\n  reference: " << expected[at] << "\n  now:       " << run.Lines[at] << hint;
  if (run.Lines.size() > common)
    FAIL() << "the run goes on past the reference's end, in phase \"" << run.Phases[common]
           << "\":\n  now: " << run.Lines[common] << hint;
  if (expected.size() > common)
    FAIL() << "the run ends at line " << common << "; the reference goes on:\n  reference: " << expected[common]
           << hint;
}

TEST(Golden, DrawingMatchesReference) {
  Generate({Card("default"), Card("gran4k")}, Card("default"));
  if (const char* out = std::getenv("RV_GOLDEN_WRITE")) {
    std::ofstream file(out);
    for (const auto& line : run.Lines) file << line << '\n';
    ASSERT_TRUE(file.good()) << "cannot write " << out;
    return;
  }
  const auto expected = ReadLines(ReferencePath);
  ASSERT_FALSE(expected.empty()) << "no reference at " << ReferencePath;
  ExpectLines(expected, ReferencePath, "\n(scripts/golden-update rewrites the reference when the change is meant)");
}

// Split windows change where a lone window's reads and writes go, never what
// the library draws: the default card's lines, under the card's own name.
TEST(Golden, SplitWindowsDrawAsTheDefaultCard) {
  Generate({Card("split"), Card("gran4k")}, Card("split"));
  auto expected = ReadLines(ReferencePath);
  ASSERT_FALSE(expected.empty()) << "no reference at " << ReferencePath;
  for (auto& line : expected)
    if (line.starts_with("default ")) line.replace(0, 7, "split");
  ExpectLines(expected, ReferencePath, "\n(the reference's default lines, renamed to split)");
}

// The 2 MB card's own modes: 848 pixels a line put bank boundaries inside
// lines at every depth; 640x480x32 and 1152x864x16 have one page.
void CardModes(const machine::Profile& card) {
  engine.seed(1234);
  run = {};
  Boot(card);
  const std::string p = card.Name + " ";
  Mode(p + "320x200x8", 320, 200, 8);
  Mode(p + "848x480x8", 848, 480, 8);
  Mode(p + "848x480x15", 848, 480, 15);
  Mode(p + "848x480x16", 848, 480, 16);
  Mode(p + "848x480x32", 848, 480, 32);
  Mode(p + "640x480x32", 640, 480, 32);
  Mode(p + "1152x864x16", 1152, 864, 16);
}

// Without window B the library's moves of it fail, which nothing depends on:
// the card draws as a twin of it that has the window.
TEST(Golden, ACardWithoutWindowBDrawsAsOneWithIt) {
  const machine::Profile card = Card("card2mb");
  ASSERT_EQ(card.Windows, machine::WindowLayout::Single);
  machine::Profile twin = card;
  twin.Windows = machine::WindowLayout::Both;
  CardModes(twin);
  const std::vector<std::string> withWindowB = run.Lines;
  CardModes(card);
  ExpectLines(withWindowB, "the same run with window B", "");
}

}  // namespace
