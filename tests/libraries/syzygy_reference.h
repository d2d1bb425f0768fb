// The Syzygy probing library asked directly, as the reference the engine's own library
// is measured against: the tables must have been given to it with tb_init.
#pragma once
#include <tbprobe.h>

#include <cstdint>
#include <string>
#include <vector>

#include "libraries/library_boards.h"

// A position's men as the Syzygy library takes them: a set of squares per colour and
// per kind (pawns, knights, bishops, rooks, queens, kings).
struct syzygy_sets {
  uint64_t colour[2] = {0, 0};
  uint64_t kinds[6] = {};
};

inline syzygy_sets syzygy_sets_of(const library_position& position) {
  syzygy_sets sets;
  for (const library_man& man : position.men) {
    sets.colour[man.colour] |= uint64_t{1} << man.square;
    sets.kinds[man.kind_class] |= uint64_t{1} << man.square;
  }
  return sets;
}

inline unsigned syzygy_en_passant(const library_position& position) {
  return position.ep_square > 0 ? static_cast<unsigned>(position.ep_square) : 0;
}

// The win/draw/loss of a position for its side to move, with a fresh clock; with its
// en-passant square or without one.
inline unsigned syzygy_probe(const library_position& position, bool en_passant = false) {
  const syzygy_sets s = syzygy_sets_of(position);
  return tb_probe_wdl(s.colour[0], s.colour[1], s.kinds[5], s.kinds[4], s.kinds[3], s.kinds[2],
                      s.kinds[1], s.kinds[0], 0, 0, en_passant ? syzygy_en_passant(position) : 0,
                      position.side == WHITE);
}

// What the library's root probe says of a position's moves, under the fifty-move rule
// counted from the position's clock: the best result (1 win, 0 draw, -1 loss; -2 when
// it has no answer) and the moves that achieve it, in coordinate text.
struct root_verdict {
  int best = -2;
  std::vector<std::string> moves;
};

inline root_verdict syzygy_root_verdict(const board& b) {
  const library_position position = library_position_of(b);
  const syzygy_sets s = syzygy_sets_of(position);
  static unsigned results[TB_MAX_MOVES];
  root_verdict verdict;
  if (tb_probe_root(s.colour[0], s.colour[1], s.kinds[5], s.kinds[4], s.kinds[3], s.kinds[2],
                    s.kinds[1], s.kinds[0], static_cast<unsigned>(b.fifty_clock), 0,
                    syzygy_en_passant(position), position.side == WHITE,
                    results) == TB_RESULT_FAILED) {
    return verdict;
  }
  static const char PROMOTIONS[5] = {0, 'q', 'r', 'b', 'n'};
  for (int i = 0; results[i] != TB_RESULT_FAILED; i++) {
    unsigned wdl = TB_GET_WDL(results[i]);
    int result = wdl == TB_WIN ? 1 : wdl == TB_LOSS ? -1 : 0;
    unsigned from = TB_GET_FROM(results[i]);
    unsigned to = TB_GET_TO(results[i]);
    char text[6] = {static_cast<char>('a' + from % 8), static_cast<char>('1' + from / 8),
                    static_cast<char>('a' + to % 8), static_cast<char>('1' + to / 8),
                    PROMOTIONS[TB_GET_PROMOTES(results[i])], 0};
    if (result > verdict.best) verdict = {result, {}};
    if (result == verdict.best) verdict.moves.push_back(text);
  }
  return verdict;
}
