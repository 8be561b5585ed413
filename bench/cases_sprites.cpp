// Sprites: the game's board of tiles, 64x64 sprites with and without a
// colour key, and the rotated, scaled sprite.
#include <cstring>
#include <memory>

#include "bench/cases.h"
#include "bench/peer_sdl.h"
#include "bench/pictures.h"
#include "gfx/rotated_sprites.h"
#include "retrovga/prepared_sprite.h"
#include "video/sprites.h"

namespace bench {

namespace {

using Buffer = std::shared_ptr<const std::vector<uint8_t>>;

// The buffer is built once, before timing, and shared, so copying a closure that holds it doesn't
// copy the pixels.
Buffer ProjectSprite(const Picture& picture) {
  return std::make_shared<const std::vector<uint8_t>>(SpriteBufferOf(picture));
}

// The game's board: ten by ten 13x13 tiles at a 13-pixel pitch from (13, 13).
constexpr int TileSize = 13;
// Calls put with the top left corner of each tile, column by column, from (13, 13) to (130, 130).
// The last tile ends at pixel 142, inside the 320x200 screen. Every side of the board case goes
// through here, so all draw the same tiles in the same order.
template <typename Put>
void ForEachTile(Put put) {
  for (int column = 1; column <= 10; ++column) {
    for (int row = 1; row <= 10; ++row) put(TileSize * column, TileSize * row);
  }
}

// Copies the tiles row by row with no clipping or colour key, as a measure of what moving the
// bytes alone costs. It relies on ForEachTile keeping every tile inside the target.
Side MemcpyBoardSide(const Target& target, const Picture& tile) {
  auto memory = std::make_shared<MemoryTarget>(target.Width, target.Height, target.BytesPerPixel);
  auto pixels = std::make_shared<Picture>(tile);
  Side side;
  side.Name = "memcpy";
  side.Reset = [memory, target] { memory->Fill(target.Background()); };
  side.Run = [memory, pixels] {
    const size_t rowBytes = size_t{pixels->Width} * pixels->BytesPerPixel;
    ForEachTile([&](int x, int y) {
      for (uint32_t row = 0; row < pixels->Height; ++row) {
        // The tile's rows are packed, while the target's are found through Row(). For the tile at
        // (13, 26), row 2 is read from byte 26 of the tile and written to screen row 28 from byte
        // 13.
        std::memcpy(memory->Row(static_cast<uint32_t>(y) + row) + static_cast<size_t>(x) * pixels->BytesPerPixel,
                    pixels->Pixels.data() + row * rowBytes, rowBytes);
      }
    });
    KeepStores();
  };
  // The view is asked for at each check through a closure that also keeps the memory alive after
  // this function returns.
  side.Changed = ChangedPixels([memory] { return memory->View(); }, target.Background());
  return side;
}

Case BoardCase() {
  const Target target = Screen320x200x8;
  return {"PutSprite/board100x13x13/320x200x8", [target] {
            const Picture tile = PatternPicture(TileSize, TileSize, 1);
            CaseSetup setup;
            setup.Project = BootedProjectSide(target, [sprite = ProjectSprite(tile)] {
              ForEachTile([&](int x, int y) {
                PutSprite(static_cast<int16_t>(x), static_cast<int16_t>(y), *sprite);
              });
            });
            // The peer's bitmap is converted in the capture, during setup, so the timed run holds
            // just the blits.
            setup.Peers.push_back(AllegroDrawing(target, [bitmap = allegro::FromPicture(tile)](allegro::Bitmap& b) {
              ForEachTile([&](int x, int y) { allegro::Blit(*bitmap, b, x, y); });
            }));
            auto surface = sdl::Create(target.Width, target.Height, 1);
            setup.Peers.push_back(sdl::SdlSide("sdl", surface, [surface, source = sdl::FromPicture(tile)] {
              ForEachTile([&](int x, int y) { sdl::Blit(*source, *surface, x, y); });
            }, target.Background()));
            setup.Peers.push_back(MemcpyBoardSide(target, tile));
            // 100 * 13 * 13 = 16900. The tiles touch but don't overlap, so no pixel is counted
            // twice or lost under a neighbour.
            setup.MinChanged = setup.MaxChanged = 100 * TileSize * TileSize;
            return setup;
          }};
}

// At (288, 180): in 8 bits the sprite crosses the bank boundary after row 204.
constexpr int SpriteX = 288;
// The sprite covers rows 180 to 243 and columns 288 to 351. With 640 bytes a row, two 64 KB banks
// end 512 bytes into row 204, to the right of the sprite, so the bank changes between two sprite
// rows and not within one.
constexpr int SpriteY = 180;
constexpr uint32_t SpriteSize = 64;

// Gives the keyed cases their expected count from the picture itself, so it stays right if the
// disc's size or the key changes.
uint64_t CountNotKey(const Picture& picture, uint32_t key) {
  return CountDiffering(picture.View(), key);
}

Case OpaqueSpriteCase(const Target& target) {
  return {target.Label("PutSprite/64x64"), [target] {
            const Picture picture = PatternPicture(SpriteSize, SpriteSize, target.BytesPerPixel);
            CaseSetup setup;
            setup.Project = BootedProjectSide(target, [sprite = ProjectSprite(picture)] {
              PutSprite(SpriteX, SpriteY, *sprite);
            });
            setup.Peers.push_back(AllegroDrawing(target, [bitmap = allegro::FromPicture(picture)](allegro::Bitmap& b) {
              allegro::Blit(*bitmap, b, SpriteX, SpriteY);
            }));
            // The same surface goes to SdlSide and into the closure that draws, so the side's own
            // surface is the one blitted to.
            auto surface = sdl::Create(target.Width, target.Height, target.BytesPerPixel);
            setup.Peers.push_back(sdl::SdlSide("sdl", surface, [surface, source = sdl::FromPicture(picture)] {
              sdl::Blit(*source, *surface, SpriteX, SpriteY);
            }, target.Background()));
            // 64 * 64 = 4096: with no key in play every sprite pixel must reach the screen.
            setup.MinChanged = setup.MaxChanged = SpriteSize * SpriteSize;
            return setup;
          }};
}

// A disc on the key colour; the key is Allegro's mask colour, so all sides
// skip the same pixels.
Case KeyedSpriteCase(const Target& target) {
  return {target.Label("PutSprite/64x64keyed"), [target] {
            // The mask colour depends on the pixel size, so it is asked for per target and then
            // used for the picture, the project and each peer.
            const uint32_t key = allegro::MaskColour(target.BytesPerPixel);
            const Picture picture = DiscPicture(SpriteSize, SpriteSize, target.BytesPerPixel, key);
            CaseSetup setup;
            setup.Project = BootedProjectSide(target, [sprite = ProjectSprite(picture)] {
              PutSprite(SpriteX, SpriteY, *sprite);
            });
            // PutSprite takes no key argument, so the key is set as state of the project. It comes
            // after BootedProjectSide, which boots the machine and sets the mode.
            SetTransparentColor(static_cast<int32_t>(key));
            setup.Peers.push_back(
                AllegroDrawing(target, [bitmap = allegro::FromPicture(picture)](allegro::Bitmap& b) {
                  allegro::DrawSprite(*bitmap, b, SpriteX, SpriteY);
                }));
            // Two SDL peers, without and with RLE. Each pass makes its own source, because the RLE
            // setting belongs to the source surface and would otherwise change the plain peer too.
            for (const bool rle : {false, true}) {
              auto source = sdl::FromPicture(picture);
              sdl::SetColourKey(*source, key);
              if (rle) sdl::EnableRle(*source);
              auto surface = sdl::Create(target.Width, target.Height, target.BytesPerPixel);
              setup.Peers.push_back(sdl::SdlSide(rle ? "sdl-rle" : "sdl", surface, [surface, source] {
                sdl::Blit(*source, *surface, SpriteX, SpriteY);
              }, target.Background()));
            }
            // Skipped pixels keep the background, so the number changed is the number of picture
            // pixels that aren't the key.
            setup.MinChanged = setup.MaxChanged = CountNotKey(picture, key);
            return setup;
          }};
}

// The keyed disc prepared once, against SDL's RLE blit, which prepares its
// surface the same way.
Case PreparedSpriteCase(const Target& target) {
  return {target.Label("PutPreparedSprite/64x64keyed"), [target] {
            const uint32_t key = allegro::MaskColour(target.BytesPerPixel);
            const Picture picture = DiscPicture(SpriteSize, SpriteSize, target.BytesPerPixel, key);
            CaseSetup setup;
            // Empty at first, and shared so that the closure below sees the sprite filled in after
            // the boot. A copy captured by value would stay empty.
            auto prepared = std::make_shared<rv::PreparedSprite>();
            setup.Project = BootedProjectSide(target, [prepared] { rv::PutPreparedSprite(*prepared, SpriteX, SpriteY); });
            // In the pixel format of the mode the side has just set.
            *prepared = rv::PrepareSprite(*ProjectSprite(picture), static_cast<int32_t>(key));
            // Given its key and RLE during setup, as the project's sprite is prepared there, so
            // both sides start the timed run from a ready source.
            auto source = sdl::FromPicture(picture);
            sdl::SetColourKey(*source, key);
            sdl::EnableRle(*source);
            auto surface = sdl::Create(target.Width, target.Height, target.BytesPerPixel);
            setup.Peers.push_back(sdl::SdlSide("sdl-rle", surface, [surface, source] {
              sdl::Blit(*source, *surface, SpriteX, SpriteY);
            }, target.Background()));
            setup.MinChanged = setup.MaxChanged = CountNotKey(picture, key);
            return setup;
          }};
}

// At 30 degrees the sprite's rows and columns both run aslant to the screen's, so a side can't get
// by with copying whole rows.
constexpr int16_t TurnDegrees = 30;
constexpr float TurnScale = 1.5f;

Case RotatedSpriteCase(const Target& target) {
  return {target.Label("PutRotatedSprite/64x64"), [target] {
            const Picture picture = PatternPicture(SpriteSize, SpriteSize, target.BytesPerPixel);
            CaseSetup setup;
            setup.Project = BootedProjectSide(target, [sprite = ProjectSprite(picture)] {
              PutRotatedSprite(320, 240, TurnDegrees, TurnScale, *sprite);
            });
            setup.Peers.push_back(AllegroDrawing(target, [bitmap = allegro::FromPicture(picture)](allegro::Bitmap& b) {
              allegro::RotateScaledSprite(*bitmap, b, 320, 240, TurnDegrees, TurnScale);
            }));
            auto surface = sdl::Create(target.Width, target.Height, target.BytesPerPixel);
            setup.Peers.push_back(sdl::SdlSide("sdl-gfx", surface, [surface, source = sdl::FromPicture(picture)] {
              sdl::RotoZoomBlit(*source, *surface, 320, 240, TurnDegrees, TurnScale);
            }, target.Background()));
            // 96 x 96 turned: the edges round differently on each side.
            setup.MinChanged = 8800;
            // Turning keeps the area, so about 96 * 96 = 9216 pixels change. The bounds leave 416
            // below that and 484 above for the edges.
            setup.MaxChanged = 9700;
            return setup;
          }};
}

}  // namespace

void AddSpriteCases(std::vector<Case>& cases) {
  cases.push_back(BoardCase());
  // Each case copies its target into its closure, which matters because this list is gone when the
  // setups run later.
  for (const Target& target : {Screen640x480x8, Screen640x480x32}) {
    cases.push_back(OpaqueSpriteCase(target));
    cases.push_back(KeyedSpriteCase(target));
    cases.push_back(PreparedSpriteCase(target));
  }
  // A loop of its own puts the rotated cases after all the unrotated ones of both depths.
  for (const Target& target : {Screen640x480x8, Screen640x480x32}) cases.push_back(RotatedSpriteCase(target));
}

}  // namespace bench
