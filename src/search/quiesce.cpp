// The quiescence search.
#include "search/quiesce.h"

#include "board/attacks.h"
#include "board/check_info.h"
#include "board/evasions.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/values.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/recognisers.h"
#include "search/driver.h"
#include "search/interior.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/threads.h"
#include "search/trans.h"

namespace {

// A table bound is used only if its stored depth is at least the node's table_depth, so these
// values rank how much was searched. An in-check result (0) satisfies each kind of node here, one
// with checks (-63) also serves captures-only nodes (-64), and a stand-pat bound (-126) satisfies
// none of them.
constexpr int TABLE_DEPTH_IN_CHECK = 0;
constexpr int TABLE_DEPTH_CHECKS = -63;
constexpr int TABLE_DEPTH_CAPTURES = -64;
constexpr int TABLE_DEPTH_STAND_PAT = -126;
constexpr int DELTA_MARGIN = 50;
constexpr int MAX_HEIGHT = 255;

// Rank coordinate (4..11) of a square, counted from the colour's own side.
int relative_rank(int square, int colour) {
  // The XOR with 15 mirrors the coordinate: 4 becomes 11 and 11 becomes 4.
  return colour == WHITE ? square_rank(square) : square_rank(square) ^ 15;
}

constexpr int RELATIVE_RANK_2 = 5;
constexpr int RELATIVE_RANK_6 = 9;
constexpr int RELATIVE_RANK_7 = 10;
constexpr int RELATIVE_RANK_8 = 11;

bool piece_is_pawn(int piece) { return (piece & PAWN_BITS) != 0; }

const int CORNERS[4] = {A1, H1, A8, H8};

}  // namespace

// Tested before the move is made, on the destination file, so a capture is judged on the file it
// enters. A pawn of either colour ahead on that file, or an enemy one ahead on a neighbouring
// file, makes the answer false.
bool pawn_becomes_passed(int move, const board& b) {
  int me = b.side_to_move;
  int opp = me ^ 1;
  int to = move_to(move);
  int rank = relative_rank(to, me);
  if (rank >= RELATIVE_RANK_8) return false;
  if (rank == RELATIVE_RANK_7) return true;
  int file = square_file(to);
  int ahead = ranks_above[rank];
  if ((b.pawn_rank_bits[me][file] & ahead) != 0) return false;
  for (int f = file - 1; f <= file + 1; f++) {
    // Enemy rank bits are mirrored first, so that both colours are compared from the mover's side.
    if ((ranks_mirrored[b.pawn_rank_bits[opp][f]] & ahead) != 0) return false;
  }
  return true;
}

// Picks the moves that the value test in search_quiescence must not skip, because material gain
// alone understates them.
bool move_is_risky(int move, const board& b) {
  int me = b.side_to_move;
  int piece = b.piece_at[move_from(move)];
  if (piece_is_pawn(piece)) {
    if (relative_rank(move_to(move), me) >= RELATIVE_RANK_6) return true;
    if (pawn_becomes_passed(move, b)) return true;
  }
  int victim = move_captured_piece(move, b);
  // The whole mask is compared, since a nonzero test would also accept a piece sharing just some
  // of its bits.
  if ((victim & QUEEN_BITS) == QUEEN_BITS) return true;
  // An enemy pawn captured here stood one step from promotion.
  if (piece_is_pawn(victim) && relative_rank(move_to(move), me) <= RELATIVE_RANK_2) return true;
  return false;
}

// The caller must have ruled out check. False does not prove that a move exists, because a bare
// king outside the corners is not examined.
bool bare_king_stalemate(const board& b) {
  int me = b.side_to_move;
  if (b.piece_count[me] != 1 || b.pawn_count[me] != 0) return false;
  int king = b.piece_squares[me][0];
  bool in_corner = false;
  for (int corner : CORNERS) in_corner |= king == corner;
  if (!in_corner) return false;
  int opp = me ^ 1;
  for (int i = 0; king_steps[i] != 0; i++) {
    int to = king + king_steps[i];
    if (b.piece_at[to] == EDGE) continue;
    if (!square_attacked(b, to, opp)) return false;
  }
  return true;
}

// Narrows the caller's window to the scores still possible at this height; `value` is set only
// when true is returned. At height 3 the worst score is 5 - SCORE_MATE, or 3 - SCORE_MATE if
// already mated, and the best is SCORE_MATE - 4.
bool mate_distance_prune(board& b, int& alpha, int& beta, int height, int& value) {
  int lower = height - (SCORE_MATE - 2);
  if (lower > alpha && board_is_checkmate(b)) lower = height - SCORE_MATE;
  if (lower > alpha) {
    alpha = lower;
    if (lower >= beta) {
      value = lower;
      return true;
    }
  }
  int upper = SCORE_MATE - 1 - height;
  if (upper < beta) {
    beta = upper;
    if (upper <= alpha) {
      value = upper;
      return true;
    }
  }
  return false;
}

