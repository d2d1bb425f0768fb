// Judging moves: the players' curve, the decided games and the marks.
#include "analysis/judgement.h"

#include <cmath>

#include "board/values.h"

namespace {

bool value_is_won(int value) { return value > 0 && (score_is_mate(value) || score_is_decisive(value)); }
bool value_is_lost(int value) { return value < 0 && (score_is_mate(value) || score_is_decisive(value)); }

// The marks in the order of their weight.
int mark_rank(int nag) {
  if (nag == NAG_BLUNDER) return 3;
  if (nag == NAG_MISTAKE) return 2;
  if (nag == NAG_INACCURACY) return 1;
  return 0;
}

}  // namespace

double judgement_expected(int value) {
  if (value_is_won(value)) return 1.0;
  if (value_is_lost(value)) return 0.0;
  return 1.0 / (1.0 + std::pow(10.0, -value / ELO_CENTIPAWNS));
}

int judgement_decided(int value) {
  if (value_is_won(value) || value >= DECIDED_CENTIPAWNS) return 1;
  if (value_is_lost(value) || value <= -DECIDED_CENTIPAWNS) return -1;
  return 0;
}

double judgement_drop(int best, int played) {
  const double drop = judgement_expected(best) - judgement_expected(played);
  return drop > 0.0 ? drop : 0.0;
}

int judgement_mark(int best, int played) {
  const int decided = judgement_decided(best);
  // A game that stays decided is not spoiled; but walking into a mate (or a lost
  // ending) from a game that was only clearly lost is judged by the curve.
  const bool into_sure_loss = value_is_lost(played) && !value_is_lost(best);
  if (decided != 0 && judgement_decided(played) == decided && !into_sure_loss) return 0;
  const double drop = judgement_drop(best, played);
  if (drop >= BLUNDER_DROP) return NAG_BLUNDER;
  if (drop >= MISTAKE_DROP) return NAG_MISTAKE;
  if (drop >= INACCURACY_DROP) return NAG_INACCURACY;
  return 0;
}

judged_values judgement_confirmed(const judged_values& last, const judged_values& before) {
  const int last_rank = mark_rank(judgement_mark(last.best, last.played));
  const int before_rank = mark_rank(judgement_mark(before.best, before.played));
  if (last_rank != before_rank) return last_rank < before_rank ? last : before;
  return judgement_drop(before.best, before.played) < judgement_drop(last.best, last.played) ? before : last;
}

double move_accuracy(double drop) {
  const double accuracy = 103.1668 * std::exp(-4.354 * drop) - 3.1669;
  return accuracy < 0.0 ? 0.0 : (accuracy > 100.0 ? 100.0 : accuracy);
}
