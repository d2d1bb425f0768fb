// Endgame knowledge inside the evaluation: draw scaling for endings the
// stronger side can hardly win, and the mating scores of won endings.
#include <initializer_list>

#include "board/attacks.h"
#include "board/squares.h"
#include "eval/terms.h"

// Recognises endings by the code and flags of the material entry and answers in two ways:
// multipliers in sixteenths that shrink a side's advantage, and a mating score that rewards
// driving the losing king to the edge. eval_draw_scaling first tests the pawns of both sides, then
// finds the pawn's owner by code, lets draw_list turn the board to that side's view and asks the
// matching rule. eval_mating reads tables that mating_tables_init must have filled. Squares hold
// the file in the low four bits and the rank above, both running from 4 to 11, and 0 ends a square
// list.
int edge_near[64];
int edge_far[64];
int corner_bn[64];

namespace {

// Both tables are indexed by file and by rank, and the two entries are added. Only FAR_EDGE sets
// the corner apart from its neighbours: 35 + 35 = 70 there, against 50 in edge_near.
constexpr int NEAR_EDGE[8] = {25, 25, 15, 5, 5, 15, 25, 25};
constexpr int FAR_EDGE[8] = {35, 25, 15, 5, 5, 15, 25, 35};

inline int file_of(int square) { return square & 15; }
inline int rank_of(int square) { return square >> 4; }
inline int distance(int a, int b) { return square_distance(a, b); }

// Whether `square` lies strictly between `from` and `to` on one line.
bool square_between(int from, int to, int square) {
  const int step = delta_ray_step(to - from);
  // The step from `from` must be the same towards both squares, so a man on the line but behind
  // `from` does not count.
  if (step == 0 || delta_ray_step(square - from) != step) return false;
  return distance(from, square) < distance(from, to);
}

// Whether a bishop on `bishop` covers `target` along a diagonal that the
// defending king on `king` does not block.
bool bishop_controls(int bishop, int target, int king) {
  if (target == bishop) return true;
  if ((delta_attack_mask(target - bishop) & BISHOP_BIT) == 0) return false;
  return !square_between(bishop, target, king);
}

// The pawn's path: every square in front of it up to the last rank.
bool bishop_stops_pawn(int pawn, int bishop, int king) {
  // Starts one step ahead of the pawn, since its own square is not part of the path; one
  // controlled square is enough.
  for (int t = pawn + 16; rank_of(t) <= 11; t += 16) {
    if (bishop_controls(bishop, t, king)) return true;
  }
  return false;
}

bool is_any(int square, int a, int b) { return square == a || square == b; }

// The list holds the pawn side's king, the pawn, the other king and the queen; stm is 0 when the
// pawn's side is to move. The rule holds only while the queen's king is more than e from A8: with
// the pawn's king on B7 and its side to move, e is 3, so the distance must be at least 4.
bool kqkp_a7(const int list[], int stm) {
  const int king = list[0], defender = list[2], queen = list[3];
  int e;
  if (is_any(king, B7, B8)) {
    e = stm == 0 ? 3 : 4;
  } else if (king == A8 || (is_any(king, C7, C8) && queen != A8)) {
    if (stm == 1 && file_of(queen) != file_of(B1)) return false;
    e = 4;
  } else {
    return false;
  }
  return distance(defender, A8) > e;
}

bool kqkp_c7(const int list[], int stm) {
  const int king = list[0], defender = list[2], queen = list[3];
  // True when the king stands directly behind the pawn as seen from the queen, as with queen H7,
  // pawn C7 and king B7. That raises e by one: with the queen to move it becomes 3 + 1 - 0 = 4.
  const bool on_line = delta_ray_step(C7 - queen) == king - C7;
  const int to_move = stm == 0 ? 1 : 0;
  int e;
  if (king == C8) {
    e = stm == 1 ? 5 : 4;
  } else if (is_any(king, B7, B8)) {
    e = 3 + (on_line ? 1 : 0) - to_move;
  } else if (is_any(king, D7, D8)) {
    e = 4 + (on_line ? 1 : 0) - to_move;
  } else if (is_any(king, A7, A8) && queen != C8) {
    if (stm == 1 && file_of(queen) != file_of(B1)) return false;
    e = 3;
  } else if (is_any(king, E7, E8) && queen != C8) {
    if (stm == 1 && file_of(queen) != file_of(D1)) return false;
    e = 4;
  } else {
    return false;
  }
  return distance(defender, C8) > e;
}

// Rule of an endgame code, applied to the draw list of the side with the pawn.
bool rule_holds(int code, const int list[], int stm) {
  // Codes come in pairs, one for each colour of the pawn's owner. The list is already turned to
  // that owner's view, so both share a rule.
  switch (code) {
    case 15:
    case 16:
      return kqkp_draw(list, stm);
    case 18:
    case 19:
      return krkp_draw(list, stm);
    case 25:
    case 26:
      return kbkp_draw(list);
    case 30:
    case 31:
      return knkp_draw(list);
    case 32:
    case 33:
      return knpk_draw(list);
    case 38:
    case 39:
      return krpkr_draw(list);
    case 40:
    case 41:
      return kbpkb_draw(list);
    default:
      return false;
  }
}

// The side that owns the pawn in the endgames that have a rule, -1 otherwise.
int rule_side(int code) {
  // Must name the same codes as rule_holds, because -1 stops eval_draw_scaling before a rule is
  // asked. The colour does not follow from odd or even: 16 and 19 both belong to White.
  switch (code) {
    case 16:
    case 19:
    case 26:
    case 31:
    case 32:
    case 38:
    case 40:
      return WHITE;
    case 15:
    case 18:
    case 25:
    case 30:
    case 33:
    case 39:
    case 41:
      return BLACK;
    default:
      return -1;
  }
}

void pawn_only_scaling(const board& b, const material_entry& mat_info,
                       const pawn_entry& pawn_info, int me, int mul[2]) {
  const int o = me ^ 1;
  const int cflags = mat_info.cflags[me];
  const int single = pawn_info.single_file[me];
  const int their_king = b.piece_squares[o][0];
  if ((cflags & 1) && single != 0) {
    const int f = single & 15;
    if (f == 4 || f == 11) {
      // The promotion corner of an edge pawn: with the enemy king on or beside it and no own
      // bishop of its colour, the multiplier drops to 0.
      const int q = square_make(f, me == WHITE ? 11 : 4);
      if (distance(their_king, q) <= 1 && !bishop_on_colour(b, q, me)) mul[me] = 0;
    }
  }
  if ((cflags & 2) && single != 0) {
    // The low four bits of single are a file and the rest a rank counted from me's side, hence the
    // comparison with relative_rank. A king ahead on that file can be driven off only by a bishop
    // of its square's colour.
    if (file_of(their_king) == (single & 15) &&
        relative_rank(their_king, me) > (single >> 4) &&
        !bishop_on_colour(b, their_king, me))
      mul[me] = 1;
  }
  if (cflags & 4) {
    const int pawn = b.pawn_squares[me][0];
    if (file_of(their_king) == file_of(pawn) &&
        relative_rank(their_king, me) > relative_rank(pawn, me) &&
        relative_rank(pawn, me) < 10)
      mul[me] = 1;
  }
}

// The result is positive when White wins. The large bases keep v above SCORE_DECISIVE: the lowest
// edge_near value is 10 and the kings are at most 7 apart, so 10 - 70 + 15080 = 15020. With base
// 80 the minimum is still 20, which matters because eval_mating takes 0 for "no mating ending".
int mating_score(const board& b, const material_entry& mat_info) {
  const int code = mat_info.endgame_code;
  int w;
  switch (code) {
    case 8:
    case 10:
    case 13:
    case 20:
    case 23:
      w = WHITE;
      break;
    case 9:
    case 11:
    case 14:
    case 21:
    case 24:
      w = BLACK;
      break;
    default:
      return 0;
  }
  const int winner = b.piece_squares[w][0];
  const int loser = b.piece_squares[w ^ 1][0];
  const int s = square_to_sq64[loser];
  const int d = distance(loser, winner);
  int v;
  switch (code) {
    case 8:
    case 9:
    case 10:
    case 11:
      v = edge_near[s] - 10 * d + 15080;
      break;
    case 13:
    case 14:
      v = edge_near[s] - 10 * d + 80;
      break;
    case 20:
    case 21: {
      const bool dark = square_colour(b.piece_squares[w][1]) == 0;
      // corner_bn favours the corners at indices 0 and 63; s ^ 7 mirrors the files, so a bishop on
      // the other colour favours 7 and 56.
      v = corner_bn[dark ? s : s ^ 7] - 5 * d + 15050;
      break;
    }
    default: {
      const int first = b.piece_squares[w][1], second = b.piece_squares[w][2];
      // Two pieces on squares of one colour get no mating score, and the evaluation goes on with
      // its positional terms.
      if (square_colour(first) == square_colour(second)) return 0;
      v = edge_far[s] - 10 * d + 15080;
      break;
    }
  }
  return w == WHITE ? v : -v;
}

}  // namespace