int search_quiescence(board& b, int alpha, int beta, int depth, int height, uint16_t* pv,
                      int node_type, int thread) {
  count_node(height, pv, thread);
  if (search_broken_off(thread)) {
    return search_params.draw_value;
  }
  if (board_is_draw_by_rule(b) || recognised_draw(b, thread)) return search_params.draw_value;

  int decided;
  if (mate_distance_prune(b, alpha, beta, height, decided)) return decided;

  attack_state attack;
  bool in_check = attack_state_fill(attack, b) > 0;
  int table_depth = in_check ? TABLE_DEPTH_IN_CHECK
                             : (depth >= 0 ? TABLE_DEPTH_CHECKS : TABLE_DEPTH_CAPTURES);

  trans_probe_result probe;
  int trans_move = NO_MOVE;
  int trans_eval = SCORE_NONE;
  if (trans_probe(b.hash_key, false, probe)) {
    trans_move = probe.move;
    trans_eval = probe.eval;
    int min = -SCORE_MATE;
    if (probe.min_depth >= table_depth) {
      min = score_from_table(probe.min_value, height);
      if (min >= beta && node_type != NODE_PV) return min;
    }
    int max = SCORE_MATE;
    if (probe.max_depth >= table_depth) {
      max = score_from_table(probe.max_value, height);
      if (max <= alpha && node_type != NODE_PV) return max;
    }
    // A PV node accepts only an exact score; the wide defaults keep the two bounds apart unless
    // both were deep enough.
    if (min == max && node_type == NODE_PV) return min;
  }

  if (height >= MAX_HEIGHT) return evaluate(b, thread);

  // Standing pat and better moves raise alpha, but the bounds saved at the end need the original
  // window.
  int old_alpha = alpha;
  int best_value = SCORE_NONE;
  int best_move = NO_MOVE;
  int futility_base = SCORE_MATE;
  int eval_to_store = SCORE_NONE;
  uint16_t child_pv[PV_SIZE];
  sort_state sort;
  check_cache checks;

  if (!in_check) {
    if (bare_king_stalemate(b)) return search_params.draw_value;
    int eval = trans_eval != SCORE_NONE ? trans_eval : evaluate(b, thread);
    best_value = eval;
    eval_to_store = eval;
    if (eval > alpha) {
      alpha = eval;
      if (eval >= beta) {
        table_depth = TABLE_DEPTH_STAND_PAT;
        goto finish;
      }
    }
    futility_base = eval + DELTA_MARGIN;
  }

  picker_init_quiesce(sort, b, attack, depth, node_type != NODE_PV, trans_move);
  // `fetched`: the move whose child cluster was fetched ahead, as the next candidate.
  for (int fetched = NO_MOVE, move; (move = picker_next_quiesce(sort)) != NO_MOVE;) {
    // The child's table cluster, and the next candidate's, are fetched now: their keys
    // are known before the moves are made. Each is fetched once.
    if (move != fetched) trans_prefetch(key_after_move(b, move));
    fetched = picker_peek(sort);
    if (fetched != NO_MOVE) trans_prefetch(key_after_move(b, fetched));
    if (node_type != NODE_PV && !in_check && move != trans_move) {
      // En passant is priced by name because its destination square is empty. With eval -300 and
      // alpha 0, the base is -250, so a victim worth 200 gives -50 and the capture is skipped.
      int value = futility_base + (move_is_en_passant(move) ? PAWN_VALUE
                                                             : piece_value[move_target_piece(move, b)]);
      // The cheap value test first: the check test only matters for moves it would prune.
      if (value <= alpha && !move_is_risky(move, b) && !move_gives_check_cached(move, b, checks)) {
        // The skipped move might have reached this value, so the returned score must not fall
        // below it; no searched line backs it, hence the emptied PV.
        if (value > best_value) {
          best_value = value;
          pv[0] = NO_MOVE;
        }
        continue;
      }
    }
    undo_state undo;
    make_move(b, move, undo);
    int value = -search_quiescence(b, -beta, -alpha, depth - 1, height + 1, child_pv, node_type,
                                   thread);
    unmake_move(b, move, undo);
    // The child's value may be a placeholder from an abandoned search, so it is dropped, after the
    // board has been restored.
    if (search_broken_off(thread)) return best_value;  // no more children to count
    if (value > best_value) {
      best_value = value;
      pv_prepend(pv, move, child_pv);
      if (value > alpha) {
        alpha = value;
        best_move = move;
        if (value >= beta) goto finish;
      }
    }
  }
  // Out of check best_value starts at the evaluation, so SCORE_NONE here means check with no
  // evasion: mate at this height.
  if (best_value == SCORE_NONE) return height - SCORE_MATE;

finish:
  if (search_broken_off(thread)) {
    return best_value;
  }
  // With a window of 10 to 50, a result of 30 is stored as both bounds, 60 only as a lower bound
  // and 5 only as an upper one.
  trans_save(b.hash_key, best_move, table_depth,
             best_value > old_alpha ? score_to_table(best_value, height) : -SCORE_MATE,
             best_value < beta ? score_to_table(best_value, height) : SCORE_MATE, eval_to_store);
  return best_value;
}
