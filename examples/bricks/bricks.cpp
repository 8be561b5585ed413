// bricks: a wall of bricks, a paddle and a ball, on the rv:: layer. One
// picture holds every sprite (bricks.bmp, read into memory once and drawn
// in parts); the paddle follows the arrow keys as they are held; every
// frame moves the ball by a fixed step and is shown at the retrace, so the
// game runs at the display's 70 frames a second. Esc or closing the
// window ends it.
//
//   bricks --headless --script bricks.script --shots out   # writes out/play.png
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "host/run.h"
#include "retrovga/retrovga.h"

namespace {

constexpr int Width = 640, Height = 480;
constexpr int Columns = 16, Rows = 6;
constexpr int BrickWidth = 32, BrickHeight = 16, WallTop = 48, WallLeft = (Width - Columns * BrickWidth) / 2;
constexpr int PaddleWidth = 64, PaddleHeight = 8, PaddleY = 440, PaddleStep = 6;
constexpr int BallSize = 7, BallStep = 3;

// The parts of bricks.bmp: four bricks side by side, the paddle and the
// ball below them; magenta around the ball is the key.
constexpr std::array<rv::Rect, 4> BrickParts = {{{0, 0, 32, 16}, {32, 0, 32, 16}, {64, 0, 32, 16}, {96, 0, 32, 16}}};
constexpr rv::Rect PaddlePart{0, 16, PaddleWidth, PaddleHeight};
constexpr rv::Rect BallPart{64, 16, BallSize, BallSize};

struct Game {
  std::array<std::array<bool, Columns>, Rows> Standing{};
  int PaddleX = (Width - PaddleWidth) / 2;
  int BallX = 400, BallY = PaddleY - 40;
  int StepX = -BallStep, StepY = -BallStep;
  int Score = 0;
};

void NewWall(Game& game) {
  for (auto& row : game.Standing) row.fill(true);
}

void MovePaddle(Game& game) {
  if (rv::KeyDown(rv::Key::Left)) game.PaddleX -= PaddleStep;
  if (rv::KeyDown(rv::Key::Right)) game.PaddleX += PaddleStep;
  game.PaddleX = std::clamp(game.PaddleX, 0, Width - PaddleWidth);
}

// The brick under the ball's centre, if one stands there: knocked out, and
// the ball turns back.
void HitBricks(Game& game) {
  const int x = game.BallX + BallSize / 2 - WallLeft, y = game.BallY + BallSize / 2 - WallTop;
  if (x < 0 || y < 0 || x >= Columns * BrickWidth || y >= Rows * BrickHeight) return;
  bool& brick = game.Standing[size_t(y / BrickHeight)][size_t(x / BrickWidth)];
  if (!brick) return;
  brick = false;
  game.StepY = -game.StepY;
  game.Score += 10;
}

void MoveBall(Game& game) {
  game.BallX += game.StepX;
  game.BallY += game.StepY;
  if (game.BallX <= 0 || game.BallX >= Width - BallSize) game.StepX = -game.StepX;
  if (game.BallY <= 0) game.StepY = BallStep;
  const bool overPaddle = game.BallX + BallSize > game.PaddleX && game.BallX < game.PaddleX + PaddleWidth;
  if (game.StepY > 0 && overPaddle && game.BallY + BallSize >= PaddleY && game.BallY < PaddleY)
    game.StepY = -BallStep;
  if (game.BallY >= Height) {  // missed: a new ball above the paddle
    game.BallX = game.PaddleX + PaddleWidth / 2, game.BallY = PaddleY - 40, game.StepY = -BallStep;
  }
  HitBricks(game);
}

void DrawFrame(const Game& game, const rv::Picture& sheet, int32_t key, int32_t sky, int32_t text) {
  ClearScreen(sky);
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Columns; ++c)
      if (game.Standing[size_t(r)][size_t(c)])
        rv::DrawPicturePart(sheet, WallLeft + c * BrickWidth, WallTop + r * BrickHeight, BrickParts[size_t(r) % 4]);
  rv::DrawPicturePart(sheet, game.PaddleX, PaddleY, PaddlePart, key);
  rv::DrawPicturePart(sheet, game.BallX, game.BallY, BallPart, key);
  PrintText(8, 8, "score " + std::to_string(game.Score), text, -1);
}

void Bricks() {
  rv::SetMode640x480(32);
  const rv::Picture sheet = rv::LoadPicture("bricks.bmp");
  if (!sheet) {
    RestoreTextMode();
    platform::PrintLine(sheet.Error);
    return;
  }
  // A 24-bit BMP on a 32-bit screen keeps 20h in its fourth byte: the key
  // is taken from the picture's own magenta.
  const int32_t key = rv::KeyOf(sheet, sheet.Width - 1, sheet.Height - 1);
  const int32_t sky = rv::Rgb(16, 24, 64), text = rv::Rgb(255, 255, 160);
  Game game;
  NewWall(game);
  for (int16_t page = 1; !rv::CloseRequested() && !rv::KeyDown(rv::Key::Esc); page = static_cast<int16_t>(page ^ 1)) {
    SetDrawPage(page);
    DrawFrame(game, sheet, key, sky, text);
    rv::ShowPage(page);
    MovePaddle(game);
    MoveBall(game);
  }
  RestoreTextMode();
}

const host::AppHelp Help{
    .Name = "bricks",
    .Summary = "A wall of bricks, a paddle on the arrow keys and a ball; Esc ends it.",
    .Examples = {"bricks", "bricks --headless --script bricks.script --shots out"},
};

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Help, Bricks); }
