// The interior node search.
#include "search/interior.h"

#include <cmath>

#include "board/attacks.h"
#include "board/evasions.h"
#include "board/exchange.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/values.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/recognisers.h"
#include "knowledge/bitbase.h"
#include "knowledge/tablebase.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/records.h"
#include "search/threads.h"
#include "search/trans.h"

// Searches one interior node by alpha-beta and returns its value from the side to move's view.
// search_full first tries to settle the node without a move loop (draws, table hits, endgame
// tables, static margins, null move), then takes moves from the picker: move_new_depth sets the
// depth, the reduction and futility helpers shorten or skip, and search_move makes the move and
// recurses. A deep node may go to thread_split, and search_split runs the same loop on a shared
// split_point under its lock. Depths count half plies. reduction_tables_init must run first, or
// the zeroed table reduces nothing.
search_parameters search_params = {1, 0, true, 4, 16, 1, false, 8, 0, false, 4, 0, 0};
uint8_t reduction_table[2][REDUCTION_DEPTHS][REDUCTION_MOVES];

namespace {

constexpr int MAX_HEIGHT = 255;
constexpr int SEVENTH_RANK_PAWN = 2;  // pawn_entry flags
constexpr int PAWN_BIT_MASK = PAWN_BITS;

// Indexed by depth in half plies.
const int razor_margin[8] = {0, 100, 200, 300, 400, 500, 600, 700};
const int static_null_margin[8] = {0, 100, 200, 300, 400, 500, 600, 700};
// Indexed by a predicted depth (half plies) plus 4.
const int futility_margin[16] = {0,   0,   0,   0,   50,    75,    100,   200,
                                 300, 450, 600, 30000, 30000, 30000, 30000, 30000};

// Ranks on the padded board run from 4 to 11. XOR 15 swaps 4 with 11 and 5 with 10, so both
// colours count upwards from their own first rank, and 9 is the sixth rank for either.
int relative_rank(int square, int colour) {
  return colour == WHITE ? square_rank(square) : square_rank(square) ^ 15;
}

constexpr int RELATIVE_RANK_6 = 9;


bool move_captures(int move, const board& b) { return move_target_piece(move, b) != EMPTY; }

}  // namespace

void reduction_tables_init() {
  // The tables never change: each search asks for them, the first one builds them.
  static bool built = false;
  if (built) return;
  built = true;
  for (int d = 0; d < REDUCTION_DEPTHS; d++) {
    for (int m = 0; m < REDUCTION_MOVES; m++) {
      if (d == 0 || m == 0) {
        reduction_table[0][d][m] = 0;
        reduction_table[1][d][m] = 0;
        continue;
      }
      // For d = 10 and m = 10 the sum is 3 + 3 = 6, so a PV node reduces by 4 half plies and other
      // nodes by 6. The casts drop fractions.
      double sum = std::sqrt(static_cast<double>(d - 1)) + std::sqrt(static_cast<double>(m - 1));
      reduction_table[0][d][m] = static_cast<uint8_t>(sum * 2.0 / 3.0);
      reduction_table[1][d][m] = static_cast<uint8_t>(sum);
    }
  }
}

bool move_is_quiet_at(int move, const board& b) {
  return move_target_piece(move, b) == EMPTY && !move_is_promotion(move) &&
         !move_is_en_passant(move);
}

bool side_has_piece(const board& b) { return b.piece_count[b.side_to_move] > 1; }

// Reads the moving piece and the side to move from the board, so it must be asked before the move
// is made.
bool pawn_push_is_dangerous(int move, const board& b) {
  if ((b.piece_at[move_from(move)] & PAWN_BIT_MASK) == 0) return false;
  if (relative_rank(move_to(move), b.side_to_move) >= RELATIVE_RANK_6) return true;
  return pawn_becomes_passed(move, b);
}

// With both kings in the counts, a sum of 3 leaves one other piece, and capturing it leaves only
// kings and pawns. A promotion would add a piece again, and en passant takes a pawn. Whether the
// move captures at all is not tested here; move_new_depth does that first.
bool capture_ends_pieces(int move, const board& b) {
  if (move_is_promotion(move) || move_is_en_passant(move)) return false;
  int victim = move_target_piece(move, b);
  if ((victim & PAWN_BIT_MASK) != 0) return false;
  return b.piece_count[WHITE] + b.piece_count[BLACK] == 3;
}

