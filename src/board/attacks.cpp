// The attack tables and the attack, check and pin tests.
#include "board/attacks.h"

#include "board/check_info.h"
#include "board/sliders.h"

// Decides whether a square is attacked, who gives check, what is pinned and which men can come
// next to a king, chiefly by looking up the difference target minus start, plus 119.
// attack_tables_init fills the tables and has to run before the tests, which only read them. A
// mask lookup tells whether a kind of man could attack over a difference on an empty board;
// blockers are then handled by walking the step or by intersecting with attack_sources. Full check
// detection and the single-square test share men_attack for pieces and look for pawns separately.
int ray_step[239];
// Unlike ray_step, this also holds the knight steps, so a walk along a knight's move arrives after
// one step.
int attack_step[239];
int attack_mask[239];
int step_sliders[35];
uint64_t line_beyond[8][64];
uint64_t knight_reach_bits[64];
uint64_t king_reach_bits[64];
int approach_kind[256];
int approach_count[4][256];
// At most two displacements and a closing 0, so readers can walk a row without its count.
int approach_moves[4][256][4];
uint64_t approach_targets[64][4][64];

namespace {

const int* const approach_steps[4] = {knight_steps, bishop_steps, rook_steps, queen_steps};

void slider_lines(const int* steps, int bit) {
  for (int i = 0; steps[i] != 0; i++) {
    int s = steps[i];
    step_sliders[s + 17] |= bit;
    // Seven steps cross the whole board, and 17 * 7 + 119 = 238 is the last index. No two line
    // steps share a multiple this short, so no entry is overwritten by another line.
    for (int n = 1; n <= 7; n++) {
      ray_step[s * n + 119] = s;
      attack_step[s * n + 119] = s;
      attack_mask[s * n + 119] |= bit;
    }
  }
}

void approach_add(int kind, int diff, int displacement) {
  int* row = approach_moves[kind][diff + 119];
  int& count = approach_count[kind][diff + 119];
  for (int i = 0; i < count; i++) {
    if (row[i] == displacement) return;
  }
  // Once a row has two entries, further displacements are dropped, which keeps room for the
  // closing 0.
  if (count < 2) row[count++] = displacement;
}

// Collects the displacements that take a man of this kind from s to a square next to t, ignoring
// occupancy; a slider contributes only the first such square in each direction.
void approach_from(int kind, int s, int t) {
  const int* steps = approach_steps[kind];
  for (int i = 0; steps[i] != 0; i++) {
    if (kind == 0) {
      int m = s + steps[i];
      if (square_on_board(m) && square_distance(m, t) == 1) approach_add(kind, t - s, steps[i]);
      continue;
    }
    for (int m = s + steps[i]; square_on_board(m); m += steps[i]) {
      if (square_distance(m, t) == 1) {
        approach_add(kind, t - s, m - s);
        break;
      }
    }
  }
}

void approach_init() {
  // Kings, pawns and empty squares keep -1, which piece_approaches_king turns into false.
  for (int code = 0; code < 256; code++) approach_kind[code] = -1;
  approach_kind[WHITE_KNIGHT] = approach_kind[BLACK_KNIGHT] = 0;
  approach_kind[WHITE_BISHOP] = approach_kind[BLACK_BISHOP] = 1;
  approach_kind[WHITE_ROOK] = approach_kind[BLACK_ROOK] = 2;
  approach_kind[WHITE_QUEEN] = approach_kind[BLACK_QUEEN] = 3;
  for (int kind = 0; kind < 4; kind++) {
    for (int row = 0; row < 256; row++) {
      approach_count[kind][row] = 0;
      for (int& entry : approach_moves[kind][row]) entry = 0;
    }
  }
  // Rows keep the first displacements they meet, so the order of these loops and of the step lists
  // decides which ones survive.
  for (int t64 = 0; t64 < 64; t64++) {
    for (int s64 = 0; s64 < 64; s64++) {
      for (int kind = 0; kind < 4; kind++) approach_from(kind, sq64_to_square[s64], sq64_to_square[t64]);
    }
  }
  // Every row keeps at most two displacements, so entry 2 or earlier ends it.
  for (int kind = 0; kind < 4; kind++) {
    for (int row = 0; row < 256; row++) approach_moves[kind][row][approach_count[kind][row]] = 0;
  }
  // The same displacements as destinations on the board, per king square and start square.
  for (int t64 = 0; t64 < 64; t64++) {
    for (int kind = 0; kind < 4; kind++) {
      for (int s64 = 0; s64 < 64; s64++) {
        const int from = sq64_to_square[s64];
        uint64_t targets = 0;
        for (const int* d = approach_moves[kind][sq64_to_square[t64] - from + 119]; *d != 0; d++) {
          // A row is shared by all pairs of squares with the same difference, so a displacement
          // found from another start may leave the board from this one.
          if (square_on_board(from + *d)) targets |= uint64_t{1} << square_to_sq64[from + *d];
        }
        approach_targets[t64][kind][s64] = targets;
      }
    }
  }
}

// Whether a man on one of the squares (sq64 bits, from attack_sources) attacks the square.
bool men_attack(const board& b, uint64_t sources, int square) {
  for (; sources != 0; sources &= sources - 1) {
    const int s = sq64_to_square[__builtin_ctzll(sources)];
    // The mask holds kind bits without colour, so callers must already have narrowed the sources
    // to one colour.
    if (b.piece_at[s] & delta_attack_mask(square - s)) return true;
  }
  return false;
}

// The count stops at 2, leaving the third array entry for the zero that attack_state_fill writes
// after the last checker.
void attack_record(attack_state& attack, int square, int step) {
  if (attack.checker_count >= 2) return;
  attack.checker_square[attack.checker_count] = square;
  attack.checker_step[attack.checker_count] = step;
  attack.checker_count++;
}

}  // namespace

