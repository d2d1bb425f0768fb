// The win/draw/loss model: odds that add up, symmetry between the sides, a draw band
// that widens as material comes off, sure results for mates, and the material count.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/test_tables.h"
#include "board/values.h"
#include "eval/wdl_model.h"

namespace {

class wdl_model : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
};

TEST_F(wdl_model, MaterialCountsEveryManButTheKings) {
  const struct {
    const char* fen;
    int material;
  } cases[] = {
      {START_FEN, WDL_FULL_MATERIAL},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      // a pawn, a knight, a bishop, a rook and a queen
      {"4k3/8/8/8/8/8/P7/NBRQK3 w - - 0 1", 100 + 325 + 325 + 500 + 1000},
      // both sides count
      {"3qk3/3pp3/8/8/8/8/8/4K2R w - - 0 1", 1000 + 200 + 500},
  };
  for (const auto& c : cases) {
    board b;
    board_from_fen(b, c.fen);
    EXPECT_EQ(wdl_material(b), c.material) << c.fen;
  }
}

TEST_F(wdl_model, OddsAddUpAndMirrorBetweenTheSides) {
  const int scores[] = {-5000, -900, -300, -100, -35, -1, 0, 1, 35, 100, 300, 900, 5000};
  const int materials[] = {0, 1300, 4000, WDL_FULL_MATERIAL, 9000};
  for (int material : materials) {
    for (int score : scores) {
      const wdl_odds odds = wdl_model_odds(score, material);
      const wdl_odds mirror = wdl_model_odds(-score, material);
      EXPECT_EQ(odds.win + odds.draw + odds.loss, 1000) << score << " " << material;
      EXPECT_GE(odds.win, 0);
      EXPECT_GE(odds.draw, 0);
      EXPECT_GE(odds.loss, 0);
      EXPECT_EQ(odds.win, mirror.loss) << score << " " << material;
      EXPECT_EQ(odds.draw, mirror.draw) << score << " " << material;
      EXPECT_NEAR(wdl_model_expected(score, material) + wdl_model_expected(-score, material), 1.0, 1e-9);
    }
    EXPECT_DOUBLE_EQ(wdl_model_expected(0, material), 0.5);
  }
}

TEST_F(wdl_model, ExpectedScoreRisesWithTheScore) {
  for (int material : {0, 4000, WDL_FULL_MATERIAL}) {
    double previous = wdl_model_expected(-3000, material);
    for (int score = -2990; score <= 3000; score += 10) {
      const double expected = wdl_model_expected(score, material);
      EXPECT_GE(expected, previous) << score << " " << material;
      previous = expected;
    }
    // Far ahead is nearly won, far behind nearly lost; a pawn up is better than even.
    EXPECT_GT(wdl_model_expected(1500, material), 0.95);
    EXPECT_LT(wdl_model_expected(-1500, material), 0.05);
    EXPECT_GT(wdl_model_expected(100, material), 0.55);
  }
}

TEST_F(wdl_model, DrawBandWidensAsMaterialComesOff) {
  for (int score : {0, 50, 150}) {
    const int full = wdl_model_odds(score, WDL_FULL_MATERIAL).draw;
    const int half = wdl_model_odds(score, WDL_FULL_MATERIAL / 2).draw;
    const int bare = wdl_model_odds(score, 0).draw;
    EXPECT_LT(full, half) << score;
    EXPECT_LT(half, bare) << score;
  }
  // Material beyond the start position's counts as the start position's, and none below 0.
  const wdl_odds beyond = wdl_model_odds(80, 2 * WDL_FULL_MATERIAL);
  const wdl_odds full = wdl_model_odds(80, WDL_FULL_MATERIAL);
  EXPECT_EQ(beyond.win, full.win);
  EXPECT_EQ(beyond.draw, full.draw);
  const wdl_odds below = wdl_model_odds(80, -100);
  const wdl_odds none = wdl_model_odds(80, 0);
  EXPECT_EQ(below.draw, none.draw);
}

TEST_F(wdl_model, MatesAndDecisiveScoresAreSureResults) {
  const int won[] = {SCORE_MATE - 1, SCORE_MATE - 40, SCORE_DECISIVE + 1, 20000};
  for (int score : won) {
    const wdl_odds odds = wdl_model_odds(score, 1000);
    EXPECT_EQ(odds.win, 1000) << score;
    EXPECT_DOUBLE_EQ(wdl_model_expected(score, 1000), 1.0) << score;
    const wdl_odds lost = wdl_model_odds(-score, 1000);
    EXPECT_EQ(lost.loss, 1000) << score;
    EXPECT_DOUBLE_EQ(wdl_model_expected(-score, 1000), 0.0) << score;
  }
}

}  // namespace
