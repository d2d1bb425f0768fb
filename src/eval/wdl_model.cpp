// The model fitted to the engine's own games (scripts/fit_wdl.py): on each side of a
// draw band, a logistic of the score. The band is narrow with all the material on the
// board and widens as men come off, where the same advantage wins less often; the
// curve is steeper with little material.
#include "eval/wdl_model.h"

#include <cmath>

#include "board/squares.h"
#include "board/values.h"

namespace {

// Fitted to 21013 positions of 178 self-play games at 2 s + 0.02 s a game: the half-width of the
// draw band and the centipawns per unit of the logistic, each a straight line in the
// share of the material left (0 with bare kings, 1 at the start).
constexpr double BAND_BARE = 209.4;
constexpr double BAND_SLOPE = -145.6;
constexpr double SCALE_BARE = 57.7;
constexpr double SCALE_SLOPE = 32.3;
constexpr double SCALE_MIN = 20.0;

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
  const double band = BAND_BARE + BAND_SLOPE * left;
  double scale = SCALE_BARE + SCALE_SLOPE * left;
  if (scale < SCALE_MIN) scale = SCALE_MIN;
  // The band keeps win + loss at most 1: the draw takes what is left.
  int win = per_mille(logistic((score - band) / scale));
  int loss = per_mille(logistic((-score - band) / scale));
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
