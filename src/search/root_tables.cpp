#include "search/root_tables.h"

#include "board/values.h"
#include "ground/output.h"
#include "knowledge/bitbase.h"

root_tables_record root_tables;

namespace {

// Kept moves keep their list order, except that with distances the one to play by
// the tables alone comes first (nearest zeroing in a won root, farthest in a lost one).
void order_by_distance(move_list& list, int result) {
  for (int i = 1; i < list.count; i++) {
    int move = list.moves[i];
    int distance = root_tables.distances_to_zero[i];
    int j = i;
    while (j > 0 && (result > 0 ? distance < root_tables.distances_to_zero[j - 1]
                                : distance > root_tables.distances_to_zero[j - 1])) {
      list.moves[j] = list.moves[j - 1];
      root_tables.distances_to_zero[j] = root_tables.distances_to_zero[j - 1];
      j--;
    }
    list.moves[j] = static_cast<uint16_t>(move);
    root_tables.distances_to_zero[j] = distance;
  }
}

int table_value(int distance, int result) {
  return result > 0 ? ROOT_TABLE_WIN - distance : distance - ROOT_TABLE_WIN;
}

}  // namespace

void root_tables_clear() {
  root_tables.active = false;
  root_tables.kept = 0;
}

void root_tables_filter(move_list& list, const board& b) {
  root_tables_clear();
  if (list.count == 0 || !egbb_enabled()) return;
  static egbb_root_answer answer;
  if (!egbb_probe_root(b, list, answer)) return;

  const int probed = list.count;
  int kept = 0;
  for (int i = 0; i < probed; i++) {
    if (answer.results[i] != answer.result) continue;
    list.moves[kept] = list.moves[i];
    list.scores[kept] = list.scores[i];
    root_tables.distances_to_zero[kept] = answer.distances_to_zero[i];
    kept++;
  }
  list.count = kept;
  root_tables.active = true;
  root_tables.result = answer.result;
  root_tables.distances = answer.distances;
  root_tables.probed = probed;
  root_tables.kept = kept;
  if (answer.distances && answer.result != 0) order_by_distance(list, answer.result);
  for (int i = 0; i < kept; i++) root_tables.moves[i] = list.moves[i];

  static const char* const RESULT_WORDS[3] = {"loss", "draw", "win"};
  char best[8];
  move_text(list.moves[0], best, sizeof best);
  if (answer.distances && answer.result != 0) {
    send_line("info string egbb root %s, %d of %d moves kept, %s zeroes in %d plies",
              RESULT_WORDS[answer.result + 1], kept, probed, best,
              root_tables.distances_to_zero[0]);
  } else {
    send_line("info string egbb root %s, %d of %d moves kept%s", RESULT_WORDS[answer.result + 1],
              kept, probed, answer.distances ? "" : " (win/draw/loss tables alone)");
  }
}

int root_tables_value(int move, int value) {
  const root_tables_record& tables = root_tables;
  if (!tables.active || !tables.distances || tables.result == 0 || score_is_mate(value)) {
    return value;
  }
  for (int i = 0; i < tables.kept; i++) {
    if (tables.moves[i] == move) return table_value(tables.distances_to_zero[i], tables.result);
  }
  return value;
}

int root_tables_shown(int value, int draw_value) {
  const root_tables_record& tables = root_tables;
  if (!tables.active || score_is_mate(value)) return value;
  if (tables.result == 0) return draw_value;
  if (tables.distances) return value;  // already the tables' value
  return tables.result > 0 ? ROOT_TABLE_WIN : -ROOT_TABLE_WIN;
}
