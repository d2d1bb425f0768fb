// Builds the engine's constant tables once, in start-up order, for unit tests.
#pragma once

#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/squares.h"
#include "eval/pst.h"
#include "eval/values.h"
#include "shell/options.h"

inline void test_tables_init() {
  static bool done = false;
  if (done) return;
  done = true;
  options_init();
  option_set_select(0);
  squares_init();
  pieces_init();
  piece_values_init();
  distance_init();
  attack_tables_init();
  castle_masks_init();
  check_64bit();
  castle_keys_init();
  pst_build();
}
