// Playing levels: the node budget, the chosen move and its errors.
#include "search/level.h"

#include <cmath>
#include <cstdint>

#include "board/values.h"
#include "ground/options.h"
#include "ground/output.h"
#include "ground/platform.h"
#include "search/records.h"
#include "search/root_tables.h"

level_plan level = {false, LEVEL_ELO_MAX, 0, 1, 0};

namespace {

// The levers at points of the scale; between two points the node budget is
// interpolated on a logarithmic scale and the error scale linearly. Each point is a
// setting of the levers at the rating it measured (40 games a setting against the
// referee's levels: at 20 s + 0.2 s, the highest setting at the referee's own 60 s +
// 0.6 s); the two lowest stand below the referee's range and were placed by self-play
// steps up to the lowest measured setting. The top point is the engine at full
// strength, which measured about 2290 at 60 s + 0.6 s and is named by the maximum.
struct level_point {
  int elo;
  double nodes;
  int temperature;
};
const level_point LEVEL_POINTS[] = {
    {938, 500, 86},      {1153, 905, 70},    {1261, 1641, 54},     {1691, 6174, 22},
    {1817, 16913, 7},    {1985, 129266, 0},  {LEVEL_ELO_MAX, 0, 0},
};
constexpr int LEVEL_POINT_COUNT = sizeof LEVEL_POINTS / sizeof LEVEL_POINTS[0];
// Root moves searched with exact values while errors are made.
constexpr int LEVEL_CANDIDATES = 4;
// A bare king is mated with at least this many nodes a move and without errors.
constexpr int64_t MATING_NODES = 20000;
// Lines losing more than this many temperatures are never drawn.
constexpr double TEMPERATURE_SPAN = 6.0;

uint64_t draw_state = 0x9E3779B97F4A7C15ULL;
// The candidate lines of the last iteration the search completed, best first: a small
// budget often ends the search inside an iteration, where the other lines are not
// scored yet.
best_line noted_lines[LEVEL_CANDIDATES];
int noted_count = 0;
int announced_elo = -1;  // the level last named, -1 for none (full strength)

// The budget of the search under way: whether there is one, the node count that spends
// it (unknown until the first look is done), and the seconds a paced search takes.
constexpr int64_t BUDGET_END_UNKNOWN = INT64_MAX;
bool budget_on = false;
int64_t budget_end = BUDGET_END_UNKNOWN;
double pace_seconds = 0.0;
// The lowest level's share of full strength's time; from PACE_FULL_ELO up a level takes
// the whole of it.
constexpr double PACE_SHARE_MIN = 0.5;
constexpr int PACE_FULL_ELO = 1800;

// One number of a xorshift generator, uniform in [0, 1).
double draw_uniform() {
  draw_state ^= draw_state >> 12;
  draw_state ^= draw_state << 25;
  draw_state ^= draw_state >> 27;
  uint64_t bits = draw_state * 0x2545F4914F6CDD1DULL;
  return static_cast<double>(bits >> 11) / 9007199254740992.0;
}

int clamp_elo(int elo) {
  return elo < LEVEL_ELO_MIN ? LEVEL_ELO_MIN : (elo > LEVEL_ELO_MAX ? LEVEL_ELO_MAX : elo);
}

// The side to move faces a bare king with men to mate it.
bool mating_bare_king(const board& b) {
  const int them = b.side_to_move ^ 1;
  return b.piece_count[them] == 1 && b.pawn_count[them] == 0 &&
         b.piece_count[b.side_to_move] + b.pawn_count[b.side_to_move] > 1;
}

void announce(const level_plan& plan) {
  if (!show_output) return;
  if (plan.nodes > 0) {
    send_line("info string level %d Elo: %lld nodes a move, errors on a scale of %d cp", plan.elo,
              static_cast<long long>(plan.nodes), plan.temperature);
  } else {
    send_line("info string level %d Elo: full strength", plan.elo);
  }
}

}  // namespace

level_plan level_plan_of(int elo) {
  elo = clamp_elo(elo);
  level_plan plan = {false, elo, 0, 1, 0};
  int upper = 1;
  while (upper < LEVEL_POINT_COUNT - 1 && LEVEL_POINTS[upper].elo < elo) upper++;
  const level_point& a = LEVEL_POINTS[upper - 1];
  const level_point& b = LEVEL_POINTS[upper];
  const double t = static_cast<double>(elo - a.elo) / (b.elo - a.elo);
  if (b.nodes > 0) {
    plan.nodes = static_cast<int64_t>(std::exp(std::log(a.nodes) * (1.0 - t) + std::log(b.nodes) * t));
  } else if (t < 1.0) {
    // The last step runs up to full strength: the budget grows tenfold towards it.
    plan.nodes = static_cast<int64_t>(a.nodes * std::pow(10.0, 2.0 * t));
  }
  plan.temperature = static_cast<int>(std::lround(a.temperature * (1.0 - t) + b.temperature * t));
  plan.candidates = plan.temperature > 0 ? LEVEL_CANDIDATES : 1;
  return plan;
}

