// The evaluation entry point: cached material and pawn scores, the board's
// piece-square sums and the dynamic terms, blended by the game phase.
#include "eval/evaluate.h"

#include "board/exchange.h"
#include "board/move.h"
#include "board/movegen.h"
#include "board/squares.h"
#include "board/values.h"
#include "eval/terms.h"
#include "eval/trace.h"
#include "ground/options.h"

// Computes the static score of a position in White's view and turns it to the side to move at the
// end. eval_core starts from the material and pawn entries, works out how far each side's
// advantage may count, then adds either a mating score or the positional terms to separate opening
// and endgame sums. The phase blends the two sums, and the multiplier of the side that is ahead
// scales the result. evaluate and evaluate_traced share this template, so a trace follows the same
// steps. evaluation_init must run first, since it fills the tables and weights the terms read.
uint64_t square_bit[64];
int activity_weight = 256;
int king_weight = 256;
int pawn_activity_weight = 256;

namespace {

constexpr int TEMPO = 10;

// Maps a square to its bit on a 64-square board by taking 4 off file and rank: B8 has file 5 and
// rank 11, so its bit is 1 + 8 * 7 = 57.
constexpr uint64_t sq64_bit(int square) { return uint64_t{1} << ((square & 15) - 4 + 8 * ((square >> 4) - 4)); }
// The squares where a bishop of the side can be shut in by enemy pawns.
constexpr uint64_t WHITE_TRAP_SQUARES =
    sq64_bit(A7) | sq64_bit(B8) | sq64_bit(H7) | sq64_bit(G8) | sq64_bit(A6) | sq64_bit(H6);
constexpr uint64_t BLACK_TRAP_SQUARES =
    sq64_bit(A2) | sq64_bit(B1) | sq64_bit(H2) | sq64_bit(G1) | sq64_bit(A3) | sq64_bit(H3);

bool has(const board& b, int square, int piece) { return b.piece_at[square] == piece; }

bool man_pair(const board& b, int square1, int piece1, int square2, int piece2) {
  return has(b, square1, piece1) && has(b, square2, piece2);
}

// A centre pawn on its home square, blocked, in front of its own bishop.
bool blocked_centre_pawn(const board& b, int pawn_square, int bishop_square, int pawn, int bishop,
                         int push) {
  // A man of either colour in front of the pawn counts as a block.
  return has(b, pawn_square, pawn) && b.piece_at[pawn_square + push] != EMPTY &&
         has(b, bishop_square, bishop);
}

// A king that has stepped aside without castling, shutting its rook in.
bool rook_shut_in(const board& b, int king, int k1, int k2, int rook, int r1, int r2, int r3) {
  // Callers pass the same square as k2 and r3, so a rook there matters only when the king is on
  // k1.
  return (has(b, k1, king) || has(b, k2, king)) &&
         (has(b, r1, rook) || has(b, r2, rook) || has(b, r3, rook));
}

// A tenth of the summed exchange values of the promotion pushes that gain something; pushes that
// lose or break even add nothing, so a bad one cannot cancel a good one.
int side_promotion_threats(const board& b, int colour) {
  move_list list;
  list_promotion_pushes(list, b, colour);
  int sum = 0;
  for (int i = 0; i < list.count; i++) {
    const int move = list.moves[i];
    // Accepts a single setting of the two promotion bits, so the other choices for the same push
    // are not added again.
    if (!move_is_promotion(move) || ((move >> 12) & 3) != 3) continue;
    const int value = exchange_value(move, b, 0);
    if (value > 0) sum += value;
  }
  return sum / 10;
}

// Stores the change since the "before" values, which is why eval_core saves both sums ahead of
// each step.
void record(eval_breakdown* trace, int term, int opening_before, int endgame_before,
            int opening, int endgame) {
  trace->computed[term] = true;
  trace->opening[term] = opening - opening_before;
  trace->endgame[term] = endgame - endgame_before;
}

// The whole evaluation. With a trace, the material and pawn entries are
// computed afresh instead of being taken from (and stored in) the caches, and
// every step is written down; without one the trace code compiles away.
template <bool TRACE>
int eval_core(const board& b, int thread, eval_breakdown* trace) {
  uint64_t pawn_attacks[2];
  eval_pawn_attacks(b, pawn_attacks);

  material_entry mat_info;
  pawn_entry pawn_info;
  if constexpr (TRACE) {
    *trace = eval_breakdown{};
    material_compute(mat_info, b);
    pawn_compute(pawn_info, b);
  } else {
    material_lookup(mat_info, b, thread);
    pawn_lookup(pawn_info, b, thread);
  }
  int opening = mat_info.opening + pawn_info.opening;
  int endgame = mat_info.endgame + pawn_info.endgame;
  if constexpr (TRACE) {
    record(trace, TERM_MATERIAL, 0, 0, mat_info.opening, mat_info.endgame);
    record(trace, TERM_PAWN_STRUCTURE, 0, 0, pawn_info.opening, pawn_info.endgame);
    trace->endgame_code = mat_info.endgame_code;
    trace->phase = mat_info.phase;
    trace->table_mul[WHITE] = mat_info.mul[WHITE];
    trace->table_mul[BLACK] = mat_info.mul[BLACK];
  }

  int mul[2] = {mat_info.mul[WHITE], mat_info.mul[BLACK]};
  eval_draw_scaling(b, mat_info, pawn_info, mul);
  // The draw rules write their multipliers outright, so this cap keeps them from raising a side:
  // if the material entry says 0 and a rule wrote 1, the result is 0 again.
  for (int c = 0; c < 2; c++) {
    if (mul[c] > mat_info.mul[c]) mul[c] = mat_info.mul[c];
  }
  if constexpr (TRACE) {
    trace->scaled_mul[WHITE] = mul[WHITE];
    trace->scaled_mul[BLACK] = mul[BLACK];
  }
  // With both multipliers at 0 any sum would scale to 0, so the remaining terms are not worked
  // out.
  if (mul[WHITE] == 0 && mul[BLACK] == 0) {
    if constexpr (TRACE) trace->stop = TRACE_STOP_NO_WINNER;
    return 0;
  }

  int o0 = opening, e0 = endgame;
  // A mating score is added to the material and pawn sums and replaces only the terms in the block
  // below.
  const bool mating = eval_mating(b, mat_info, opening, endgame);
  if constexpr (TRACE) {
    if (mating) {
      record(trace, TERM_MATING, o0, e0, opening, endgame);
      trace->stop = TRACE_STOP_MATING;
    }
  }
  if (!mating) {
    opening += b.pst_opening;
    endgame += b.pst_endgame;
    if constexpr (TRACE) record(trace, TERM_PIECE_SQUARE, o0, e0, opening, endgame);

    o0 = opening, e0 = endgame;
    // Needs the pawn attacks computed at the top: squares guarded by enemy pawns are not safe for
    // the pieces.
    eval_piece_activity(b, mat_info, pawn_info, pawn_attacks, opening, endgame);
    if constexpr (TRACE) record(trace, TERM_ACTIVITY, o0, e0, opening, endgame);

    o0 = opening, e0 = endgame;
    eval_king_safety(b, mat_info, opening, endgame);
    if constexpr (TRACE) record(trace, TERM_KING_SAFETY, o0, e0, opening, endgame);

    o0 = opening, e0 = endgame;
    eval_passed_pawns(b, pawn_info, opening, endgame);
    if constexpr (TRACE) record(trace, TERM_PASSED_PAWNS, o0, e0, opening, endgame);

    o0 = opening, e0 = endgame;
    eval_patterns(b, opening, endgame);
    if constexpr (TRACE) record(trace, TERM_PATTERNS, o0, e0, opening, endgame);

    o0 = opening, e0 = endgame;
    // Added to both sums, so the threats weigh the same in any phase.
    const int threats = eval_promotion_threats(b, pawn_info);
    opening += threats;
    endgame += threats;
    if constexpr (TRACE) record(trace, TERM_PROMOTION, o0, e0, opening, endgame);

    o0 = opening, e0 = endgame;
    const int tempo = b.side_to_move == WHITE ? TEMPO : -TEMPO;
    opening += tempo;
    endgame += tempo;
    if constexpr (TRACE) record(trace, TERM_TEMPO, o0, e0, opening, endgame);
  }

  const int phase = mat_info.phase;
  // Phase 0 is pure opening and 256 pure endgame: sums of 80 and 40 at phase 64 give (80 * 192 +
  // 40 * 64) / 256 = 70. Division rounds towards zero, so mirrored positions get mirrored scores,
  // which a right shift would not ensure for negative sums.
  int score = (opening * (256 - phase) + endgame * phase) / 256;
  // When this flag is set and the sides' first pieces after the king stand on different square
  // colours, a full multiplier of 16 is halved. Smaller ones are left alone, since they already
  // express a stronger reduction.
  if ((mat_info.flags & 2) &&
      square_colour(b.piece_squares[WHITE][1]) != square_colour(b.piece_squares[BLACK][1])) {
    for (int c = 0; c < 2; c++) {
      if (mul[c] == 16) mul[c] = 8;
    }
  }
  if constexpr (TRACE) {
    trace->total_opening = opening;
    trace->total_endgame = endgame;
    trace->blended = score;
    trace->final_mul[WHITE] = mul[WHITE];
    trace->final_mul[BLACK] = mul[BLACK];
  }
  // Only the side that is ahead is scaled: 200 for White with multiplier 8 becomes 100, whatever
  // Black's multiplier is.
  if (score > 0) {
    score = score * mul[WHITE] / 16;
  } else if (score < 0) {
    score = score * mul[BLACK] / 16;
  }
  // Scores at the bound itself are not mate scores, so the clamp keeps a static score from being
  // read as a mate distance.
  if (score > SCORE_MATE_BOUND) score = SCORE_MATE_BOUND;
  if (score < -SCORE_MATE_BOUND) score = -SCORE_MATE_BOUND;
  if constexpr (TRACE) trace->white_score = score;
  return b.side_to_move == WHITE ? score : -score;
}

}  // namespace

