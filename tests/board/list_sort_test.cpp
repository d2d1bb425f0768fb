// The move list sort against the insertion sort it replaced: the same moves and scores
// in the same places for lists of every length, with scores drawn from narrow ranges
// (many ties) and from the whole range.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/move.h"
#include "board/test_random.h"

namespace {

// The former sort, as it stood: insertion from the end, stopped by a sentinel score.
void insertion_sort(move_list& list) {
  list.scores[list.count] = -32768;
  for (int i = list.count - 2; i >= 0; i--) {
    uint16_t move = list.moves[i];
    int16_t score = list.scores[i];
    int j = i;
    for (; score < list.scores[j + 1]; j++) {
      list.moves[j] = list.moves[j + 1];
      list.scores[j] = list.scores[j + 1];
    }
    list.moves[j] = move;
    list.scores[j] = score;
  }
}

TEST(ListSort, SameOrderAsTheInsertionSort) {
  uint64_t state = 0x853C49E6748FEA9BULL;
  // Score ranges: all equal, a few values, the picker's usual spread, the whole range.
  const int spreads[] = {1, 3, 40, 65536};
  for (int count = 0; count < MOVE_LIST_SIZE; count++) {
    for (int spread : spreads) {
      for (int round = 0; round < 4; round++) {
        move_list sorted, expected;
        sorted.count = expected.count = count;
        for (int i = 0; i < count; i++) {
          // Distinct moves, so that a wrong place shows.
          sorted.moves[i] = expected.moves[i] = static_cast<uint16_t>(i * 97 + round);
          const int value = static_cast<int>(next_random(state) % static_cast<uint64_t>(spread));
          const int score = spread == 65536 ? value - 32768 : value - spread / 2;
          sorted.scores[i] = expected.scores[i] = static_cast<int16_t>(score);
        }
        list_sort(sorted);
        insertion_sort(expected);
        for (int i = 0; i < count; i++) {
          ASSERT_EQ(sorted.moves[i], expected.moves[i]) << "count " << count << " spread " << spread << " at " << i;
          ASSERT_EQ(sorted.scores[i], expected.scores[i]) << "count " << count << " spread " << spread << " at " << i;
        }
        ASSERT_EQ(sorted.scores[count], -32768);
      }
    }
  }
}

}  // namespace
