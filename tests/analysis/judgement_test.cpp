// The players' curve, the decided games, the marks and the accuracy of a move.
#include "analysis/judgement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "board/values.h"

namespace {

constexpr int WON = SCORE_MATE - 7;  // mate in four
constexpr int LOST = -(SCORE_MATE - 6);

TEST(judgement, CurveIsEvenMirroredAndSureForWonGames) {
  EXPECT_DOUBLE_EQ(judgement_expected(0), 0.5);
  for (int value : {1, 35, 150, 480, 2000}) {
    EXPECT_NEAR(judgement_expected(value) + judgement_expected(-value), 1.0, 1e-12) << value;
    EXPECT_GT(judgement_expected(value), judgement_expected(value - 1)) << value;
  }
  // Four pawns up is 400 rating points: 1 / (1 + 10^-1).
  EXPECT_NEAR(judgement_expected(400), 0.9091, 0.0001);
  EXPECT_NEAR(judgement_expected(-100), 0.3599, 0.0001);
  EXPECT_EQ(judgement_expected(WON), 1.0);
  EXPECT_EQ(judgement_expected(LOST), 0.0);
  EXPECT_EQ(judgement_expected(SCORE_DECISIVE + 560), 1.0);  // a won table ending
}

TEST(judgement, MarkFromTheBestAndThePlayedValue) {
  const struct {
    int best, played;  // centipawns for the mover
    int nag;
  } cases[] = {
      {0, 0, 0},
      {0, -30, 0},                   // 0.043 lost
      {0, -50, NAG_INACCURACY},      // 0.072
      {0, -80, NAG_MISTAKE},         // 0.113
      {0, -180, NAG_BLUNDER},        // 0.238
      {150, 160, 0},                 // the move played looked better: nothing lost
      {-100, -250, NAG_MISTAKE},     // 0.169 from an already worse game
      {200, 120, NAG_INACCURACY},    // 0.094
      {300, 160, 0},                 // clearly winning before and after
      {300, 100, NAG_BLUNDER},       // only better after: 0.209
      {-160, -900, 0},               // clearly lost before and after
      {-120, -300, NAG_MISTAKE},     // lost only after: 0.183
  };
  for (const auto& c : cases) {
    EXPECT_EQ(judgement_mark(c.best, c.played), c.nag) << c.best << " " << c.played;
  }
  // Mates and won endings are decided too.
  EXPECT_EQ(judgement_mark(WON, 700), 0);            // a mate missed, the win kept
  EXPECT_EQ(judgement_mark(WON, 120), NAG_BLUNDER);  // the win let go
  EXPECT_EQ(judgement_mark(WON, 0), NAG_BLUNDER);
  EXPECT_EQ(judgement_mark(-50, LOST), NAG_BLUNDER);   // walks into a mate
  EXPECT_EQ(judgement_mark(-600, LOST), 0);            // the lost game stays lost: 0.03
  EXPECT_EQ(judgement_mark(-190, LOST), NAG_BLUNDER);  // clearly lost, yet not mated: 0.25
}

TEST(judgement, ConfirmedValuesAreThoseOfTheLesserMark) {
  const struct {
    judged_values last, before;
    bool last_stands;
  } cases[] = {
      {{0, -180}, {0, -90}, false},    // a blunder at the last depth, a mistake before: the mistake
      {{0, -90}, {0, -180}, true},     // and the other way round
      {{0, -90}, {10, -75}, false},    // mistakes both (0.127, 0.121): the lesser drop
      {{0, -75}, {10, -90}, true},     // (0.106 is no mistake: the lesser mark)
      {{0, -10}, {0, -400}, true},     // the loss gone at the last depth: no mark
      {{300, 160}, {100, -40}, true},  // clearly winning still: no mark at the last depth
      {{40, 40}, {40, 40}, true},      // nothing lost at either: the last
  };
  for (const auto& c : cases) {
    const judged_values chosen = judgement_confirmed(c.last, c.before);
    const judged_values& expected = c.last_stands ? c.last : c.before;
    EXPECT_EQ(chosen.best, expected.best) << c.last.best << " " << c.last.played;
    EXPECT_EQ(chosen.played, expected.played) << c.last.best << " " << c.last.played;
  }
}

TEST(judgement, DropIsNeverBelowNothing) {
  EXPECT_EQ(judgement_drop(100, 300), 0.0);
  EXPECT_NEAR(judgement_drop(0, -120), 0.5 - 1.0 / (1.0 + std::pow(10.0, 0.3)), 1e-9);
}

TEST(judgement, AccuracyFallsWithTheExpectedScoreLost) {
  // 103.1668 * e^(-4.354 drop) - 3.1669, worked by hand.
  const struct {
    double drop, accuracy;
  } cases[] = {{0.0, 100.0}, {0.05, 79.82}, {0.20, 40.02}, {0.50, 8.53}, {0.90, 0.0}, {1.0, 0.0}};
  for (const auto& c : cases) EXPECT_NEAR(move_accuracy(c.drop), c.accuracy, 0.01) << c.drop;
}

}  // namespace
