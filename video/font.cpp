#include "video/font.h"

void SelectRomFont(int16_t) {}
void SetUserFont(uint16_t, uint16_t) {}
