/*
 * Checks neighbour counts on a fixed picture and random mine placement from chosen seeds. The
 * picture tests compare stored counts with hand-worked ones; the random tests recount the field
 * and predict draws. The random source is shared and sequential, so a draw slipped in between
 * seeding and PlaceMines would shift the layout.
 */
#include <algorithm>
#include <cmath>

#include "tests/game/game_fixture.h"
#include "platform/timer.h"
#include "tests/support/machine_test.h"

namespace {

using machine::Request;
using machine::RequestCount;

class MineFieldTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    ResetGameState();
  }
};

// Mines in a corner, around an inner square, and along the right edge.
constexpr rvtest::FieldPicture Counts{
    ".*........",
    "**........",
    "..........",
    "....***...",
    "....*.*...",
    "....***...",
    "..........",
    ".........*",
    "........*.",
    ".........*",
};

TEST_F(MineFieldTest, CountsOnlyNeighboursInsideTheField) {
  rvtest::LayField(Counts);
  struct Case {
    int16_t C, R, Expected;
    const char* What;
  };
  // For example, (10, 9) touches the mines at (10, 8), (9, 9) and (10, 10), giving 3. If columns
  // wrapped, (1, 10) would wrongly count the mine at (10, 10).
  const Case cases[] = {
      {1, 1, 3, "corner: only (2,1), (1,2), (2,2)"},
      {10, 1, 0, "corner without mines"},
      {10, 9, 3, "right edge"},
      {1, 3, 2, "left edge"},
      {3, 3, 1, "inside, one diagonal"},
      {6, 5, 8, "inside, surrounded"},
      {1, 10, 0, "nothing wraps round from the far column"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountAdjacentMines(c.C, c.R), c.Expected) << c.What;
    EXPECT_EQ(CellAt(c.C, c.R).AdjacentMines, c.Expected) << c.What;
  }
}

TEST_F(MineFieldTest, MineSquareKeepsZeroCount) {
  rvtest::LayField(Counts);
  // Two mines do touch this square, so the stored zero below comes from its being a mine, not from
  // a lack of neighbours.
  ASSERT_EQ(CountAdjacentMines(2, 1), 2);
  EXPECT_EQ(CellAt(2, 1).AdjacentMines, 0);
}

int16_t MinesOnField() {
  int16_t mines = 0;
  ForEachSquare([&mines](int16_t c, int16_t r) { mines = static_cast<int16_t>(mines + CellAt(c, r).HasMine); });
  return mines;
}

TEST_F(MineFieldTest, PlacementDrawsOncePerSquareAndCountsEveryMine) {
  for (int seed = 0; seed < 40; ++seed) {
    ResetGameState();
    platform::SeedRandom(seed * 1234.5);
    // The request counter is a running total, so only the difference belongs to this placement.
    const uint64_t drawsBefore = RequestCount(Request::RandomFraction);
    PlaceMines();
    const uint64_t draws = RequestCount(Request::RandomFraction) - drawsBefore;
    EXPECT_GE(Game.MineCount, 1) << "seed " << seed;
    EXPECT_EQ(Game.MineCount, MinesOnField()) << "seed " << seed;
    // A multiple of 100, not exactly 100: a pass over the squares that places no mine is repeated,
    // so 200 draws are valid too.
    EXPECT_EQ(draws % 100, 0u) << "seed " << seed;
    ForEachSquare([](int16_t c, int16_t r) {
      const Cell& cell = CellAt(c, r);
      EXPECT_EQ(cell.AdjacentMines, cell.HasMine ? 0 : CountAdjacentMines(c, r));
    });
  }
}

TEST_F(MineFieldTest, SameSeedSameLayout) {
  platform::SeedRandom(40000.25);
  PlaceMines();
  // A copy, because the reset and the second placement overwrite Game.Field.
  const MineField first = Game.Field;
  ResetGameState();
  platform::SeedRandom(40000.25);
  PlaceMines();
  for (int16_t c = 1; c <= FieldSize; ++c) {
    for (int16_t r = 1; r <= FieldSize; ++r) EXPECT_EQ(CellAt(c, r).HasMine, first[c][r].HasMine);
  }
}

// On true the generator stands just after draw 100, and the caller goes on from there. An early
// false leaves it part-way, which is harmless because the next call seeds again.
bool FirstHundredDrawsPlaceNothing(double seed) {
  platform::SeedRandom(seed);
  for (int i = 0; i < 100; ++i) {
    if (platform::RandomFraction() < 0.1f) return false;
  }
  return true;
}

// About one seed in 38000 gives a first pass without a mine.
TEST_F(MineFieldTest, EmptyPassIsRepeatedWithFreshNumbers) {
  double seed = 0;
  while (!FirstHundredDrawsPlaceNothing(seed)) {
    seed += 1;
    ASSERT_LT(seed, 2e6) << "no seed gives an empty first pass";
  }
  // The second hundred draws are where the mines must come from.
  std::array<bool, 100> expected{};
  // No seeding here: these are draws 101 to 200. A draw of 0.07 scales to 0.7 and floors to 0, a
  // mine; 0.25 floors to 2, a safe square.
  for (bool& mine : expected) mine = std::floor(platform::RandomFraction() * 10.0f) == 0.0f;

  // Rewinds to the first draw, so PlaceMines meets the empty pass itself before reaching the
  // predicted numbers.
  platform::SeedRandom(seed);
  PlaceMines();
  ASSERT_GE(Game.MineCount, 1);
  EXPECT_EQ(Game.MineCount, MinesOnField());
  if (std::count(expected.begin(), expected.end(), true) == 0) return;  // a third pass ran
  // Draws are matched to squares by position, so PlaceMines must draw in the order ForEachSquare
  // visits them; changing either order alone breaks this check.
  int square = 0;
  ForEachSquare([&](int16_t c, int16_t r) {
    EXPECT_EQ(CellAt(c, r).HasMine == 1, expected[static_cast<size_t>(square++)]) << c << "," << r;
  });
}

}  // namespace
