#include "gfx/mode_select.h"

void SetGraphicsMode(int16_t, int16_t, int16_t&) {}
void SetMode320x200(int16_t&) {}
void SetMode320x240(int16_t&) {}
void SetMode320x400(int16_t&) {}
void SetMode512x384(int16_t&) {}
void SetMode640x350(int16_t&) {}
void SetMode640x400(int16_t&) {}
void SetMode640x480(int16_t&) {}
void SetMode800x600(int16_t&) {}
void SetMode1024x768(int16_t&) {}
void SetMode1152x864(int16_t&) {}
void SetMode1280x960(int16_t&) {}
void SetMode1280x1024(int16_t&) {}
void SetMode1400x1050(int16_t&) {}
void SetMode1600x1200(int16_t&) {}
void SelectColourDepth(int16_t) {}
void RestoreTextMode() {}
void RemoveMouseHandler() {}
