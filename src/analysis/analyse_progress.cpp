// The progress of an analysis run: the bar on a terminal, a line per game elsewhere.
#include "analysis/analyse_progress.h"

#include <cmath>
#include <cstdio>

// Formats the counters of a run as text, keeping no state of its own. progress_bar_text works out
// the share and the pace, then passes the estimate of progress_seconds_left through
// progress_time_text; a negative estimate, meaning no pace is known yet, comes out as "?".
std::string progress_time_text(double seconds) {
  if (seconds < 0.0) return "?";
  // Rounds before splitting, so 59.6 seconds give "1:00" and not "0:60".
  const long total = std::lround(seconds);
  char text[32];
  if (total >= 3600) {
    snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

double progress_seconds_left(const analyse_progress& progress) {
  if (progress.positions_done <= 0) return -1.0;
  const int64_t left = progress.positions_total - progress.positions_done;
  if (left <= 0) return 0.0;
  // Seconds per finished position times those left: 30 of 90 done in 15 s gives 0.5 * 60 = 30 s.
  return progress.seconds / static_cast<double>(progress.positions_done) * static_cast<double>(left);
}

std::string progress_bar_text(const analyse_progress& progress, int width) {
  const double share = progress.positions_total > 0
                           ? static_cast<double>(progress.positions_done) / static_cast<double>(progress.positions_total)
                           : 0.0;
  // Rounds down, so 119 of 120 at width 30 fills 29 cells. The clamps keep both string lengths
  // from going negative, which as size_t would be enormous.
  int filled = static_cast<int>(share * width);
  if (filled > width) filled = width;
  if (filled < 0) filled = 0;
  std::string bar = std::string("[") + std::string(static_cast<size_t>(filled), '#') +
                    std::string(static_cast<size_t>(width - filled), '-') + "]";
  char rate[32] = "?";
  if (progress.seconds > 0.0) {
    snprintf(rate, sizeof rate, "%.1f", static_cast<double>(progress.positions_done) / progress.seconds);
  }
  return bar + " games " + std::to_string(progress.games_done) + "/" + std::to_string(progress.games_total) +
         ", positions " + std::to_string(progress.positions_done) + "/" + std::to_string(progress.positions_total) +
         ", " + rate + "/s, " + progress_time_text(progress_seconds_left(progress)) + " left";
}
