#include "video/screen_state.h"

ScreenState Screen;

void ResetScreenState() { Screen = ScreenState{}; }

int16_t VesaPresent() { return 0; }
int32_t VideoMemoryBytes() { return 0; }
int16_t GetDrawPage() { return 0; }
int16_t GetMaxPage() { return 0; }
int16_t GetBytesPerLine() { return 0; }
int16_t GetScreenHeight() { return 0; }
void SetPixelFormat(int16_t) {}
void SetVideoMode(int16_t) {}
void SetDrawPage(int16_t) {}
void SetViewPage(int16_t) {}
void SetScrollOffset(int16_t, int16_t) {}
void ScrollX(int16_t) {}
void ScrollY(int16_t) {}
void LockPageScroll(int16_t) {}
void UnlockPageScroll(int16_t) {}
void SetVirtualScreen(int16_t, int16_t) {}
