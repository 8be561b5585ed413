// The real-mode address map (stub).
#include "platform/realmode.h"
#include "machine/devices.h"
namespace machine {
void ResetMemoryMap(const Profile&) {}
}  // namespace machine
namespace platform {
std::span<uint8_t> RealView(FarAddress, uint32_t) { return {}; }
void ReadReal(FarAddress, std::span<uint8_t> into) { for (auto& b : into) b = 0xFF; }
void WriteReal(FarAddress, std::span<const uint8_t>) {}
FarAddress DosGetInterruptVector(uint8_t) { return {}; }
ConventionalBuffer::ConventionalBuffer(uint32_t) {}
ConventionalBuffer::~ConventionalBuffer() = default;
std::span<uint8_t> ConventionalBuffer::Bytes() const { return {}; }
}  // namespace platform
