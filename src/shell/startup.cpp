// The start-up sequence: every step completes before the next begins.
#include <cstdio>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/squares.h"
#include "board/values.h"
#include "eval/pawns.h"
#include "ground/options.h"
#include "ground/util.h"
#include "knowledge/bitbase.h"
#include "knowledge/book.h"
#include "knowledge/tablebase.h"
#include "search/level.h"
#include "search/records.h"
#include "search/trans.h"
#include "shell/protocol.h"
#include "tools/match.h"

void engine_tables_init() {
  options_init();
  option_set_select(0);
  // The constant tables, in this order: squares, pieces, pawn-structure masks, piece
  // values, distances, attack tables; then the 64-bit check, the castle keys, the empty
  // transposition table and the closed book. (Each board carries its own castle masks.)
  squares_init();
  pieces_init();
  pawn_masks_init();
  piece_values_init();
  distance_init();
  attack_tables_init();
  check_64bit();
  castle_keys_init();
  trans_setup();
  book_reset();
  // The search reads "stop", "ponderhit", "isready" and "quit" through the command loop.
  search_set_input_reader(poll_commands);
  // The match sets up its openings with "position" lines.
  match_set_command_runner(handle_command);
}

void engine_startup() {
  // Unbuffered both ways: input polling must see lines that stdio has not read yet,
  // and every line reaches the interface as soon as it is written.
  setvbuf(stdin, nullptr, _IONBF, 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
  random_seed();
  level_seed_from_clock();
  // The banner goes straight out, never to the log.
  printf("Quorvel %s UCI by %s\n", version_text(), ENGINE_CREDIT);
  engine_tables_init();
  egtb_load_library();
  egbb_load_library();
}
