// Off-screen images: a 320x200 screen into expanded or extended memory and
// back, against two memcpys of the same bytes.
#include <cstring>
#include <memory>

#include "bench/cases.h"
#include "bench/pictures.h"
#include "offscreen/ems.h"
#include "offscreen/images.h"
#include "offscreen/xms.h"
#include "video/shapes.h"
#include "video/sprites.h"

namespace bench {

namespace {

constexpr int16_t Right = 319;
constexpr int16_t Bottom = 199;
constexpr int32_t ScreenBytes = 320 * 200;

struct ImagePair {
  void (*Capture)(int16_t, int16_t, int16_t, int16_t, uint16_t);
  void (*Put)(int16_t, int16_t, uint16_t);
};

// Puts the pattern on the screen before a round trip; the check clears the
// screen and puts the image back, which shows whether both halves worked.
Side RoundTripSide(uint16_t handle, ImagePair pair, uint32_t background) {
  const Picture pattern = PatternPicture(320, 200, 1);
  auto sprite = std::make_shared<const std::vector<uint8_t>>(SpriteBufferOf(pattern));
  Side side;
  side.Name = "project";
  side.Reset = [sprite] { PutSprite(0, 0, *sprite); };
  side.Run = [handle, pair] {
    pair.Capture(0, 0, Right, Bottom, handle);
    pair.Put(0, 0, handle);
  };
  side.Changed = [handle, pair, background] {
    ClearScreen(static_cast<int32_t>(background));
    pair.Put(0, 0, handle);
    return CountDiffering(ProjectView(), background);
  };
  return side;
}

Side MemcpyRoundTripSide(uint32_t background) {
  auto screen = std::make_shared<MemoryTarget>(320, 200, 1);
  auto image = std::make_shared<machine::PageAlignedBytes>(ScreenBytes);
  const Picture pattern = PatternPicture(320, 200, 1);
  Side side;
  side.Name = "memcpy";
  side.Reset = [screen, pattern] { screen->Bytes = pattern.Pixels; };
  side.Run = [screen, image] {
    std::memcpy(image->data(), screen->Bytes.data(), ScreenBytes);
    std::memcpy(screen->Bytes.data(), image->data(), ScreenBytes);
    KeepStores();
  };
  side.Changed = [screen, image, background] {
    screen->Fill(background);
    std::memcpy(screen->Bytes.data(), image->data(), ScreenBytes);
    return CountDiffering(screen->View(), background);
  };
  return side;
}

Case RoundTripCase(const char* name, uint16_t (*allocate)(int32_t), ImagePair pair) {
  const Target target = Screen320x200x8;
  return {target.Label(name), [target, allocate, pair] {
            BootProject(target.Width, target.Height, target.Depth());
            // Freed with the machine at the next boot.
            const uint16_t handle = allocate(ScreenBytes);
            CaseSetup setup;
            setup.Project = RoundTripSide(handle, pair, target.Background());
            setup.Peers.push_back(MemcpyRoundTripSide(target.Background()));
            setup.MinChanged = setup.MaxChanged = ScreenBytes;
            return setup;
          }};
}

}  // namespace

void AddOffscreenCases(std::vector<Case>& cases) {
  cases.push_back(RoundTripCase("CaptureEmsImage+PutEmsImage", EmsAlloc, {CaptureEmsImage, PutEmsImage}));
  cases.push_back(RoundTripCase("CaptureXmsImage+PutXmsImage", XmsAlloc, {CaptureXmsImage, PutXmsImage}));
}

}  // namespace bench
