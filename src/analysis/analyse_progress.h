// The progress of an analysis run as text: a bar for a terminal, a line per game for
// anything else.
#pragma once

#include <cstdint>
#include <string>

struct analyse_progress {
  int games_done = 0;
  int games_total = 0;
  int64_t positions_done = 0;
  int64_t positions_total = 0;
  double seconds = 0.0;  // since the run began
};

// "1:05" for 65 seconds, "1:02:03" from an hour on; "?" for a negative time.
std::string progress_time_text(double seconds);
// The time left, from the pace so far; negative while nothing is done.
double progress_seconds_left(const analyse_progress& progress);
// A bar of `width` cells filled by the share of positions done, then the games and
// positions done of their totals, the positions a second and the time left:
// "[########------------] games 1/5, positions 40/120, 2.0/s, 1:20 left".
std::string progress_bar_text(const analyse_progress& progress, int width);
