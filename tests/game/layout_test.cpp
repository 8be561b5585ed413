// Prints the field for a start time, to aim a script:
//   RV_TIME_OF_DAY=43200 retrovga_tests --gtest_also_run_disabled_tests
//       --gtest_filter='GameLayout.DISABLED_Print'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/game/layout.h"

TEST(GameLayout, DISABLED_Print) {
  const char* start = std::getenv("RV_TIME_OF_DAY");
  const double timeOfDay = start ? std::atof(start) : 43200.0;
  rvtest::SetUpGameAt(timeOfDay);
  std::printf("time of day %.3f: %d mines; square (c, r) is at x = 13c + 5, y = 13r + 5\n%s", timeOfDay,
              Game.MineCount, rvtest::MinesPicture().c_str());
}
