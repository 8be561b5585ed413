#include "video/framebuffer.h"

PixelAddress AddressOf(int16_t, int16_t) { return {}; }
void SelectBank(uint16_t) {}
void SetVesaBank(uint16_t) {}
void MapEmsBank(uint16_t) {}
uint8_t* TargetBytes(uint16_t, uint32_t) { return nullptr; }
uint32_t PackColour(int32_t) { return 0; }
int32_t UnpackPixel(uint32_t) { return 0; }
uint32_t FillValue(int32_t) { return 0; }
void StorePixel(uint8_t*, uint32_t) {}
uint32_t LoadPixel(const uint8_t*) { return 0; }
void FillRun(PixelAddress&, uint32_t, uint32_t) {}
void WriteRun(PixelAddress&, const uint8_t*, uint32_t, int32_t) {}
void ReadRun(PixelAddress&, uint8_t*, uint32_t) {}
void AdvanceAddress(PixelAddress&, uint32_t) {}
void PutPixel(int16_t, int16_t, int32_t) {}
int32_t GetPixel(int16_t, int16_t) { return -1; }
void SetEmsTarget(int16_t, int16_t, int16_t) {}
