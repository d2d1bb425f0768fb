/*
 * Puts the engine into a known state for each search test. SetUp builds the tables on first use,
 * then restores the options and resets the search records. A test then either calls search_prepare
 * and runs the root functions itself, or lets search_to_depth run the whole driver.
 */
#include "search_fixture.h"

#include <cstring>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/values.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "ground/options.h"
#include "knowledge/book.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/root.h"
#include "search/trans.h"
#include "shell/protocol.h"

namespace {

bool engine_ready = false;

// Hash and OwnBook are stored first, so that the initialisation and the table allocation after
// them already find these values.
void engine_prepare_once() {
  if (engine_ready) return;
  engine_ready = true;
  engine_tables_init();
  option_assign("OwnBook", "false");
  option_assign("Hash", "16");
  engine_init_once();
  trans_allocate();
  eval_read_weights();
}

}  // namespace

void search_test::SetUp() {
  engine_prepare_once();
  // Another suite of the same program may have released or resized the table.
  option_assign("Hash", "16");
  if (trans_entry_count() != trans_entries_for(trans_hash_megabytes(16)) + 3) trans_allocate();
  search_set_output(false);
  // Options outlive a test, and some tests store extreme values, so the defaults used here are
  // stored again each time.
  option_assign("Contempt Factor", "0");
  option_assign("MultiPV", "1");
  option_assign("Aspiration Search", "true");
  option_assign("Aspiration Depth", "4");
  option_assign("Aspiration Window", "16");
  option_assign("Threads", "1");
  option_assign("EGBB Depth", "4");
  option_assign("EGTB Depth", "8");
  option_assign("OwnBook", "false");
  option_assign("Ponder", "false");
  search_reset();
}

void search_test::TearDown() { search_set_output(true); }

void search_option(const char* name, const char* value) { option_assign(name, value); }

// Options must be stored before this call to count in the search. The root list has to be filled
// before root_prepare, which works on it.
void search_prepare(board& b) {
  trans_wipe();
  pawn_table_clear();
  material_table_clear();
  search_reset();
  picker_tables_init();
  trans_new_search();
  list_legal(root_list, b);
  board_clone(search_board, b);
  root_prepare(root_list, search_board);
  timer_start(search_stats.search_timer);
}

board board_of(const char* fen, const char* moves) {
  board b;
  board_from_fen(b, fen);
  char text[1024];
  strncpy(text, moves, sizeof text - 1);
  text[sizeof text - 1] = '\0';
  char* cursor = text;
  while (char* word = text_next_word(&cursor)) {
    // Each word is parsed on the board as it stands after the moves before it.
    int move = move_parse(word, b);
    undo_state undo;
    make_move(b, move, undo);
  }
  return b;
}

void search_to_depth(const char* fen, int depth, const char* moves) {
  board b = board_of(fen, moves);
  board_clone(protocol_board, b);
  trans_wipe();
  pawn_table_clear();
  material_table_clear();
  search_reset();
  // Set after search_reset, so that the reset cannot undo the limit.
  search_limits.has_depth_limit = true;
  search_limits.depth_limit = depth;
  search_run();
  search_refresh_stats();
}

std::string text_of_move(int move) {
  char text[8];
  if (!move_text(move, text, sizeof text)) return "?";
  return text;
}