void mating_tables_init() {
  for (int i = 0; i < 64; i++) {
    const int f = i & 7, r = i >> 3;
    edge_near[i] = NEAR_EDGE[f] + NEAR_EDGE[r];
    edge_far[i] = FAR_EDGE[f] + FAR_EDGE[r];
    corner_bn[i] = 0;
  }
  // Walks one quarter of the board and mirrors it into the other three, at full value across the
  // diagonal and half value beside it: f = r = 0 puts 70 at indices 0 and 63, and 35 at 7 and 56.
  for (int f = 0; f <= 3; f++) {
    for (int r = 0; r <= 3; r++) {
      const int a = FAR_EDGE[f] + FAR_EDGE[r];
      corner_bn[8 * r + f] = a;
      corner_bn[8 * r + 7 - f] = a / 2;
      corner_bn[8 * (7 - r) + f] = a / 2;
      corner_bn[8 * (7 - r) + 7 - f] = a;
    }
  }
}

bool bishop_on_colour(const board& b, int square, int colour) {
  const int bishop = BISHOP_BIT | colour_flag(colour);
  const int wanted = square_colour(square);
  // Starts at entry 1 because entry 0 is the king.
  for (const int* p = b.piece_squares[colour] + 1; *p != 0; p++) {
    if (b.piece_at[*p] == bishop && square_colour(*p) == wanted) return true;
  }
  return false;
}

