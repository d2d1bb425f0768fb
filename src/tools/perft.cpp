// Perft: counting the legal move tree.
#include "tools/perft.h"

#include <cinttypes>

#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "ground/output.h"
#include "search/records.h"

// Each position reached adds one to the counter, the root and the inner ones as well as the
// leaves: from the start position depth 1 adds 1 + 20 = 21 and depth 2 adds 1 + 20 + 400 = 421.
void perft_count(board& b, int depth) {
  search_stats.counters[0].nodes++;
  if (depth == 0) return;
  move_list list;
  list_legal(list, b);
  for (int i = 0; i < list.count; i++) {
    int move = list.moves[i];
    undo_state undo;
    make_move(b, move, undo);
    perft_count(b, depth - 1);
    unmake_move(b, move, undo);
  }
}

void perft_run(int depth) {
  search_reset();
  static board local;
  // Moves are made on a copy, so protocol_board stays as it was.
  board_clone(local, protocol_board);
  timer_reset(search_stats.search_timer);
  timer_start(search_stats.search_timer);
  for (int d = 1; d <= depth; d++) {
    perft_count(local, d);
    search_refresh_stats();
    send_line("info depth %d time %.0f nodes %" PRId64 " nps %.0f", d, search_stats.elapsed * 1000.0,
              search_stats.counters[0].nodes, search_stats.nps);
  }
}
