// Material signatures: balance, phase, endgame codes and draw-scaling factors
// derived from the piece counts, cached per thread.
#include "eval/material.h"

#include <cstring>

#include "board/squares.h"
#include "eval/terms.h"
#include "ground/options.h"
#include "ground/util.h"

namespace {

constexpr int MATERIAL_TABLE_SLOTS = 256;

// Each thread index has a row of its own, so threads that pass different indices never share a
// slot. A new signature simply overwrites whatever its slot held.
material_entry material_table[MAX_THREADS][MATERIAL_TABLE_SLOTS];
// Works as an index mask because the slot count is a power of two: 256 - 1 = 255 keeps the low
// eight bits of the key.
uint32_t material_index_mask = MATERIAL_TABLE_SLOTS - 1;

int material_weight = 256;
// Pawn, knight, bishop, rook, queen, bishop pair.
int piece_weight[6] = {256, 256, 256, 256, 256, 256};

// The order must match the first five entries of piece_weight, which material_table_init fills by
// the same index. The sixth entry, the bishop pair, is changed only through
// material_set_piece_weight.
const char* const PIECE_OPTIONS[5] = {"Pawn", "Knight", "Bishop", "Rook", "Queen"};
// Opening and endgame values of pawn, knight, bishop, rook, queen.
constexpr int OPENING_VALUE[5] = {80, 320, 325, 500, 975};
constexpr int ENDGAME_VALUE[5] = {90, 330, 335, 500, 1000};
constexpr int BISHOP_PAIR_VALUE = 50;

// Men of one side, kings not counted.
struct side_counts {
  int p, n, b, r, q;
  int total() const { return p + n + b + r + q; }
  int minors() const { return n + b; }
  int majors() const { return 2 * q + r; }
  // Measures pieces in units of one minor, pawns left out: a rook is 2 and a queen 4, so queen and
  // knight give 2 * 2 + 1 = 5.
  int count() const { return 2 * majors() + minors(); }
};

side_counts counts_of(const board& b, int colour) {
  return {b.kind_count[0 + colour], b.kind_count[2 + colour], b.kind_count[4 + colour],
          b.kind_count[6 + colour], b.kind_count[8 + colour]};
}

// Returns 0 for any balance not listed. Most codes come in mirrored pairs, such as 27 for White's
// bishop and pawn against a bare king and 28 for Black's. material_compute and recognised_draw
// test these numbers, so a renumbering has to reach them too.
int endgame_code_of(const side_counts& w, const side_counts& k) {
  const int wt = w.total(), bt = k.total();
  if (wt == 0 && bt == 0) return 1;
  if (wt == 1 && bt == 0) {
    if (w.b == 1) return 2;
    if (w.n == 1) return 4;
    if (w.p == 1) return 6;
    if (w.r == 1) return 8;
    if (w.q == 1) return 10;
  }
  if (wt == 0 && bt == 1) {
    if (k.b == 1) return 3;
    if (k.n == 1) return 5;
    if (k.p == 1) return 7;
    if (k.r == 1) return 9;
    if (k.q == 1) return 11;
  }
  // With one man a side, a nonzero count already identifies the man. Unlisted pairs such as rook
  // against bishop drop through to 0.
  if (wt == 1 && bt == 1) {
    if (w.q && k.q) return 12;
    if (w.q && k.r) return 13;
    if (w.r && k.q) return 14;
    if (w.q && k.p) return 15;
    if (w.p && k.q) return 16;
    if (w.r && k.r) return 17;
    if (w.r && k.p) return 18;
    if (w.p && k.r) return 19;
    if (w.b && k.b) return 22;
    if (w.b && k.p) return 25;
    if (w.p && k.b) return 26;
    if (w.n && k.n) return 29;
    if (w.n && k.p) return 30;
    if (w.p && k.n) return 31;
  }
  if (wt == 2 && bt == 0) {
    if (w.b == 2) return 23;
    if (w.b == 1 && w.p == 1) return 27;
    if (w.b == 1 && w.n == 1) return 20;
    if (w.n == 1 && w.p == 1) return 32;
  }
  if (wt == 0 && bt == 2) {
    if (k.b == 2) return 24;
    if (k.b == 1 && k.p == 1) return 28;
    if (k.n == 1 && k.b == 1) return 21;
    if (k.n == 1 && k.p == 1) return 33;
  }
  if (wt == 2 && bt == 1) {
    if (w.r == 1 && w.p == 1 && k.r == 1) return 38;
    if (w.b == 1 && w.p == 1 && k.b == 1) return 40;
  }
  if (wt == 1 && bt == 2) {
    if (w.r == 1 && k.r == 1 && k.p == 1) return 39;
    if (w.b == 1 && k.b == 1 && k.p == 1) return 41;
  }
  return 0;
}

// Draw-scaling factor of side `me` (1/16 units) when it is ahead.
int mul_of(const side_counts& me, const side_counts& o) {
  // The factor compares piece strength in minor units, with 16 meaning no scaling. Pawns matter
  // only through the separate cases for none, one and more.
  const int mcnt = me.count();
  int ocnt = o.count();
  if (me.p == 0) {
    if (mcnt == 1) return 0;
    if (mcnt == 2 && me.n == 2) return (ocnt == 0 && o.p > 0) ? 1 : 0;
    // Has to come before the next rule, which would also match (2 - 1 <= 1, no majors) and return
    // 2 instead of 8.
    if (mcnt == 2 && me.b == 2 && ocnt == 1 && o.n == 1) return 8;
    // An edge of at most one minor, with no more than a queen or two rooks, is nearly drawn: rook
    // against bishop is 2 - 1 = 1 and gives 2, while rook against a bare king is 2 - 0 = 2 and
    // keeps 16.
    if (mcnt - ocnt <= 1 && me.majors() <= 2) return 2;
    return 16;
  }
  if (me.p == 1) {
    // The defender is assumed to give up a piece for the pawn.
    if (o.minors() > 0) {
      // The cheapest piece is given up first. Rook and pawn against rook and bishop leaves the
      // defender 3 - 1 = 2, so the edge is 0 and the factor 8.
      ocnt -= 1;
    } else if (o.r > 0) {
      ocnt -= 2;
    } else {
      return 16;
    }
    if (mcnt == 1) return 4;
    if (mcnt == 2 && me.n == 2) return 4;
    if (mcnt - ocnt <= 1 && me.majors() <= 2) return 8;
  }
  return 16;
}

// Bit 1 marks a side with only bishops and pawns, at least one of them a pawn. Bit 2 adds that it
// has at most one bishop and faces a piece, bit 4 marks exactly knight and pawn facing a piece,
// and bit 8 an opponent with a queen and at least one more piece.
int cflags_of(const side_counts& me, const side_counts& o) {
  int flags = 0;
  if (me.total() == me.b + me.p && me.p > 0) {
    flags |= 1;
    if (me.b <= 1 && o.p < o.total()) flags |= 2;
  }
  if (me.total() == 2 && me.n == 1 && me.p == 1 && o.p < o.total()) flags |= 4;
  if (o.q > 0 && o.q + o.r + o.b + o.n > 1) flags |= 8;
  return flags;
}

// One side's weighted material in one stage (0 opening, 1 endgame).
int side_material(const side_counts& s, int stage) {
  const int count[5] = {s.p, s.n, s.b, s.r, s.q};
  const int* value = stage == 0 ? OPENING_VALUE : ENDGAME_VALUE;
  int sum = 0;
  for (int i = 0; i < 5; i++) sum += count[i] * value[i] * piece_weight[i] / 256;
  return sum;
}

}  // namespace