// Lists the king, pieces and pawns of `colour`, then those of the other side, so a piece beside
// the pawn moves the later entries: the pawn is list[1] in kqkp_draw but list[2] in krpkr_draw.
void draw_list(const board& b, int colour, int list[DRAW_LIST_SIZE]) {
  int n = 0;
  for (int side : {colour, colour ^ 1}) {
    for (const int* p = b.piece_squares[side]; *p != 0; p++) list[n++] = *p;
    for (const int* p = b.pawn_squares[side]; *p != 0; p++) list[n++] = *p;
  }
  list[n] = 0;
  int flip = 0;
  // Mirrors the board so that the owner's first pawn stands on files 4 to 7 and moves up. That is
  // why the rules can name A7 and C7 alone: Black's pawn on H2 becomes A7.
  if (b.pawn_squares[colour][0] != 0 && file_of(b.pawn_squares[colour][0]) >= 8) flip ^= 0x0F;
  if (colour == BLACK) flip ^= 0xF0;
  for (int i = 0; i < n; i++) list[i] ^= flip;
}

bool kqkp_draw(const int list[], int stm) {
  const int pawn = list[1];
  if (pawn == A7) return kqkp_a7(list, stm);
  if (pawn == C7) return kqkp_c7(list, stm);
  return false;
}

