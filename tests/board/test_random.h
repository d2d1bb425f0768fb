// A small, fixed pseudo-random sequence for tests that need many varied cases.
#pragma once
#include <cstdint>

// The next number of a xorshift generator.
inline uint64_t next_random(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}