int bitbase_value(int result, int height, int static_eval) {
  if (result == 0) return 0;
  // A recognised mating ending already evaluates beyond the decisive score: adding
  // it again would reach the mate range and read as a mate the search never found.
  if (result > 0 && static_eval > SCORE_DECISIVE) return static_eval;
  if (result < 0 && static_eval < -SCORE_DECISIVE) return static_eval;
  // The 50 points per height make a win reached nearer the root score higher and a loss put off
  // longer score better. At height 10 with a static value of 30, a win gives SCORE_DECISIVE - 470.
  return result > 0 ? SCORE_DECISIVE - 50 * height + static_eval
                    : 50 * height + static_eval - SCORE_DECISIVE;
}

// The entry's depth is not looked at, so its bounds only correct the estimate used for pruning. A
// lower bound counts when it reaches beta and beats the estimate, an upper one when it is at or
// below alpha and under the estimate. Bounds inside the window change nothing.
int refine_eval(int min_value, int max_value, int alpha, int beta, int height, int eval) {
  int lower = score_from_table(min_value, height);
  int upper = score_from_table(max_value, height);
  if (lower >= beta && lower > eval) return lower;
  if (upper <= alpha && upper < eval) return upper;
  return eval;
}

// Returning the full depth extends the move by a ply; the normal result is one ply less. The board
// must still be the parent's, since captures, exchanges and checks are judged before the move is
// made. The cheaper tests come before the check test, which all other moves reach.
int move_new_depth(int depth, int move, board& b, bool single_reply, bool is_pv, check_cache& checks) {
  if (single_reply) return depth;
  bool captures = move_captures(move, b);
  if (is_pv) {
    if ((captures || move_kind(move) == MOVE_PROMOTION || move_kind(move) == MOVE_EN_PASSANT) &&
        exchange_value(move, b, 0) > 0) {
      return depth;
    }
    if (!captures && move_kind(move) == MOVE_NORMAL &&
        (b.piece_at[move_from(move)] & PAWN_BIT_MASK) != 0 && pawn_becomes_passed(move, b)) {
      if (relative_rank(move_to(move), b.side_to_move) >= RELATIVE_RANK_6) return depth;
      if (exchange_value(move, b, 0) >= 0) return depth;
    }
  }
  if (captures && capture_ends_pieces(move, b)) return depth;
  if (move_gives_check_cached(move, b, checks)) return depth;
  return depth - ONE_PLY;
}

namespace {

const uint8_t* reduction_row(int node_type, int depth) {
  return reduction_table[node_type == NODE_PV ? 0 : 1][depth < REDUCTION_DEPTHS ? depth
                                                                               : REDUCTION_DEPTHS - 1];
}

int late_move_reduction(const uint8_t* reductions, int played_nb, bool extended) {
  int reduction = reductions[played_nb < REDUCTION_MOVES ? played_nb : REDUCTION_MOVES - 1];
  // An extended move loses at most the one ply its extension gave it.
  if (extended && reduction > 2) reduction = 2;
  return reduction;
}

bool move_futility_candidate(int move, const board& b) {
  return move_kind(move) != MOVE_PROMOTION && move_kind(move) != MOVE_EN_PASSANT &&
         move_target_piece(move, b) == EMPTY;
}

// The static value a quiet move can hope for: late moves with a poor history
// ratio are judged as if searched shallower.
int futility_value(int static_eval, int depth, int played_nb, int ordering_value) {
  // At depth 6 with 7 moves played and an ordering value of 3000, the prediction is 6 - 4 = 2,
  // index 6, margin 100. Callers keep depth between 2 and 10, so the index stays between 0 and 14.
  // Late entries of 30000 in effect switch the pruning off at the larger predicted depths.
  int predicted = depth;
  if (played_nb >= depth + 1 && ordering_value < HISTORY_RATIO_MAX) {
    if (ordering_value < 2054) {
      predicted -= 6;
    } else if (ordering_value < 4108) {
      predicted -= 4;
    } else if (ordering_value < 8217) {
      predicted -= 2;
    }
  }
  return static_eval + futility_margin[predicted + 4];
}

// Makes the move, searches the child and takes the move back, so the board returns to the caller
// as it was. Values and windows are negated because the child is scored for the other side.
int search_move(board& b, int move, int alpha, int beta, int depth, int new_depth, int reduction,
                int height, uint16_t* new_pv, int node_type, bool first, int thread) {
  const bool reduced = reduction != 0;
  b.move_reduced = reduced;
  undo_state undo;
  make_move(b, move, undo);
  int search_depth = new_depth;
  // Below depth 6 the reduction only sets the move_reduced flag and the depth stays whole. From 6
  // on, the floor of 2 keeps the child in search_full, which passes depths of 1 or less to
  // quiescence.
  if (depth >= 6) {
    search_depth = new_depth - reduction;
    if (search_depth < 2) search_depth = 2;
  }
  int value;
  if (node_type != NODE_PV || first) {
    value = -search_full(b, -beta, -alpha, search_depth, height + 1, new_pv, -node_type, thread,
                         true);
  } else {
    // Later moves at a PV node first get a window one point wide, which only asks whether they
    // beat alpha. Just those that do are searched again with the full window for a real value.
    value = -search_full(b, -alpha - 1, -alpha, search_depth, height + 1, new_pv, NODE_CUT,
                         thread, true);
    if (value > alpha) {
      value = -search_full(b, -beta, -alpha, search_depth, height + 1, new_pv, NODE_PV, thread,
                           false);
    }
  }
  // A cutoff found with a reduced move is not accepted yet: it must hold again at the unreduced
  // depth with the flag off.
  if (reduced && value >= beta) {
    b.move_reduced = false;
    value = -search_full(b, -beta, -alpha, new_depth, height + 1, new_pv, -node_type, thread, true);
  }
  unmake_move(b, move, undo);
  return value;
}

}  // namespace