// Turns a percentage into 256ths, rounded to the nearest: 100 gives 256 and 33 gives 84. Clamping
// first limits the weight to 0 to 1024.
int eval_weight_of(int option_value) {
  if (option_value < 0) option_value = 0;
  if (option_value > 400) option_value = 400;
  return (option_value * 256 + 50) / 100;
}

// Saturates at the limits, where a plain cast could turn a large score into one of the opposite
// sign.
int16_t score_to_int16(int value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

// A square attacked by two pawns is a single bit here, so this tells where pawns attack but not
// how often.
void eval_pawn_attacks(const board& b, uint64_t pawn_attacks[2]) {
  for (int colour = WHITE; colour <= BLACK; colour++) {
    const uint64_t pawns = b.pawn_map[colour];
    pawn_attacks[colour] = pawn_captures_west(pawns, colour) | pawn_captures_east(pawns, colour);
  }
}

// Charges are in White's view, so White's troubles lower the sums and Black's raise them. Trapped
// bishops count in both stages, blocked centre pawns and shut-in rooks only in the opening.
void eval_patterns(const board& b, int& opening, int& endgame) {
  // Bishops shut in by enemy pawns: one charge per line of two alternatives.
  // Most positions have no man of the side on any of its trap squares at all.
  int trapped = 0;
  // The mask must contain the bishop squares tested inside the block; a pattern added for a square
  // outside it could be skipped.
  if (b.colour_map[WHITE] & WHITE_TRAP_SQUARES) {
    if (man_pair(b, A7, WHITE_BISHOP, B6, BLACK_PAWN) || man_pair(b, B8, WHITE_BISHOP, C7, BLACK_PAWN))
      trapped -= 100;
    if (man_pair(b, H7, WHITE_BISHOP, G6, BLACK_PAWN) || man_pair(b, G8, WHITE_BISHOP, F7, BLACK_PAWN))
      trapped -= 100;
    if (man_pair(b, A6, WHITE_BISHOP, B5, BLACK_PAWN)) trapped -= 50;
    if (man_pair(b, H6, WHITE_BISHOP, G5, BLACK_PAWN)) trapped -= 50;
  }
  if (b.colour_map[BLACK] & BLACK_TRAP_SQUARES) {
    if (man_pair(b, A2, BLACK_BISHOP, B3, WHITE_PAWN) || man_pair(b, B1, BLACK_BISHOP, C2, WHITE_PAWN))
      trapped += 100;
    if (man_pair(b, H2, BLACK_BISHOP, G3, WHITE_PAWN) || man_pair(b, G1, BLACK_BISHOP, F2, WHITE_PAWN))
      trapped += 100;
    if (man_pair(b, A3, BLACK_BISHOP, B4, WHITE_PAWN)) trapped += 50;
    if (man_pair(b, H3, BLACK_BISHOP, G4, WHITE_PAWN)) trapped += 50;
  }
  opening += trapped;
  endgame += trapped;

  if (blocked_centre_pawn(b, D2, C1, WHITE_PAWN, WHITE_BISHOP, 16)) opening -= 50;
  if (blocked_centre_pawn(b, E2, F1, WHITE_PAWN, WHITE_BISHOP, 16)) opening -= 50;
  if (blocked_centre_pawn(b, D7, C8, BLACK_PAWN, BLACK_BISHOP, -16)) opening += 50;
  if (blocked_centre_pawn(b, E7, F8, BLACK_PAWN, BLACK_BISHOP, -16)) opening += 50;
  if (rook_shut_in(b, WHITE_KING, C1, B1, WHITE_ROOK, A1, A2, B1)) opening -= 50;
  if (rook_shut_in(b, WHITE_KING, F1, G1, WHITE_ROOK, H1, H2, G1)) opening -= 50;
  if (rook_shut_in(b, BLACK_KING, C8, B8, BLACK_ROOK, A8, A7, B8)) opening += 50;
  if (rook_shut_in(b, BLACK_KING, F8, G8, BLACK_ROOK, H8, H7, G8)) opening += 50;
}

int eval_promotion_threats(const board& b, const pawn_entry& pawn_info) {
  int sum = 0;
  // Only a side with a pawn on its seventh rank can have promotion pushes.
  if (pawn_info.flags[WHITE] & 2) sum += side_promotion_threats(b, WHITE);
  // Subtracted because the sum is in White's view.
  if (pawn_info.flags[BLACK] & 2) sum -= side_promotion_threats(b, BLACK);
  return sum;
}

int evaluate(const board& b, int thread) { return eval_core<false>(b, thread, nullptr); }

// The thread number 0 has no effect, as the traced path does not use the caches.
int evaluate_traced(const board& b, eval_breakdown& trace) {
  return eval_core<true>(b, 0, &trace);
}

// The weights are copies, so a changed option takes effect only when this runs again.
void eval_read_weights() {
  activity_weight = eval_weight_of(option_int("Piece Activity"));
  king_weight = eval_weight_of(option_int("King Safety"));
  pawn_activity_weight = eval_weight_of(option_int("Pawn Activity"));
}

// Reads the options, so they must be available before this is called.
void evaluation_init() {
  eval_read_weights();
  for (int i = 0; i < 64; i++) square_bit[i] = uint64_t{1} << i;
  mobility_targets_init();
  king_attack_weights_init();
  mating_tables_init();
}
