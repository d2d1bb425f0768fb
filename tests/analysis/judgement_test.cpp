// The players' curve, the decided games, the marks and the accuracy of a move.
#include "analysis/judgement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "board/values.h"

namespace {

// An engine value standing for `reference` centipawns on the curve's own scale.
int engine_value(double reference) {
  return static_cast<int>(std::lround(reference / REFERENCE_PER_ENGINE_CENTIPAWN));
}

constexpr int WON = SCORE_MATE - 7;  // mate in four
constexpr int LOST = -(SCORE_MATE - 6);

TEST(judgement, CurveIsEvenMirroredAndSureForWonGames) {
  EXPECT_DOUBLE_EQ(judgement_expected(0), 0.5);
  for (int value : {1, 35, 150, 480, 2000}) {
    EXPECT_NEAR(judgement_expected(value) + judgement_expected(-value), 1.0, 1e-12) << value;
    EXPECT_GT(judgement_expected(value), judgement_expected(value - 1)) << value;
  }
  // 1 / (1 + e^-1) one reference unit of 1/k centipawns up: 0.7311.
  EXPECT_NEAR(judgement_expected(engine_value(1.0 / EXPECTED_SCORE_SLOPE)), 0.7311, 0.001);
  EXPECT_EQ(judgement_expected(WON), 1.0);
  EXPECT_EQ(judgement_expected(LOST), 0.0);
  EXPECT_EQ(judgement_expected(SCORE_DECISIVE + 560), 1.0);  // a won table ending
}

TEST(judgement, MarkFromTheBestAndThePlayedValue) {
  const struct {
    double best, played;  // reference centipawns, or mates as engine values below
    int nag;
  } cases[] = {
      {0, 0, 0},
      {0, -40, 0},                  // 0.037 lost
      {0, -60, NAG_INACCURACY},     // 0.055
      {0, -120, NAG_MISTAKE},       // 0.109
      {0, -170, NAG_BLUNDER},       // 0.152
      {150, 160, 0},                // the move played looked better: nothing lost
      {-200, -400, NAG_MISTAKE},    // 0.138 from an already worse game
      {600, 520, 0},                // won before, won after
      {600, 320, NAG_MISTAKE},      // won before, only better after: 0.136
      {-520, -900, 0},              // lost before, lost after
      {-300, -700, NAG_BLUNDER},    // lost only after: 0.178
  };
  for (const auto& c : cases) {
    EXPECT_EQ(judgement_mark(engine_value(c.best), engine_value(c.played)), c.nag) << c.best << " " << c.played;
  }
  // Mates and won endings are decided too.
  EXPECT_EQ(judgement_mark(WON, engine_value(700)), 0);            // a mate missed, the win kept
  EXPECT_EQ(judgement_mark(WON, engine_value(150)), NAG_BLUNDER);  // the win let go
  EXPECT_EQ(judgement_mark(WON, 0), NAG_BLUNDER);
  EXPECT_EQ(judgement_mark(engine_value(-50), LOST), NAG_BLUNDER);  // walks into a mate
  EXPECT_EQ(judgement_mark(engine_value(-600), LOST), 0);           // the lost game stays lost
}

TEST(judgement, DropIsNeverBelowNothing) {
  EXPECT_EQ(judgement_drop(100, 300), 0.0);
  EXPECT_NEAR(judgement_drop(0, engine_value(-120)), 0.5 - 1.0 / (1.0 + std::exp(120 * EXPECTED_SCORE_SLOPE)), 0.002);
}

TEST(judgement, AccuracyFallsWithTheExpectedScoreLost) {
  // 103.1668 * e^(-4.354 drop) - 3.1669, worked by hand.
  const struct {
    double drop, accuracy;
  } cases[] = {{0.0, 100.0}, {0.05, 79.82}, {0.20, 40.02}, {0.50, 8.53}, {0.90, 0.0}, {1.0, 0.0}};
  for (const auto& c : cases) EXPECT_NEAR(move_accuracy(c.drop), c.accuracy, 0.01) << c.drop;
}

}  // namespace
