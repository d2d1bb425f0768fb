// Builds the engine's constant tables once, in start-up order, for unit tests.
#pragma once

#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/squares.h"
#include "board/values.h"
#include "eval/pst.h"
#include "ground/options.h"
#include "shell/protocol.h"

inline void test_tables_init() {
  static bool done = false;
  if (done) return;
  done = true;
  engine_tables_init();
  pst_build();
}