// Values may fall outside the window: at or below alpha the result is an upper bound, at or above
// beta a lower one. The caller supplies pv, which receives the best line. With allow_null false,
// no null move is tried here, which prevents two in a row.
int search_full(board& b, int alpha, int beta, int depth, int height, uint16_t* pv,
                int node_type, int thread, bool allow_null) {
  if (depth <= 1) return search_quiescence(b, alpha, beta, 0, height, pv, node_type, thread);

  count_node(height, pv, thread);
  const int draw_value = search_params.draw_value;
  // After a stop or a cutoff this value is only a filler. The move loop and the finish label ask
  // search_broken_off again before they use or store what a child returned.
  if (search_broken_off(thread)) return draw_value;
  if (board_is_draw_by_rule(b) || recognised_draw(b, thread)) return draw_value;

  // Mate-distance pruning.
  int decided;
  if (mate_distance_prune(b, alpha, beta, height, decided)) return decided;

  // Transposition table.
  trans_probe_result probe;
  bool hit = trans_probe(b.hash_key, true, probe);
  int trans_move = NO_MOVE;
  int trans_eval = SCORE_NONE;
  if (hit) {
    trans_move = probe.move;
    trans_eval = probe.eval;
    if (node_type != NODE_PV) {
      int min_depth = probe.min_depth;
      int max_depth = probe.max_depth;
      // A proven mate stays a mate at any depth, so such a bound is treated as deep enough even
      // when its entry came from a shallower search.
      if (probe.min_value > SCORE_MATE_BOUND && min_depth < depth) min_depth = depth;
      if (probe.max_value < -SCORE_MATE_BOUND && max_depth < depth) max_depth = depth;
      int min = -SCORE_MATE;
      if (min_depth >= depth) {
        min = score_from_table(probe.min_value, height);
        if (min >= beta) return min;
      }
      int max = SCORE_MATE;
      if (max_depth >= depth) {
        max = score_from_table(probe.max_value, height);
        if (max <= alpha) return max;
      }
      // Equal bounds are an exact value; narrower but unequal ones do not settle the node.
      if (min == max) return min;
    }
  }

  // Endgame tablebases (main thread only).
  if (search_params.egtb_enabled && b.total_men <= search_params.egtb_men && thread == 0 &&
      (beta != alpha + 1 || (node_type != NODE_PV && depth >= search_params.egtb_depth))) {
    int value;
    if (egtb_probe(b, value)) {
      // The value is saved as it came, in the table's form, as both bounds and hence exact; only
      // the returned copy is adjusted to this height.
      trans_save(b.hash_key, NO_MOVE, depth, value, value, SCORE_NONE);
      return score_from_table(value, height);
    }
  }

  if (height >= MAX_HEIGHT) return evaluate(b, thread);

  // Alpha rises in the loop, but node_save and thread_split need the value the node began with to
  // tell an upper bound from an exact score.
  int old_alpha = alpha;
  int best_value = SCORE_NONE;
  int best_move = NO_MOVE;
  uint16_t new_pv[PV_SIZE];
  new_pv[0] = NO_MOVE;
  uint16_t played[MOVE_LIST_SIZE];
  int played_nb = 0;
  attack_state attack;
  bool in_check = attack_state_fill(attack, b) > 0;
  int me = b.side_to_move;
  // In check there is no static value to compare with, and against a mate beta a margin means
  // nothing, so the shortcuts below need neither to be the case.
  const bool pruning_node = node_type != NODE_PV && !in_check && !score_is_mate(beta);
  // A null move may follow the evaluation: its child's cluster is fetched meanwhile.
  if (pruning_node && allow_null && depth >= 4) trans_prefetch(key_after_null_move(b));

  int static_eval = SCORE_NONE;
  int tune_value = SCORE_NONE;
  pawn_entry pawn_info{};
  if (!in_check) {
    static_eval = hit && trans_eval != SCORE_NONE ? trans_eval : evaluate(b, thread);
    tune_value = static_eval;
    if (move_valid(b.last_move) && b.stored_eval != SCORE_NONE) {
      // stored_eval is the parent's value, seen from the other side. With 20 there and -50 here,
      // the last move gained its player 30.
      gain_update(b, -(b.stored_eval + static_eval));
    }
    if (hit) {
      tune_value =
          refine_eval(probe.min_value, probe.max_value, alpha, beta, height, static_eval);
    }
    pawn_lookup(pawn_info, b, thread);

    // Endgame bitbases.
    if (search_params.egbb_enabled && b.total_men <= search_params.egbb_men &&
        (height >= search_params.egbb_height_limit || b.capture_square != 0) &&
        !score_is_mate(beta)) {
      int result;
      if (egbb_probe(b, result)) {
        // The tables know who wins, not in how many moves: a win's value is only a
        // bound from below (the mate is worth more), a loss's one from above. Either
        // settles the node only outside the window; inside it the search goes on,
        // so that a mate it reports is one it found. A draw is exact.
        const int value = bitbase_value(result, height, static_eval);
        if (result == 0 || (result > 0 && value >= beta) || (result < 0 && value <= alpha)) {
          return value;
        }
      }
    }
  }
  // Cleared so that the searches started from here do not take an older value for their parent's.
  b.stored_eval = SCORE_NONE;

  // Razoring.
  if (pruning_node && depth < 8 && !allow_null && trans_move == NO_MOVE &&
      tune_value + razor_margin[depth] < beta &&
      (pawn_info.flags[me] & SEVENTH_RANK_PAWN) == 0) {
    // Razoring runs only where a null move is not allowed, so it never meets the static pruning
    // below. At depth 4 with beta 100 the threshold is -300: if quiescence stays under that too,
    // the node is given up.
    int threshold = beta - razor_margin[depth];
    int value = search_quiescence(b, threshold - 1, threshold, 0, height, pv, node_type, thread);
    if (value < threshold) return value;
  }

  // Static null-move pruning.
  if (pruning_node && depth < 8 && allow_null && side_has_piece(b) &&
      tune_value - static_null_margin[depth] >= beta &&
      (pawn_info.flags[me ^ 1] & SEVENTH_RANK_PAWN) == 0) {
    // The margin is already taken off, so the result is still at least beta without claiming the
    // whole estimate.
    return tune_value - static_null_margin[depth];
  }

  // Null move, verified at depth above 10.
  if (pruning_node && allow_null && depth >= 4 && side_has_piece(b) && tune_value >= beta) {
    // Depth 4 gives -4, which goes straight to quiescence. Depth 12 gives 4, or 2 when the
    // estimate is more than 100 above beta. The side needs a piece because with pawns alone
    // passing may be better than any move.
    int null_depth = depth - 8;
    if (depth > 10 && tune_value - 100 > beta) null_depth -= 2;
    undo_state undo;
    make_null_move(b, undo);
    int value = -search_full(b, -beta, -beta + 1, null_depth, height + 1, new_pv, -node_type,
                             thread, false);
    unmake_null_move(b, undo);
    if (value >= beta) {
      // A mate found after passing is not proven for real moves, so the value is held at the
      // bound.
      if (value > SCORE_MATE_BOUND) value = SCORE_MATE_BOUND;
      if (depth > 10) {
        // The check searches this same position, at the same height, with the null move forbidden,
        // so that a position where having to move is the problem cannot pass on the null move
        // alone.
        value = search_full(b, alpha, beta, depth - 10, height, new_pv, NODE_CUT, thread, false);
      }
      if (value >= beta) {
        best_move = NO_MOVE;
        best_value = value;
        goto finish;
      }
    }
  }

  // Internal iterative deepening.
  if (node_type == NODE_PV && depth >= 6 && trans_move == NO_MOVE) {
    // Without a table move, a search two plies shallower supplies one to try first; its value is
    // not used as the node's result.
    int value = search_full(b, alpha, beta, depth - 4, height, new_pv, NODE_PV, thread, false);
    if (!search_params.aspiration_search && value <= alpha) {
      // A search that failed low has no trustworthy best move, so it is repeated with alpha at the
      // bottom.
      search_full(b, -SCORE_MATE, beta, depth - 4, height, new_pv, NODE_PV, thread, false);
      trans_move = new_pv[0];
    } else if (new_pv[0] != NO_MOVE) {
      trans_move = new_pv[0];
    }
  }

  {
    // Set after the searches above, which write this field on the same board; the children read it
    // for gain_update. The enclosing block ends before the finish label because a goto may not
    // jump into the scope of initialised variables.
    b.stored_eval = static_eval;
    b.last_move = NO_MOVE;
    const bool futility_allowed = depth <= 10 && node_type != NODE_PV && !in_check;
    const uint8_t* reductions = reduction_row(node_type, depth);
    sort_state sort;
    picker_init(sort, b, attack, depth, height, trans_move, thread);
    const bool single_reply = in_check && sort.list.count == 1;
    check_cache checks;

    for (int move; (move = picker_next(sort)) != NO_MOVE;) {
      int ordering_value = sort.ordering_value;
      int new_depth = move_new_depth(depth, move, b, single_reply, node_type == NODE_PV, checks);
      bool extended = new_depth >= depth;
      int reduction = 0;

      // Late-move reductions and pruning.
      if (node_type != NODE_PV && !in_check && played_nb >= 3 && ordering_value < ORDER_KILLER) {
        reduction = late_move_reduction(reductions, played_nb, extended);
        // At depth 4 with 12 moves played, 1.73 + 3.32 truncates to 5, which exceeds 4, so the
        // move is dropped. Skipped moves do not enter played_nb.
        if (depth < 8 && reduction > depth && !extended && !pawn_push_is_dangerous(move, b)) {
          continue;
        }
      }

      // Futility pruning of quiet moves.
      if (futility_allowed && !extended && move_futility_candidate(move, b)) {
        int value = futility_value(static_eval, depth, played_nb, ordering_value);
        if (value <= alpha && !pawn_push_is_dangerous(move, b)) {
          if (value > best_value) {
            // The skipped move might have been worth this much, so the node's upper bound must not
            // be lower. It also keeps a node whose moves were all skipped from looking like mate
            // or stalemate below.
            best_value = value;
            pv[0] = NO_MOVE;
          }
          continue;
        }
      }

      // The child's table cluster starts loading now, for the moves that are made only.
      trans_prefetch(key_after_move(b, move));
      int value = search_move(b, move, alpha, beta, depth, new_depth, reduction, height, new_pv,
                              node_type, best_value == SCORE_NONE, thread);
      // A stopped search enters no more children: their nodes would only be counted.
      if (search_broken_off(thread)) return best_value;
      played[played_nb++] = static_cast<uint16_t>(move);

      if (value > best_value) {
        best_value = value;
        pv_prepend(pv, move, new_pv);
        if (value > alpha) {
          alpha = value;
          best_move = move;
          if (value >= beta) goto finish;
        }
      }
      // Once a first move has failed to cut, the node is expected to need all its moves, and later
      // children get their type from that.
      if (node_type == NODE_CUT) node_type = NODE_ALL;

      if (search_params.threads > 1 && depth >= 8 && !single_reply && !score_is_mate(beta) &&
          !thread_cutoff(thread) && thread_helper_available(thread) &&
          thread_split(b, alpha, old_alpha, beta, depth, height, pv, node_type, best_value,
                       played_nb, best_move, sort, played, static_eval, in_check, thread)) {
        // A completed split ends the node here and passes by the history updates and node_save
        // below.
        return best_value;
      }
    }
  }

  // No move gave a value: mate in check, otherwise stalemate. Adding the height makes a later mate
  // less bad for the mated side. Neither result is saved in the table.
  if (best_value == SCORE_NONE) return in_check ? height - SCORE_MATE : draw_value;

finish:
  // An unfinished node's value must not reach the history or the transposition table.
  if (search_broken_off(thread)) return best_value;
  if (best_move != NO_MOVE) {
    history_success(best_move, b, depth, height, thread, best_value >= beta);
    if (best_value >= beta && move_is_quiet_at(best_move, b)) {
      // The loop stops at the move that cuts, so it is the last one in played and is left out of
      // the failures.
      for (int i = 0; i < played_nb - 1; i++) history_fail(played[i], b, depth);
    }
  }
  node_save(b, best_move, depth, height, best_value, old_alpha, beta, static_eval);
  return best_value;
}