// Counts in h the moves the pawn's side needs to promote with its king's help, and holds when the
// rook's king is farther than that from the promotion square q. With king D7, pawn C6, rook H1 and
// the pawn's side to move, h = 1 + 2 - 1 - 1 = 1, so that king must be at least 2 from C8.
bool krkp_draw(const int list[], int stm) {
  const int king = list[0], pawn = list[1], defender = list[2], rook = list[3];
  const int q = square_make(file_of(pawn), 11);
  const int gap = distance(king, pawn);
  if (gap != 1) {
    int rank_gap = rank_of(king) - rank_of(pawn);
    if (rank_gap < 0) rank_gap = -rank_gap;
    if (gap != 2 || rank_gap > 1) return false;
    // At gap 2 with ranks at most one apart, the files differ by two, so the average is the file
    // between them; with the rook's side to move, the rook must stand on it.
    if (stm == 1 && file_of(rook) != (file_of(king) + file_of(pawn)) / 2) return false;
  }
  int h = distance(king, q) + distance(pawn, q);
  if (king == q) h++;
  // A king directly in front of its pawn must step aside, which costs a move; on the edge file the
  // rule gives up.
  if (king == pawn + 16) {
    if (file_of(pawn) == 4) return false;
    h++;
  }
  if (file_of(rook) != file_of(pawn) && rank_of(rook) != 11) h--;
  if (stm == 0) h--;
  return h < distance(defender, q);
}

bool kbkp_draw(const int list[]) { return bishop_stops_pawn(list[1], list[3], list[2]); }

bool knkp_draw(const int list[]) {
  const int pawn = list[1], knight = list[3];
  const int f = file_of(pawn);
  // On an edge file the corner does not count, so the knight must reach the path before it.
  const int last = (f == 4 || f == 11) ? 10 : 11;
  for (int t = pawn + 16; rank_of(t) <= last; t += 16) {
    if (t == knight || (delta_attack_mask(t - knight) & KNIGHT_BIT)) return true;
  }
  return false;
}

bool knpk_draw(const int list[]) { return list[2] == A7 && distance(list[3], A8) <= 1; }

bool krpkr_draw(const int list[]) {
  const int king = list[0], rook = list[1], pawn = list[2], defender = list[3];
  const int their_rook = list[4];
  const int q = square_make(file_of(pawn), 11);
  if (defender == q) return file_of(pawn) < file_of(their_rook);
  if (file_of(defender) == file_of(pawn) && rank_of(defender) > rank_of(pawn)) return true;
  if (rook == q && rank_of(pawn) == 10 && is_any(defender, G7, H7) &&
      file_of(their_rook) == file_of(pawn)) {
    // A rook on ranks 4 to 6 lets the rule hold with the pawn's king 2 away; from rank 7 upwards
    // it takes 3.
    const int needed = rank_of(their_rook) < 7 ? 1 : 2;
    return distance(king, pawn) > needed;
  }
  return false;
}

bool kbpkb_draw(const int list[]) {
  const int bishop = list[1], pawn = list[2], defender = list[3], theirs = list[4];
  // Bishops on the same colour void the rule, even if the defender's bishop covers the path.
  if (square_colour(bishop) == square_colour(theirs)) return false;
  return bishop_stops_pawn(pawn, theirs, defender);
}

void eval_draw_scaling(const board& b, const material_entry& mat_info,
                       const pawn_entry& pawn_info, int mul[2]) {
  pawn_only_scaling(b, mat_info, pawn_info, WHITE, mul);
  pawn_only_scaling(b, mat_info, pawn_info, BLACK, mul);
  const int side = rule_side(mat_info.endgame_code);
  if (side < 0) return;
  int list[DRAW_LIST_SIZE];
  draw_list(b, side, list);
  const int stm = b.side_to_move == side ? 0 : 1;
  // Writes 1 to both sides whatever was there; the caller caps the result by the material entry's
  // multipliers.
  if (rule_holds(mat_info.endgame_code, list, stm)) mul[WHITE] = mul[BLACK] = 1;
}

// Adds v to both stages alike, so the phase blend cannot dilute it. True tells the caller to skip
// the positional terms.
bool eval_mating(const board& b, const material_entry& mat_info, int& opening,
                 int& endgame) {
  const int v = mating_score(b, mat_info);
  opening += v;
  endgame += v;
  return v != 0;
}