void level_prepare(const board& b) {
  noted_count = 0;
  budget_on = false;
  budget_end = BUDGET_END_UNKNOWN;
  pace_seconds = 0.0;
  if (!option_is_on("UCI_LimitStrength")) {
    level.active = false;
    if (announced_elo >= 0 && show_output) send_line("info string level off: full strength");
    announced_elo = -1;
    return;
  }
  level = level_plan_of(option_int("UCI_Elo"));
  level.active = true;
  if (level.elo != announced_elo) announce(level);
  announced_elo = level.elo;
  if (mating_bare_king(b)) {
    // Mating is a matter of technique, not of strength: every level does it.
    level.temperature = 0;
    level.candidates = 1;
    if (level.nodes > 0 && level.nodes < MATING_NODES) level.nodes = MATING_NODES;
  }
}

void level_budget_start(double clock_seconds) {
  budget_on = level.active && level.nodes > 0;
  budget_end = BUDGET_END_UNKNOWN;
  pace_seconds = budget_on && clock_seconds > 0.0 ? clock_seconds * level_pace_share(level.elo) : 0.0;
}

void level_first_look_done(int64_t nodes) {
  if (budget_on && budget_end == BUDGET_END_UNKNOWN) budget_end = nodes + level.nodes;
}

bool level_paced() { return pace_seconds > 0.0; }

bool level_budget_spent() { return budget_on && search_total_nodes() >= budget_end; }

double level_pace_due(int64_t nodes) {
  if (pace_seconds <= 0.0) return 0.0;
  // Until the first look is done, it is taken to cost as much as the budget.
  const double expected = budget_end == BUDGET_END_UNKNOWN ? 2.0 * static_cast<double>(level.nodes)
                                                           : static_cast<double>(budget_end);
  const double part = static_cast<double>(nodes) / expected;
  return pace_seconds * (part < 1.0 ? part : 1.0);
}

double level_pace_share(int elo) {
  elo = clamp_elo(elo);
  const double t = static_cast<double>(elo - LEVEL_ELO_MIN) / (PACE_FULL_ELO - LEVEL_ELO_MIN);
  return t >= 1.0 ? 1.0 : PACE_SHARE_MIN + (1.0 - PACE_SHARE_MIN) * t;
}

void level_note_iteration() {
  noted_count = 0;
  if (!level.active || level.temperature <= 0) return;
  for (int i = 0; i < level.candidates && i < BEST_LINE_COUNT; i++) {
    const best_line& line = best_lines[i];
    if (line.move == NO_MOVE || line.bound == 0) break;
    // Kept in falling order of value.
    int at = noted_count++;
    while (at > 0 && noted_lines[at - 1].value < line.value) {
      noted_lines[at] = noted_lines[at - 1];
      at--;
    }
    noted_lines[at] = line;
  }
}

void level_choose() {
  if (!level.active || level.temperature <= 0 || noted_count < 2) return;
  const best_line& best = noted_lines[0];
  // A mate found, for either side, and the tables' verdict are played as they are.
  if (score_is_mate(best_lines[0].value) || score_is_mate(best.value) || root_tables.active) {
    return;
  }
  double weights[LEVEL_CANDIDATES];
  double total = 0.0;
  int count = 0;
  for (int i = 0; i < noted_count; i++) {
    const best_line& line = noted_lines[i];
    if (score_is_mate(line.value)) break;  // noted lines are all scored moves
    const double loss = static_cast<double>(best.value - line.value);
    if (loss > TEMPERATURE_SPAN * level.temperature) break;
    weights[count] = std::exp(-loss / level.temperature);
    total += weights[count];
    count++;
  }
  if (count < 2) return;
  double pick = draw_uniform() * total;
  int chosen = 0;
  while (chosen < count - 1 && pick >= weights[chosen]) {
    pick -= weights[chosen];
    chosen++;
  }
  // The best move stands as the search left it (its last iteration may know more).
  if (chosen == 0 || noted_lines[chosen].move == best_lines[0].move) return;
  best_lines[0] = noted_lines[chosen];
  search_report_played_line();
}

void level_seed(uint64_t seed) { draw_state = seed != 0 ? seed : 0x9E3779B97F4A7C15ULL; }

void level_seed_from_clock() {
  uint64_t seed = static_cast<uint64_t>(clock_wall() * 1e6) ^ (static_cast<uint64_t>(clock_process() * 1e9) << 20);
  static uint64_t games = 0;
  level_seed(seed ^ (++games * 0xD1B54A32D192ED03ULL));
}