// A side without a known bound gets the mate limit. With old_alpha 10 and beta 20, a value of 5 is
// stored as an upper bound, 25 as a lower one, and 15 as both. Passing the raised alpha instead
// would lose the lower bound of an exact value.
void node_save(const board& b, int best_move, int depth, int height, int best_value,
               int old_alpha, int beta, int static_eval) {
  trans_save(b.hash_key, best_move, depth,
             best_value > old_alpha ? score_to_table(best_value, height) : -SCORE_MATE,
             best_value < beta ? score_to_table(best_value, height) : SCORE_MATE, static_eval);
}

// Shares the remaining moves of a split node with other threads. The lock is held while
// split_next_move runs and whenever shared results are read or written, and released during the
// search of a move. Each way back to the loop's head, and each break, must hold it again.
void search_split(board& b, split_point& sp, int thread) {
  const int depth = sp.depth;
  const int beta = sp.beta;
  const int height = sp.height;
  const int node_type = sp.node_type;
  const bool futility_allowed = depth <= 10 && node_type != NODE_PV && !sp.in_check;
  const uint8_t* reductions = reduction_row(node_type, depth);
  uint16_t new_pv[PV_SIZE];
  new_pv[0] = NO_MOVE;
  check_cache checks;

  sp.lock.lock();
  int alpha = sp.alpha;
  for (int ordering_value = 0, move; (move = split_next_move(sp, b, thread, ordering_value)) != NO_MOVE;) {
    const int played_nb = sp.played_count;
    sp.lock.unlock();

    // single_reply is false because search_full does not split such nodes. The late-move pruning
    // of search_full is absent as well: splits need depth 8 or more, and that pruning works only
    // below 8.
    int new_depth = move_new_depth(depth, move, b, false, node_type == NODE_PV, checks);
    bool extended = new_depth >= depth;
    int reduction = 0;
    if (node_type != NODE_PV && !sp.in_check && played_nb >= 3 && ordering_value < ORDER_KILLER) {
      reduction = late_move_reduction(reductions, played_nb, extended);
    }

    if (futility_allowed && !extended && move_futility_candidate(move, b)) {
      int value = futility_value(sp.static_eval, depth, played_nb, ordering_value);
      if (value <= alpha && !pawn_push_is_dangerous(move, b)) {
        sp.lock.lock();
        // Other threads may have raised alpha since this one read it, so the copy is renewed
        // before the next move.
        alpha = sp.alpha;
        if (value > sp.best_value) {
          sp.best_value = value;
          sp.pv[0] = NO_MOVE;
        }
        continue;
      }
    }

    trans_prefetch(key_after_move(b, move));
    // The move is never the first, since search_full splits only after searching one; at a PV node
    // it therefore starts with the narrow window.
    int value = search_move(b, move, alpha, beta, depth, new_depth, reduction, height, new_pv,
                            node_type, false, thread);

    sp.lock.lock();
    // A value that comes back after "stop" or under a cutoff is no result: dropped.
    if (search_broken_off(thread)) break;
    sp.played[sp.played_count++] = static_cast<uint16_t>(move);
    if (value > sp.best_value) {
      sp.best_value = value;
      pv_prepend(sp.pv, move, new_pv);
      // The comparison is with the shared alpha, not the copy this search began with, so a slower
      // thread cannot lower what another has already raised.
      if (value > sp.alpha) {
        sp.alpha = value;
        sp.best_move = move;
        if (value >= beta) {
          sp.cutoff.store(true, std::memory_order_relaxed);
          break;
        }
      }
    }
    alpha = sp.alpha;
  }
  // Both the normal end and the breaks arrive here with the lock held, and sp is not used after
  // the unlock.
  split_leave(sp, thread);
  sp.lock.unlock();
}
