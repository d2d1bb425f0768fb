// The model's first form: a plain logistic of the score on each side of a draw band.
// The band is narrow with all the material on the board and widens as men come off,
// where the same advantage wins less often. Its numbers are set by hand, not fitted to
// games: a fitted model replaces this file's body, not its interface.
#include "eval/wdl_model.h"

#include <cmath>

#include "board/squares.h"
#include "board/values.h"

namespace {

// Centipawns per unit of the logistic: the steepness of the curve.
constexpr double SCORE_SCALE = 250.0;
// The half-width of the draw band, in centipawns, with all the material and with none.
constexpr double DRAW_BAND_FULL = 50.0;
constexpr double DRAW_BAND_BARE = 200.0;

double logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

int per_mille(double p) { return static_cast<int>(std::lround(p * 1000.0)); }

}  // namespace

int wdl_material(const board& b) {
  int material = 0;
  for (int kind = 0; kind < 12; kind++) {
    const int piece = kind_to_piece[kind];
    if ((piece & KING_BIT) != 0) continue;
    material += b.kind_count[kind] * piece_value[piece];
  }
  return material;
}

wdl_odds wdl_model_odds(int score, int material) {
  if (score_is_mate(score) || score_is_decisive(score)) {
    return score > 0 ? wdl_odds{1000, 0, 0} : wdl_odds{0, 0, 1000};
  }
  if (material < 0) material = 0;
  if (material > WDL_FULL_MATERIAL) material = WDL_FULL_MATERIAL;
  const double left = static_cast<double>(material) / WDL_FULL_MATERIAL;
  const double band = DRAW_BAND_BARE + (DRAW_BAND_FULL - DRAW_BAND_BARE) * left;
  // The band keeps win + loss at most 1: the draw takes what is left.
  int win = per_mille(logistic((score - band) / SCORE_SCALE));
  int loss = per_mille(logistic((-score - band) / SCORE_SCALE));
  if (win + loss > 1000) {
    if (win > loss) {
      win = 1000 - loss;
    } else {
      loss = 1000 - win;
    }
  }
  return {win, 1000 - win - loss, loss};
}

double wdl_model_expected(int score, int material) {
  const wdl_odds odds = wdl_model_odds(score, material);
  return (odds.win + odds.draw / 2.0) / 1000.0;
}