void material_table_init() {
  material_weight = eval_weight_of(option_int("Material"));
  for (int i = 0; i < 5; i++) piece_weight[i] = eval_weight_of(option_int(PIECE_OPTIONS[i]));
  material_index_mask = MATERIAL_TABLE_SLOTS - 1;
  // Cached entries hold scores with the weights already applied, so every change of weight must
  // empty the table.
  material_table_clear();
}

void material_table_clear() { std::memset(material_table, 0, sizeof material_table); }

void material_set_weight(int value) {
  material_weight = eval_weight_of(value);
  material_table_clear();
}

void material_set_piece_weight(int value, int which) {
  // Index 5 is the bishop pair. An index out of range changes no weight, though the table is still
  // cleared.
  if (which >= 0 && which < 6) piece_weight[which] = eval_weight_of(value);
  material_table_clear();
}

// The low key bits choose the slot and the high 32 bits confirm it. The caller receives a copy,
// which stays valid when the slot is later overwritten.
void material_lookup(material_entry& entry, const board& b, int thread) {
  const uint64_t key = b.material_hash_key;
  const uint32_t check = static_cast<uint32_t>(key >> 32);
  material_entry& slot =
      material_table[thread][static_cast<uint32_t>(key) & material_index_mask];
  if (slot.key_check == check) {
    entry = slot;
    return;
  }
  material_compute(entry, b);
  // Must follow material_compute, which sets key_check to 0.
  entry.key_check = check;
  slot = entry;
}

