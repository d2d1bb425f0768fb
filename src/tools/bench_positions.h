// The built-in benchmark positions: the start position and fifteen middle games.
#pragma once

constexpr int BENCH_POSITION_COUNT = 16;
extern const char* const bench_positions[BENCH_POSITION_COUNT];
