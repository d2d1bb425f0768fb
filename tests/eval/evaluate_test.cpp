// The whole evaluation: figures of known positions, colour symmetry over many
// positions, the option weights, and the "debug eval" trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/recognisers.h"
#include "eval/trace.h"
#include "eval_fixture.h"
#include "ground/options.h"
#include "shell/protocol.h"
#include "tools/bench_positions.h"

namespace {

std::vector<std::string> perft_positions() {
  std::vector<std::string> fens;
  std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/perft.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    fens.push_back(line.substr(0, line.find(" |")));
  }
  return fens;
}

std::vector<std::string> start_positions() {
  std::vector<std::string> fens = perft_positions();
  for (const char* fen : bench_positions) fens.push_back(fen);
  return fens;
}

class evaluate_test : public eval_test {};

TEST_F(evaluate_test, figures_of_positions) {
  const struct {
    const char* name;
    const char* fen;
    int score;
  } cases[] = {
      {"start, White to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 10},
      {"start, Black to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 10},
      // Endgame tempo 10 scaled by 2/16.
      {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1},
      {"bare kings, Black to move", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", 1},
      {"rooks", "3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", 0},
      {"queens", "3qk3/8/8/8/8/8/8/3QK3 b - - 0 1", 0},
      {"bishop cannot win", "4k3/8/8/8/8/8/8/4KB2 w - - 0 1", 0},
      // Material 90, isolated passer -20, piece-square 0 (kings cancel), passer
      // +20, tempo 10: all endgame.
      {"king and pawn", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 100},
      {"king and pawn, Black to move", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", -80},
      // Mating score 50 - 20 + 15080 plus the rook; no tempo.
      {"rook mates", "k7/8/2K5/8/8/8/8/7R w - - 0 1", 15610},
      {"rook mates, Black to move", "k7/8/2K5/8/8/8/8/7R b - - 0 1", -15610},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(evaluate(*board_of(c.fen), 0), c.score);
    EXPECT_EQ(evaluate(*board_of(fen_mirror(c.fen)), 0), c.score);
  }
}

TEST_F(evaluate_test, clamped_below_mate_scores) {
  eval_set_option("Material", "400");
  eval_set_option("Queen", "400");
  const char* fen = "QQQ1k3/8/8/8/8/8/8/QQQQK3 b - - 0 1";
  EXPECT_EQ(evaluate(*board_of(fen), 0), -29744);
  EXPECT_EQ(evaluate(*board_of(fen_mirror(fen)), 0), -29744);
  EXPECT_EQ(evaluate(*board_of("QQQ1k3/8/8/8/8/8/8/QQQQK3 b - - 0 1"), 2), -29744);
}

TEST_F(evaluate_test, opposite_coloured_bishops_halve_the_winning_side) {
  eval_breakdown t;
  const int opposite = evaluate_traced(*board_of("4k3/4b3/8/8/8/8/3PP3/4KB2 w - - 0 1"), t);
  EXPECT_EQ(t.scaled_mul[0], 16);
  EXPECT_EQ(t.final_mul[0], 8);
  EXPECT_EQ(t.final_mul[1], 0);
  ASSERT_GT(t.blended, 0);
  EXPECT_EQ(opposite, t.blended * 8 / 16);

  evaluate_traced(*board_of("4k3/3b4/8/8/8/8/3PP3/4KB2 w - - 0 1"), t);
  EXPECT_EQ(t.final_mul[0], 16);
  // A side already scaled down keeps its factor.
  evaluate_traced(*board_of("4k3/3pb3/8/8/8/8/2PPP3/4KB2 w - - 0 1"), t);
  EXPECT_EQ(t.final_mul[1], 4);
  EXPECT_EQ(t.final_mul[0], 8);
}

// The trace and the cached evaluation agree, the terms add up to the totals,
// and blending, scaling and clamping follow their integer rules.
void expect_consistent(const board& b, int thread) {
  eval_breakdown t;
  const int traced = evaluate_traced(b, t);
  ASSERT_EQ(evaluate(b, thread), traced) << fen_of(b);
  if (t.stop == TRACE_STOP_NO_WINNER) {
    EXPECT_EQ(traced, 0);
    return;
  }
  int opening = 0, endgame = 0;
  for (int i = 0; i < TERM_COUNT; i++) {
    opening += t.opening[i];
    endgame += t.endgame[i];
  }
  EXPECT_EQ(opening, t.total_opening);
  EXPECT_EQ(endgame, t.total_endgame);
  EXPECT_EQ(t.blended, (opening * (256 - t.phase) + endgame * t.phase) / 256);
  int score = t.blended;
  if (score > 0) score = score * t.final_mul[0] / 16;
  if (score < 0) score = score * t.final_mul[1] / 16;
  score = std::max(-29744, std::min(29744, score));
  EXPECT_EQ(t.white_score, score);
  EXPECT_EQ(traced, b.side_to_move == 0 ? score : -score);
}

// Whether some piece can come next to the enemy king on one board and not on
// its mirrored twin. The king-approach table keeps only the first two
// one-move displacements found for a piece kind and a square difference,
// searched in a fixed direction order (north before south), so the answer is
// not colour-symmetric when the dropped displacement is the one that counts:
// a queen beside a king on the first rank may step up next to it, one beside
// a king on the last rank finds no such step.
bool approach_differs(const board& b, const board& twin) {
  for (int me = 0; me < 2; me++) {
    const int king = b.piece_squares[me][0];
    for (const int* p = b.piece_squares[me ^ 1] + 1; *p != 0; p++) {
      const int s = *p ^ 0xF0;
      if (piece_approaches_king(b, b.piece_at[*p], *p, king) !=
          piece_approaches_king(twin, twin.piece_at[s], s, king ^ 0xF0))
        return true;
    }
  }
  return false;
}

// Evaluation and draw recognition see a position and its colour-mirrored twin
// alike, over the test positions and positions reached in random games from
// them; every term mirrors, the king-safety term wherever the king-approach
// answers do.
void expect_mirrored(const board& b, const board& twin) {
  eval_breakdown t, u;
  evaluate_traced(b, t);
  evaluate_traced(twin, u);
  const bool approach_rule = approach_differs(b, twin);
  for (int i = 0; i < TERM_COUNT; i++) {
    if (i == TERM_KING_SAFETY && approach_rule) continue;
    EXPECT_EQ(t.opening[i], -u.opening[i]) << i << " " << fen_of(b);
    EXPECT_EQ(t.endgame[i], -u.endgame[i]) << i << " " << fen_of(b);
  }
  EXPECT_EQ(t.final_mul[0], u.final_mul[1]) << fen_of(b);
  EXPECT_EQ(t.final_mul[1], u.final_mul[0]) << fen_of(b);
  if (!approach_rule) {
    EXPECT_EQ(evaluate(b, 0), evaluate(twin, 1)) << fen_of(b);
  }
  EXPECT_EQ(recognised_draw(b, 0), recognised_draw(twin, 1)) << fen_of(b);
}

TEST_F(evaluate_test, colour_symmetry) {
  std::mt19937 random(20240611);
  int checked = 0;
  for (const std::string& start : start_positions()) {
    for (int game = 0; game < 16; game++) {
      auto b = board_of(start);
      for (int ply = 0; ply < 200; ply++) {
        auto twin = board_of(fen_mirror(fen_of(*b)));
        expect_mirrored(*b, *twin);
        expect_consistent(*b, 2);
        if (HasFailure()) return;
        checked++;
        move_list moves;
        list_legal(moves, *b);
        if (moves.count == 0 || b->fifty_clock >= 100) break;
        undo_state undo;
        make_move(*b, moves.moves[random() % moves.count], undo);
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

// A weight of 0 removes its term; other values scale it with the term's own
// rounding: arithmetic shifts for activity and king safety, truncation for
// pawn activity and the cached material and pawn-structure scores.
TEST_F(evaluate_test, weights_scale_their_terms) {
  const auto floor_half = [](int x) { return x >> 1; };
  const auto trunc_half = [](int x) { return x / 2; };
  const struct {
    const char* option;
    eval_term term;
    bool shift;
  } weights[] = {
      {"Piece Activity", TERM_ACTIVITY, true},   {"King Safety", TERM_KING_SAFETY, true},
      {"Pawn Activity", TERM_PASSED_PAWNS, false}, {"Material", TERM_MATERIAL, false},
      {"Pawn Structure", TERM_PAWN_STRUCTURE, false},
  };
  for (const auto& w : weights) {
    for (const char* fen : bench_positions) {
      SCOPED_TRACE(std::string(w.option) + " " + fen);
      eval_breakdown base, t;
      eval_set_option(w.option, "100");
      evaluate_traced(*board_of(fen), base);
      eval_set_option(w.option, "0");
      evaluate_traced(*board_of(fen), t);
      EXPECT_EQ(t.opening[w.term], 0);
      EXPECT_EQ(t.endgame[w.term], 0);
      eval_set_option(w.option, "50");
      evaluate_traced(*board_of(fen), t);
      const auto half = w.shift ? +floor_half : +trunc_half;
      EXPECT_EQ(t.opening[w.term], half(base.opening[w.term]));
      EXPECT_EQ(t.endgame[w.term], half(base.endgame[w.term]));
      eval_set_option(w.option, "200");
      evaluate_traced(*board_of(fen), t);
      EXPECT_EQ(t.opening[w.term], 2 * base.opening[w.term]);
      EXPECT_EQ(t.endgame[w.term], 2 * base.endgame[w.term]);
      eval_set_option(w.option, "100");
    }
  }
}

// Weights are read by "go" (and the set-up), not by "setoption" itself.
TEST_F(evaluate_test, activity_weights_wait_for_the_next_read) {
  const char* fen = bench_positions[1];
  eval_breakdown before, after;
  evaluate_traced(*board_of(fen), before);
  const char* line_text = "setoption name Piece Activity value 0";
  std::string line(line_text);
  handle_setoption(line.data());
  evaluate_traced(*board_of(fen), after);
  EXPECT_EQ(after.opening[TERM_ACTIVITY], before.opening[TERM_ACTIVITY]);
  eval_read_weights();
  evaluate_traced(*board_of(fen), after);
  EXPECT_EQ(after.opening[TERM_ACTIVITY], 0);
}

TEST_F(evaluate_test, debug_eval_prints_the_terms_and_the_score) {
  auto b = board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  testing::internal::CaptureStdout();
  eval_trace(*b);
  const std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
       start = end + 1)
    lines.push_back(out.substr(start, end - start));
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("info string ", 0), 0u) << line;
  EXPECT_EQ(lines.back(), "info string eval 10");
  EXPECT_NE(out.find("tempo"), std::string::npos);
  EXPECT_NE(out.find("-10"), std::string::npos);  // Black's tempo in White's view
  EXPECT_NE(out.find("phase 0"), std::string::npos);
}

// "debug eval" traces the protocol board and leaves it exactly as it was.
TEST_F(evaluate_test, debug_eval_command_reads_the_protocol_board) {
  option_assign("Hash", "4");  // the first debug command sets the engine up
  board_from_fen(protocol_board, "k7/8/2K5/8/8/8/8/7R b - - 0 1");
  auto before = std::make_unique<board>(protocol_board);
  std::string line = "debug eval";
  testing::internal::CaptureStdout();
  parse_debug(line.data());
  const std::string out = testing::internal::GetCapturedStdout();
  option_assign("Hash", "1024");
  EXPECT_NE(out.find("mating endgame"), std::string::npos);
  EXPECT_NE(out.find("\ninfo string eval -15610\n"), std::string::npos) << out;
  EXPECT_EQ(fen_of(protocol_board), fen_of(*before));
  EXPECT_EQ(protocol_board.hash_key, before->hash_key);
  EXPECT_EQ(protocol_board.pst_opening, before->pst_opening);
}

// The trace neither reads nor fills the caches, so a search after it finds
// them as they were.
TEST_F(evaluate_test, trace_leaves_the_caches_alone) {
  auto rook = board_of("4k3/8/8/8/8/8/8/4KR2 w - - 0 1");
  auto poser = board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  poser->material_hash_key = rook->material_hash_key;
  poser->pawn_hash_key = rook->pawn_hash_key;
  eval_breakdown t;
  evaluate_traced(*poser, t);
  EXPECT_EQ(t.endgame_code, 0);
  material_entry e;
  material_lookup(e, *rook, 0);
  EXPECT_EQ(e.endgame_code, 8);
}

TEST_F(evaluate_test, ucinewgame_clears_the_caches) {
  auto rook = board_of("4k3/8/8/8/8/8/8/4KR2 w - - 0 1");
  auto poser = board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  poser->material_hash_key = rook->material_hash_key;
  material_entry e;
  material_lookup(e, *rook, 5);
  material_lookup(e, *poser, 5);
  EXPECT_EQ(e.endgame_code, 8);  // the poser finds the rook's entry
  const bool was_initialised = engine_initialised;
  engine_initialised = true;
  handle_command("ucinewgame");
  engine_initialised = was_initialised;
  material_lookup(e, *poser, 5);
  EXPECT_EQ(e.endgame_code, 0);
}

}  // namespace