void attack_tables_init() {
  // The masks are built up with OR, so they must start from zero.
  for (int i = 0; i < 239; i++) ray_step[i] = attack_step[i] = attack_mask[i] = 0;
  for (int& entry : step_sliders) entry = 0;
  // PAWN_BITS strips the colour flag, which would otherwise match every man of that colour.
  attack_mask[-17 + 119] |= BLACK_PAWN & PAWN_BITS;
  attack_mask[-15 + 119] |= BLACK_PAWN & PAWN_BITS;
  attack_mask[15 + 119] |= WHITE_PAWN & PAWN_BITS;
  attack_mask[17 + 119] |= WHITE_PAWN & PAWN_BITS;
  for (int i = 0; knight_steps[i] != 0; i++) {
    attack_step[knight_steps[i] + 119] = knight_steps[i];
    attack_mask[knight_steps[i] + 119] |= KNIGHT_BIT;
  }
  slider_lines(bishop_steps, BISHOP_BIT);
  slider_lines(rook_steps, ROOK_BIT);
  for (int i = 0; king_steps[i] != 0; i++) attack_mask[king_steps[i] + 119] |= KING_BIT;
  approach_init();
  for (int i = 0; queen_steps[i] != 0; i++) {
    const int step = queen_steps[i];
    for (int q = 0; q < 64; q++) {
      uint64_t bits = 0;
      for (int t = sq64_to_square[q] + step; square_on_board(t); t += step) bits |= uint64_t{1} << square_to_sq64[t];
      line_beyond[line_index(step)][q] = bits;
    }
  }
  for (int q = 0; q < 64; q++) {
    uint64_t bits = 0;
    for (int i = 0; knight_steps[i] != 0; i++) {
      const int t = sq64_to_square[q] + knight_steps[i];
      if (square_on_board(t)) bits |= uint64_t{1} << square_to_sq64[t];
    }
    knight_reach_bits[q] = bits;
    bits = 0;
    for (int i = 0; king_steps[i] != 0; i++) {
      const int t = sq64_to_square[q] + king_steps[i];
      if (square_on_board(t)) bits |= uint64_t{1} << square_to_sq64[t];
    }
    king_reach_bits[q] = bits;
  }
  slider_tables_init();
  check_tables_init();
}

