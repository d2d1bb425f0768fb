// The progress of a run: times as a clock shows them, the time left from the pace so
// far, and the bar's text.
#include <gtest/gtest.h>

#include "analysis/analyse_progress.h"

namespace {

// Seconds are rounded before they are split into fields, so 59.6 becomes 1:00 and never 0:60.
// Hours appear once they are needed (3723 = 3600 + 2 * 60 + 3), and a negative time, the mark of
// an unknown one, shows as "?".
TEST(analyse_progress_text, TimesAsAClockShowsThem) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{0.0, "0:00"}, {9.4, "0:09"}, {59.6, "1:00"}, {65.0, "1:05"}, {3599.0, "59:59"},
               {3723.0, "1:02:03"}, {-1.0, "?"}};
  for (const auto& c : cases) EXPECT_EQ(progress_time_text(c.seconds), c.text) << c.seconds;
}

TEST(analyse_progress_text, TimeLeftFromThePaceSoFar) {
  analyse_progress progress;
  progress.positions_total = 100;
  EXPECT_LT(progress_seconds_left(progress), 0.0);  // nothing done: unknown
  progress.positions_done = 25;
  progress.seconds = 10.0;
  // 25 positions in 10 s make 2.5 a second, so the other 75 need 30 s.
  EXPECT_DOUBLE_EQ(progress_seconds_left(progress), 30.0);
  progress.positions_done = 100;
  EXPECT_DOUBLE_EQ(progress_seconds_left(progress), 0.0);
}

TEST(analyse_progress_text, BarShowsGamesPositionsAndTimeLeft) {
  analyse_progress progress;
  progress.games_done = 1;
  progress.games_total = 5;
  progress.positions_done = 40;
  progress.positions_total = 160;
  progress.seconds = 20.0;
  // The bar follows positions, not games: 40 of 160 fills 5 of 20 cells, where 1 game of 5 would
  // fill 4. The 120 positions left at 2 a second take 1:00.
  EXPECT_EQ(progress_bar_text(progress, 20), "[#####---------------] games 1/5, positions 40/160, 2.0/s, 1:00 left");
  progress.games_done = 5;
  progress.positions_done = 160;
  progress.seconds = 80.0;
  EXPECT_EQ(progress_bar_text(progress, 10), "[##########] games 5/5, positions 160/160, 2.0/s, 0:00 left");
  analyse_progress start;
  start.games_total = 2;
  start.positions_total = 10;
  EXPECT_EQ(progress_bar_text(start, 4), "[----] games 0/2, positions 0/10, ?/s, ? left");
}

}  // namespace
