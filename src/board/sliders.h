// The squares a bishop or a rook reaches over any occupancy, from tables indexed by a
// multiply and shift of the occupancy of its lines.
#pragma once
#include <cstdint>

struct slider_magic {
  // The squares of the lines whose occupancy matters: all but the last of each line.
  uint64_t mask;
  uint64_t number;
  const uint64_t* reach;
  int shift;
};

extern slider_magic diagonal_magics[64];
extern slider_magic straight_magics[64];

inline uint64_t magic_reach(const slider_magic& m, uint64_t occupied) {
  return m.reach[((occupied & m.mask) * m.number) >> m.shift];
}

// As line_reach over the four diagonal (straight) steps from sq64 square q, together:
// the empty squares up to the first man of each line, and that man.
inline uint64_t diagonal_reach(uint64_t occupied, int q) { return magic_reach(diagonal_magics[q], occupied); }
inline uint64_t straight_reach(uint64_t occupied, int q) { return magic_reach(straight_magics[q], occupied); }
inline uint64_t queen_reach(uint64_t occupied, int q) { return diagonal_reach(occupied, q) | straight_reach(occupied, q); }

// Needs the line tables (attack_tables_init).
void slider_tables_init();