int attack_state_fill(attack_state& attack, const board& b) {
  int me = b.side_to_move;
  int opp = me ^ 1;
  // Entry 0 is the king because the piece list is sorted by falling class.
  int king = b.piece_squares[me][0];
  int pawn = pawn_of_colour[opp];
  int f = pawn_push[opp];
  attack.checker_count = 0;
  // The opposing pawn stands one push back and one file aside. For a black pawn f is -16, so a
  // king on 72 is hit from 89 and 87, differences -17 and -15.
  if (b.piece_at[king - f + 1] == pawn) attack_record(attack, king - f + 1, 0);
  if (b.piece_at[king - f - 1] == pawn) attack_record(attack, king - f - 1, 0);
  // Only men on the squares the king's lines and knight steps first meet can give
  // check; the list is walked, for its order, only when one of them does.
  const uint64_t sources =
      attack_sources(b.occupied, square_to_sq64[king]) & piece_men(b, opp);
  if (men_attack(b, sources, king)) {
    // Starts at 1 to pass over the opposing king.
    for (int i = 1; b.piece_squares[opp][i] != 0; i++) {
      int s = b.piece_squares[opp][i];
      if (((sources >> square_to_sq64[s]) & 1) == 0) continue;
      int code = b.piece_at[s];
      if ((code & delta_attack_mask(king - s)) == 0) continue;
      // The lookup gives the step from checker to king; negated, it leads from the king out to the
      // checker. A rook with king - s = 48 is recorded with -16, a knight with 0.
      attack_record(attack, s, (code & QUEEN_BITS) ? -delta_ray_step(king - s) : 0);
    }
  }
  attack.checker_square[attack.checker_count] = 0;
  attack.checker_step[attack.checker_count] = 0;
  return attack.checker_count;
}

// Occupancy is taken as it stands, so a man about to move away still blocks the lines behind it.
bool square_attacked(const board& b, int square, int colour) {
  int pawn = pawn_of_colour[colour];
  int f = pawn_push[colour];
  if (b.piece_at[square - f + 1] == pawn || b.piece_at[square - f - 1] == pawn) return true;
  return men_attack(b, attack_sources(b.occupied, square_to_sq64[square]) & piece_men(b, colour), square);
}

// Walks from the square to the king, then away from it: the first man beyond must be an enemy
// slider that moves along this line. Both walks end at the border, since EDGE is not EMPTY.
bool square_shields_king(const board& b, int square, int colour) {
  int king = b.piece_squares[colour][0];
  int u = delta_ray_step(king - square);
  if (u == 0) return false;
  int t = square + u;
  while (b.piece_at[t] == EMPTY) t += u;
  if (t != king) return false;
  t = square - u;
  while (b.piece_at[t] == EMPTY) t -= u;
  int code = b.piece_at[t];
  return (code & colour_flag(colour ^ 1)) != 0 && (code & step_sliders[u + 17]) != 0;
}

// The two squares must be equal or joined by a line or knight step; otherwise the step is 0 and
// the walk never advances. Neither end square is tested.
bool ray_is_clear(const board& b, int from, int to) {
  int step = delta_attack_step(to - from);
  for (int t = from + step; t != to; t += step) {
    if (b.piece_at[t] != EMPTY) return false;
  }
  return true;
}

bool path_crosses(const board& b, int from, int to, int piece, int square) {
  if ((piece & delta_attack_mask(square - from)) == 0) return false;
  int step = delta_ray_step(to - from);
  if (step == 0) return false;
  for (int t = from + step;; t += step) {
    // Tested before occupancy, so the square counts as crossed even when a man stands on it or it
    // is the destination.
    if (t == square) return true;
    if (t == to || b.piece_at[t] != EMPTY) return false;
  }
}

// Tells whether the piece, taken as standing on from, attacks to once vacated is empty; the board
// itself is not changed.
bool attacks_through(const board& b, int from, int vacated, int to, int piece, int colour) {
  if (piece & PAWN_BITS) {
    int f = pawn_push[colour];
    return from == to - f + 1 || from == to - f - 1;
  }
  if ((piece & delta_attack_mask(to - from)) == 0) return false;
  if (piece & (KNIGHT_BIT | KING_BIT)) return true;
  int step = delta_attack_step(to - from);
  for (int t = from + step; t != to; t += step) {
    if (b.piece_at[t] != EMPTY && t != vacated) return false;
  }
  return true;
}

// Only the stored displacements are tried, so false does not prove that every square beside the
// king is out of reach.
bool piece_approaches_king(const board& b, int piece, int from, int king) {
  const int kind = approach_kind[piece];
  if (kind < 0) return false;
  const int q = square_to_sq64[from];
  const uint64_t targets = approach_targets[square_to_sq64[king]][kind][q];
  // A knight's destinations are one step away; a slider's line to one must be clear up
  // to it (the destination itself may hold a man), which is being in the slider's reach.
  if (kind == 0 || targets == 0) return targets != 0;
  uint64_t reach = 0;
  // Kind 1 takes the diagonals, kind 2 the straight lines, and kind 3 passes both conditions.
  if (kind != 2) reach |= diagonal_reach(b.occupied, q);
  if (kind != 1) reach |= straight_reach(b.occupied, q);
  return (reach & targets) != 0;
}
