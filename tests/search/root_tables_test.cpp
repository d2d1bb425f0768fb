#include "search/root_tables.h"

#include "board/values.h"
#include "search_fixture.h"

namespace {

class root_tables_values : public search_test {
 protected:
  void TearDown() override {
    root_tables_clear();
    search_test::TearDown();
  }
  // A root whose kept moves are a1a2 (zeroing in 5 plies) and a1a3 (in 9).
  static void set_root(int result, bool distances) {
    root_tables_clear();
    root_tables.active = true;
    root_tables.result = result;
    root_tables.distances = distances;
    root_tables.kept = 2;
    root_tables.moves[0] = static_cast<uint16_t>(move_make(0, 8));
    root_tables.moves[1] = static_cast<uint16_t>(move_make(0, 16));
    root_tables.distances_to_zero[0] = distances ? 5 : -1;
    root_tables.distances_to_zero[1] = distances ? 9 : -1;
  }
};

// What a root move's search value stands for, and the score shown for it: the tables'
// verdict unless the search found a mate.
TEST_F(root_tables_values, TablesDecideUnlessTheSearchFoundAMate) {
  const int near = move_make(0, 8);
  const int far = move_make(0, 16);
  const int mate_in_3 = SCORE_MATE - 5;
  struct value_case {
    const char* what;
    bool active;
    int result;
    bool distances;
    int move;
    int value;
    int expected;  // the root value
    int shown;
  };
  const value_case cases[] = {
      {"no tables", false, 1, true, near, 250, 250, 250},
      {"won, nearest zeroing", true, 1, true, near, 15300, ROOT_TABLE_WIN - 5, ROOT_TABLE_WIN - 5},
      {"won, farther zeroing", true, 1, true, far, 16000, ROOT_TABLE_WIN - 9, ROOT_TABLE_WIN - 9},
      {"won, a mate found", true, 1, true, far, mate_in_3, mate_in_3, mate_in_3},
      {"lost, longest resistance", true, -1, true, far, -15300, 9 - ROOT_TABLE_WIN,
       9 - ROOT_TABLE_WIN},
      {"lost, mated", true, -1, true, near, -mate_in_3, -mate_in_3, -mate_in_3},
      {"drawn", true, 0, true, near, 180, 180, 40},
      {"won, win/draw/loss only", true, 1, false, near, 15300, 15300, ROOT_TABLE_WIN},
      {"lost, win/draw/loss only", true, -1, false, near, -800, -800, -ROOT_TABLE_WIN},
      {"drawn, win/draw/loss only", true, 0, false, near, -60, -60, 40},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(c.what);
    set_root(c.result, c.distances);
    root_tables.active = c.active;
    const int value = root_tables_value(c.move, c.value);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(root_tables_shown(value, 40), c.shown);
  }
  // Probed, but the fifty-move clock leaves the result open: the search's values stand,
  // a win or a loss alike.
  for (int result : {1, -1}) {
    set_root(result, false);
    root_tables.active = false;
    root_tables.open = true;
    EXPECT_EQ(root_tables_value(near, 15300 * result), 15300 * result);
    EXPECT_EQ(root_tables_shown(15300 * result, 40), 15300 * result);
  }
  // Won: the nearer zeroing is the better root value.
  set_root(1, true);
  EXPECT_GT(root_tables_value(near, 0), root_tables_value(far, 0));
  set_root(-1, true);
  EXPECT_LT(root_tables_value(near, 0), root_tables_value(far, 0));
}

}  // namespace