void material_compute(material_entry& entry, const board& b) {
  const side_counts w = counts_of(b, WHITE);
  const side_counts k = counts_of(b, BLACK);
  entry.key_check = 0;

  const int code = endgame_code_of(w, k);
  entry.endgame_code = static_cast<uint8_t>(code);

  int flags = 0;
  // Bit 1 lets recognised_draw go on to its rules; without it that function returns false at once.
  // It covers bare kings, a lone minor, bishop against bishop, and the pawn endings with codes 6,
  // 7, 27 and 28.
  if (w.r + w.q + w.p + k.r + k.q + k.p == 0) {
    if (w.minors() + k.minors() < 2 || code == 22) flags |= 1;
  } else if (code == 6 || code == 7 || code == 27 || code == 28) {
    flags |= 1;
  }
  // Bit 2 needs exactly one bishop each, no other pieces, and pawn counts that differ by at most
  // two. The colours of the bishops' squares are not known from the counts.
  if (w.n + w.r + w.q + k.n + k.r + k.q == 0 && w.b == 1 && k.b == 1 && w.p - k.p >= -2 &&
      w.p - k.p <= 2)
    flags |= 2;
  entry.flags = static_cast<uint8_t>(flags);

  entry.mul[WHITE] = static_cast<uint8_t>(mul_of(w, k));
  entry.mul[BLACK] = static_cast<uint8_t>(mul_of(k, w));
  entry.cflags[WHITE] = static_cast<uint8_t>(cflags_of(w, k));
  entry.cflags[BLACK] = static_cast<uint8_t>(cflags_of(k, w));
  // Overrides the 2 that mul_of gives for queen against queen and rook against rook, so it must
  // come after both calls.
  if (code == 12 || code == 17) entry.mul[WHITE] = entry.mul[BLACK] = 0;

  // The full set of pieces subtracts 4 + 4 + 8 + 8 = 24 and gives phase 0; bare kings give 24.
  // Extra promoted pieces could take it below zero, hence the clamp.
  int phase = 24 - (w.n + k.n) - (w.b + k.b) - 2 * (w.r + k.r) - 4 * (w.q + k.q);
  if (phase < 0) phase = 0;
  // Rescales 0..24 to 0..256 with rounding: a phase of 8 becomes (2048 + 12) / 24 = 85.
  entry.phase = static_cast<int16_t>((phase * 256 + 12) / 24);

  int opening = side_material(w, 0) - side_material(k, 0);
  int endgame = side_material(w, 1) - side_material(k, 1);
  const int pair = piece_weight[5] * BISHOP_PAIR_VALUE / 256;
  if (w.b > 1) {
    opening += pair;
    endgame += pair;
  }
  if (k.b > 1) {
    opening -= pair;
    endgame -= pair;
  }
  // Scores are White minus Black, so a positive value favours White.
  entry.opening = score_to_int16(opening * material_weight / 256);
  entry.endgame = score_to_int16(endgame * material_weight / 256);
}
