// The endgame tables at the root: which root moves keep the best result.
#include "search/root_tables.h"

#include "board/legality.h"
#include "board/make_move.h"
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

// Each root move's result in the game, and whether the fifty-move clock can still
// spoil it. A move after which the game is drawn by repetition or the fifty-move rule
// (as the search counts them) is a draw, whatever the tables say. A result with the
// move's distance to zeroing is already counted from the clock; without one the tables
// answer for a fresh clock, which holds only for a draw, a move that zeroes the clock
// (a capture or a pawn move) and a mate: any other win is only a draw or better, any
// other loss a loss or a draw.
void results_in_the_game(const board& root, const move_list& list, const egbb_root_answer& answer,
                         int results[], bool sure[]) {
  static board after;
  board_clone(after, root);
  for (int i = 0; i < list.count; i++) {
    undo_state undo;
    make_move(after, list.moves[i], undo);
    if (board_is_draw_by_rule(after)) {
      results[i] = 0;
      sure[i] = true;
    } else {
      results[i] = answer.results[i];
      sure[i] = answer.distances_to_zero[i] >= 0 || results[i] == 0 || after.fifty_clock == 0 ||
                board_is_checkmate(after);
    }
    unmake_move(after, list.moves[i], undo);
  }
}

// The root's result from its moves' (1 won, 0 drawn, -1 lost), or false when the clock
// leaves it open: no sure win but a win the clock may spoil, or nothing better than
// losses of which one the clock may turn into a draw.
bool root_result(const int results[], const bool sure[], int count, int& result) {
  bool sure_win = false;
  bool open_win = false;
  bool draw = false;
  bool open_loss = false;
  for (int i = 0; i < count; i++) {
    if (results[i] > 0) {
      (sure[i] ? sure_win : open_win) = true;
    } else if (results[i] == 0) {
      draw = true;
    } else if (!sure[i]) {
      open_loss = true;
    }
  }
  result = sure_win || open_win ? 1 : draw ? 0 : -1;
  if (sure_win || (!open_win && draw)) return true;
  return result == -1 && !open_loss;
}

}  // namespace

void root_tables_clear() {
  root_tables.active = false;
  root_tables.open = false;
  root_tables.kept = 0;
}

void root_tables_filter(move_list& list, const board& b) {
  root_tables_clear();
  if (list.count == 0 || !egbb_enabled()) return;
  static egbb_root_answer answer;
  if (!egbb_probe_root(b, list, answer)) return;

  const int probed = list.count;
  static int results[MOVE_LIST_SIZE];
  static bool sure[MOVE_LIST_SIZE];
  results_in_the_game(b, list, answer, results, sure);
  int result = 0;
  const bool decided = root_result(results, sure, probed, result);
  static const char* const RESULT_WORDS[3] = {"loss", "draw", "win"};
  root_tables.result = result;
  root_tables.distances = answer.distances;
  root_tables.probed = probed;
  if (!decided) {
    // The search decides among all the moves, and its score stands.
    root_tables.open = true;
    root_tables.kept = probed;
    send_line("info string egbb root %s or draw, %d of %d moves kept: the fifty-move clock "
              "leaves the result open (win/draw/loss tables alone)",
              RESULT_WORDS[result + 1], probed, probed);
    return;
  }

  int kept = 0;
  for (int i = 0; i < probed; i++) {
    // A won root keeps the wins the clock cannot spoil.
    if (results[i] != result || (result > 0 && !sure[i])) continue;
    list.moves[kept] = list.moves[i];
    list.scores[kept] = list.scores[i];
    root_tables.distances_to_zero[kept] = answer.distances_to_zero[i];
    kept++;
  }
  list.count = kept;
  root_tables.active = true;
  root_tables.kept = kept;
  if (answer.distances && result != 0) order_by_distance(list, result);
  for (int i = 0; i < kept; i++) root_tables.moves[i] = list.moves[i];

  char best[8];
  move_text(list.moves[0], best, sizeof best);
  if (answer.distances && result != 0) {
    send_line("info string egbb root %s, %d of %d moves kept, %s zeroes in %d plies",
              RESULT_WORDS[result + 1], kept, probed, best, root_tables.distances_to_zero[0]);
  } else {
    send_line("info string egbb root %s, %d of %d moves kept%s", RESULT_WORDS[result + 1], kept,
              probed, answer.distances ? "" : " (win/draw/loss tables alone)");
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
