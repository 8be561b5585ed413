// The procedures whose own form takes in-out references, with plain
// arguments, so that literals can be passed: a mode set returns the depth
// it set (8 when the depth asked for is not offered), a file name is taken
// as it is (the completed name is not wanted back), and the mouse range
// takes its corners in any order.
#pragma once
#include <cstdint>
#include <string>

namespace rv {

int16_t SetGraphicsMode(int16_t width, int16_t height, int16_t depth);
int16_t SetMode320x200(int16_t depth);
int16_t SetMode320x240(int16_t depth);
int16_t SetMode320x400(int16_t depth);
int16_t SetMode320x480(int16_t depth);
int16_t SetMode400x300(int16_t depth);
int16_t SetMode512x384(int16_t depth);
int16_t SetMode640x350(int16_t depth);
int16_t SetMode640x400(int16_t depth);
int16_t SetMode640x480(int16_t depth);
int16_t SetMode800x600(int16_t depth);
int16_t SetMode1024x768(int16_t depth);
int16_t SetMode1152x864(int16_t depth);
int16_t SetMode1280x1024(int16_t depth);
int16_t SetMode1600x1200(int16_t depth);

void LoadBmp(const std::string& fileName, int16_t x, int16_t y);
void LoadGif(const std::string& fileName, int16_t maxX, int16_t maxY);
void LoadPcx(const std::string& fileName, int16_t x, int16_t y);
void SaveBmp(const std::string& fileName);

void SetMouseRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace rv
