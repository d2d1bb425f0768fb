// The win/draw/loss model: the side to move's odds of winning, drawing and losing, from
// a score and the material left on the board.
#pragma once

#include "board/board.h"

// Per mille, for the side to move; the three add up to 1000.
struct wdl_odds {
  int win, draw, loss;
};

// The material of the start position: the piece values (board/values.h) of both
// sides' men, kings left out.
constexpr int WDL_FULL_MATERIAL = 8200;

// The material left on a board: the piece values of both sides' men, kings left out
// (8200 in the start position, 0 with the bare kings).
int wdl_material(const board& b);
// The odds of a score in centipawns for the side to move (a mate score, or any score
// beyond SCORE_DECISIVE, is a sure result) with `material` left (as wdl_material counts it).
wdl_odds wdl_model_odds(int score, int material);
// The side to move's expected score, win + draw / 2, from 0 (lost) to 1 (won).
double wdl_model_expected(int score, int material);
