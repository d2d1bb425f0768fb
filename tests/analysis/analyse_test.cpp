// Game analysis: reading a game's moves on the board (standard, from a FEN, Chess960,
// and broken games), the marks by drop, and whole games searched at a small depth:
// a blunder marked with the engine's better line, a quiet game left unmarked, and
// evaluations in White's view whichever side moved.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/analyse.h"
#include "analysis/annotate_pgn.h"
#include "analysis/pgn.h"
#include "board/board.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/values.h"
#include "search/request.h"
#include "tools/tools_fixture.h"

namespace {

constexpr int TEST_DEPTH = 5;

pgn_game only_game(const std::string& text) {
  std::vector<pgn_game> games = pgn_read_games(text);
  EXPECT_EQ(games.size(), 1u);
  return games.empty() ? pgn_game{} : games[0];
}

class analyse : public tools_test {
 protected:
  static game_analysis analysed(const std::string& text, int depth = TEST_DEPTH) {
    game_line line;
    EXPECT_TRUE(game_line_read(only_game(text), line)) << line.problem;
    analyse_settings settings;
    settings.effort = analyse_effort{0, depth, 0};
    search_new_game();  // as at the start of a game of a run: nothing of earlier tests
    game_analysis analysis;
    int searches = 0;
    analyse_game(line, settings, analysis, [&] { searches++; });
    EXPECT_EQ(searches, game_line_searches(line));
    return analysis;
  }
};

TEST(analyse_marks, AverageLossOverTheJudgedMoves) {
  side_summary side;
  EXPECT_EQ(side_average_loss(side), 0.0);
  side.judged = 4;
  side.loss_total = 90;
  EXPECT_DOUBLE_EQ(side_average_loss(side), 22.5);
}

TEST(analyse_marks, SideAccuracyIsTheMeanOfItsMoves) {
  side_summary side;
  EXPECT_EQ(side_accuracy(side), 100.0);  // nothing judged, nothing lost
  side.judged = 2;
  side.accuracy_total = move_accuracy(0.0) + move_accuracy(0.20);
  EXPECT_NEAR(side_accuracy(side), 70.01, 0.01);
}

TEST_F(analyse, GameFromFenIsNumberedFromItsMove) {
  game_line line;
  ASSERT_TRUE(game_line_read(only_game("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/3q4/K7 b - - 3 41\"]\n\n"
                                       "41... Qd1+ 42. Ka2 Kd7 *"),
                             line));
  EXPECT_EQ(line.start_side, BLACK);
  EXPECT_EQ(line.start_number, 41);
  ASSERT_EQ(line.moves.size(), 3u);
  EXPECT_EQ(game_move_label(line, 0), "41... Qd1+");
  EXPECT_EQ(game_move_label(line, 1), "42. Ka2");
  EXPECT_EQ(game_move_label(line, 2), "42... Kd7");
}

// White lets Black go back to a position of the game once (2. Rb1 Kh8 repeats the
// start) and still mates: a position seen once before is no draw, so the moves that
// allow the repetition keep their winning values and no mark.
TEST_F(analyse, ARepetitionOfThePastIsNoDrawUntilTheThird) {
  game_analysis analysis = analysed(
      "[SetUp \"1\"]\n[FEN \"7k/8/6K1/8/8/8/8/1R6 w - - 0 1\"]\n\n"
      "1. Rb2 Kg8 2. Rb1 Kh8 3. Rb8# 1-0");
  ASSERT_EQ(analysis.verdicts.size(), 5u);
  for (size_t ply : {size_t{0}, size_t{2}}) {
    const move_verdict& white = analysis.verdicts[ply];
    ASSERT_TRUE(white.has_eval) << ply;
    EXPECT_GT(white.eval, 500) << ply;  // still winning, not the draw of a twofold
    EXPECT_GT(white.white_expected, 0.9) << ply;
  }
  EXPECT_EQ(analysis.verdicts[2].nag, 0);
  // Black's 2... Kh8 repeats the start once: White mates at once, no draw either.
  ASSERT_TRUE(analysis.verdicts[3].has_eval);
  EXPECT_EQ(annotate_eval_text(analysis.verdicts[3].eval), "#1");
  EXPECT_TRUE(analysis.verdicts[4].decided);
}

TEST_F(analyse, Chess960GameCastlesTheChess960Way) {
  std::string text;
  ASSERT_TRUE(pgn_read_file(QUORVEL_TEST_DATA "/pgn/chess960.pgn", text));
  game_line line;
  ASSERT_TRUE(game_line_read(only_game(text), line)) << line.problem;
  EXPECT_TRUE(line.chess960);
  ASSERT_EQ(line.sans.size(), 8u);
  EXPECT_EQ(line.sans[6], "O-O-O");
  EXPECT_EQ(line.sans[7], "O-O-O");  // written 0-0-0 in the file
  auto b = std::make_unique<board>();
  game_line_start(line, *b);
  for (int move : line.moves) {
    undo_state undo;
    make_move(*b, move, undo);
  }
  // From b1 and b8 the kings went right to c1 and c8, the a-file rooks to d1 and d8.
  EXPECT_EQ(b->piece_at[C1], WHITE_KING);
  EXPECT_EQ(b->piece_at[D1], WHITE_ROOK);
  EXPECT_EQ(b->piece_at[C8], BLACK_KING);
  EXPECT_EQ(b->piece_at[D8], BLACK_ROOK);
  EXPECT_EQ(b->piece_at[A1], EMPTY);
}

// The names servers write for standard chess from a set-up position, and for Chess960.
TEST_F(analyse, VariantNameTellsStandardChessOrChess960) {
  const struct {
    const char* variant;
    const char* fen;
    const char* moves;
    bool chess960;
  } cases[] = {
      {"Chess960", "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", "1. O-O-O *", true},
      {"chess960", "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", "1. O-O-O *", true},
      {"Fischerandom", "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", "1. O-O-O *", true},
      {"Fischer Random", "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", "1. O-O-O *", true},
      {"From Position", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 30", "30. O-O-O Kf7 *", false},
      {"fromPosition", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 30", "30. O-O Kd7 *", false},
      {"from_position", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 30", "30. Ra8+ Kd7 *", false},
      {"Standard", "", "1. e4 e5 *", false},
      {"Normal", "", "1. d4 *", false},
  };
  for (const auto& c : cases) {
    std::string text = std::string("[Variant \"") + c.variant + "\"]\n";
    if (c.fen[0] != '\0') text += std::string("[SetUp \"1\"]\n[FEN \"") + c.fen + "\"]\n";
    game_line line;
    EXPECT_TRUE(game_line_read(only_game(text + "\n" + c.moves), line)) << c.variant << ": " << line.problem;
    EXPECT_TRUE(line.has_start) << c.variant;
    EXPECT_EQ(line.chess960, c.chess960) << c.variant;
    EXPECT_GE(line.moves.size(), 1u) << c.variant;
  }
}

TEST_F(analyse, UnreadableGamesKeepTheMovesBeforeTheProblem) {
  const struct {
    const char* text;
    size_t moves;
    const char* problem;
  } cases[] = {
      {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 Qxh7 5. O-O *", 7, "move 4... Qxh7 is illegal here (line 1)"},
      // Both knights, from c3 and g1, can go to e2.
      {"1. e4 e5 2. Nc3 Nc6\n3. Ne2 *", 4, "move 3. Ne2 is ambiguous here (line 2)"},
      {"1. e4 e5 2. Zq9 *", 2, "move 2. Zq9 is not a move (line 1)"},
      {"1. e4 e5 2. Nf3 ) Nc6 *", 3, "unexpected ')' on line 1"},
      {"[FEN \"8/8/8/8 w - - 0 1\"]\n\n1. e4 *", 0, "the FEN tag \"8/8/8/8 w - - 0 1\" does not give a position"},
      {"[Variant \"Crazyhouse\"]\n\n1. e4 *", 0, "the variant \"Crazyhouse\" is not one the engine plays"},
      {"[Variant \"Three-check\"]\n\n1. e4 *", 0, "the variant \"Three-check\" is not one the engine plays"},
      {"[Variant \"King of the Hill\"]\n\n1. e4 *", 0, "the variant \"King of the Hill\" is not one the engine plays"},
      {"1. e4 e5 2. Nf3 -- 3. d4 *", 3, "a null move (--) on line 1"},
  };
  for (const auto& c : cases) {
    game_line line;
    EXPECT_FALSE(game_line_read(only_game(c.text), line)) << c.text;
    EXPECT_EQ(line.moves.size(), c.moves) << c.text;
    EXPECT_EQ(line.problem, c.problem) << c.text;
  }
}

TEST_F(analyse, BlunderIsMarkedWithTheBetterMove) {
  // 3... Nf6?? allows the mate on f7.
  game_analysis analysis = analysed("1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0");
  ASSERT_EQ(analysis.verdicts.size(), 7u);
  const move_verdict& blunder = analysis.verdicts[5];
  EXPECT_EQ(blunder.mover, BLACK);
  EXPECT_TRUE(blunder.judged);
  EXPECT_EQ(blunder.nag, NAG_BLUNDER);
  EXPECT_GE(blunder.drop, BLUNDER_DROP);
  // After it White mates in one: White's view, a mate for White.
  EXPECT_EQ(annotate_eval_text(blunder.eval), "#1");
  EXPECT_GT(blunder.loss, 500);
  ASSERT_FALSE(blunder.better.empty());
  const better_line& better = blunder.better[0];
  ASSERT_FALSE(better.sans.empty());
  EXPECT_EQ(better.sans[0], blunder.best_san);
  EXPECT_NE(better.sans[0], "Nf6");
  EXPECT_LE(better.sans.size(), static_cast<size_t>(BETTER_LINE_PLIES));
  // The better move holds the mate off: it is no mate for White.
  EXPECT_FALSE(better.eval > SCORE_MATE_BOUND) << better.eval;
  // The line's moves are legal one after the other from the position before the blunder.
  game_line line = analysis.line;
  auto b = std::make_unique<board>();
  game_line_start(line, *b);
  for (int ply = 0; ply < 5; ply++) {
    undo_state undo;
    make_move(*b, line.moves[static_cast<size_t>(ply)], undo);
  }
  for (const std::string& text : better.sans) {
    san_problem problem;
    const int move = san_read(*b, text, problem);
    ASSERT_NE(move, NO_MOVE) << text;
    EXPECT_EQ(san_write(*b, move), text);
    undo_state undo;
    make_move(*b, move, undo);
  }
  // The mate itself: the game is over, no value is shown, nothing is lost.
  const move_verdict& mate = analysis.verdicts[6];
  EXPECT_TRUE(mate.decided);
  EXPECT_FALSE(mate.has_eval);
  EXPECT_EQ(mate.nag, 0);
  EXPECT_DOUBLE_EQ(mate.white_expected, 1.0);
  EXPECT_EQ(analysis.sides[BLACK].blunders, 1);
  EXPECT_EQ(analysis.sides[WHITE].blunders, 0);
  EXPECT_EQ(analysis.sides[BLACK].judged, 3);
  EXPECT_EQ(analysis.sides[WHITE].judged, 4);
}

// The second look searches the best and the played move together, deeper, for the side
// to move: a move into a mate comes out lost, a move as good as the best loses about
// nothing, a knight let go about a knight.
TEST_F(analyse, SecondLookJudgesBothMovesOnEqualTerms) {
  const struct {
    const char* fen;
    const char* best;
    const char* played;
    int least_drop, most_drop;  // centipawns between the two values
  } cases[] = {
      // 3... Nf6?? against 3... g6: Qxf7 mates.
      {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3", "g7g6", "g8f6", SCORE_MATE_BOUND, 2 * SCORE_MATE},
      // 1. d4 against 1. e4: as good.
      {START_FEN, "e2e4", "d2d4", -40, 40},
      // 2... d6 against 2... Nc6: both guard e5.
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", "b8c6", "d7d6", -40, 60},
      // Kf2 against Rxd4: the knight escapes, about a knight's worth lost.
      {"4k3/pp6/8/8/3n4/8/PP6/3RK3 w - - 0 1", "d1d4", "e1f2", 150, 700},
  };
  for (const auto& c : cases) {
    auto b = std::make_unique<board>();
    board_from_fen(*b, c.fen, false);
    const int best = move_parse(c.best, *b);
    const int played = move_parse(c.played, *b);
    ASSERT_NE(best, NO_MOVE) << c.best;
    ASSERT_NE(played, NO_MOVE) << c.played;
    search_new_game();
    analyse_settings settings;
    settings.effort = analyse_effort{0, 2, 0};
    const position_search searched = analyse_search(*b, settings);
    ASSERT_GT(searched.nodes, 0) << c.played;
    const judged_values values = analyse_second_look(*b, searched, judged_values{0, 0}, best, played, settings.effort);
    const int drop = values.best - values.played;
    EXPECT_GE(drop, c.least_drop) << c.played;
    EXPECT_LE(drop, c.most_drop) << c.played;
  }
}

TEST_F(analyse, QuietGameGetsNoMarks) {
  // A main line of the Scotch game, searched deep enough that the searches' own noise
  // stays well below the first mark (at this depth no move drops more than 0.02).
  game_analysis analysis =
      analysed("1. e4 e5 2. Nf3 Nc6 3. d4 exd4 4. Nxd4 Nf6 5. Nxc6 bxc6 6. e5 Qe7 7. Qe2 Nd5 *", 10);
  ASSERT_EQ(analysis.verdicts.size(), 14u);
  for (size_t ply = 0; ply < analysis.verdicts.size(); ply++) {
    const move_verdict& verdict = analysis.verdicts[ply];
    EXPECT_TRUE(verdict.judged) << ply;
    EXPECT_TRUE(verdict.has_eval) << ply;
    EXPECT_LT(verdict.drop, INACCURACY_DROP) << game_move_label(analysis.line, static_cast<int>(ply));
    EXPECT_EQ(verdict.nag, 0) << game_move_label(analysis.line, static_cast<int>(ply));
    EXPECT_TRUE(verdict.better.empty()) << ply;
    // Nobody is close to winning.
    EXPECT_GT(verdict.white_expected, 0.3) << ply;
    EXPECT_LT(verdict.white_expected, 0.7) << ply;
  }
  for (const side_summary& side : analysis.sides) {
    EXPECT_EQ(side.inaccuracies + side.mistakes + side.blunders, 0);
    EXPECT_EQ(side.judged, 7);
  }
}

TEST_F(analyse, EvaluationsAreInWhitesViewWhoeverMoved) {
  // Black's queen against the bare king: every value, after either side's move, is
  // far below 0 for White, and White's expected score is near 0.
  game_analysis analysis =
      analysed("[FEN \"4k3/8/8/8/8/8/3q4/K7 w - - 0 1\"]\n[SetUp \"1\"]\n\n1. Kb1 Kd7 2. Ka1 Kc6 *");
  ASSERT_TRUE(analysis.start_has_eval);
  EXPECT_LT(analysis.start_eval, -500);
  ASSERT_EQ(analysis.verdicts.size(), 4u);
  for (const move_verdict& verdict : analysis.verdicts) {
    ASSERT_TRUE(verdict.has_eval);
    EXPECT_LT(verdict.eval, -500) << verdict.eval;
    EXPECT_LT(verdict.white_expected, 0.05);
    EXPECT_TRUE(annotate_eval_text(verdict.eval)[0] == '-' || annotate_eval_text(verdict.eval).rfind("#-", 0) == 0)
        << annotate_eval_text(verdict.eval);
  }
  // The same material the other way round: far above 0.
  game_analysis mirrored =
      analysed("[FEN \"k7/3Q4/8/8/8/8/8/4K3 b - - 0 1\"]\n[SetUp \"1\"]\n\n1... Kb8 2. Kd2 Ka8 *");
  ASSERT_EQ(mirrored.verdicts.size(), 3u);
  EXPECT_GT(mirrored.start_eval, 500);
  for (const move_verdict& verdict : mirrored.verdicts) {
    EXPECT_GT(verdict.eval, 500) << verdict.eval;
    EXPECT_GT(verdict.white_expected, 0.95);
  }
}

TEST_F(analyse, MateForBlackShowsAsNegativeMovesToMate) {
  // After 2. g4?? Black mates in one: White's view, #-1; the mate itself ends at 0.
  game_analysis analysis = analysed("1. f3 e5 2. g4 Qh4# 0-1");
  ASSERT_EQ(analysis.verdicts.size(), 4u);
  const move_verdict& blunder = analysis.verdicts[2];
  EXPECT_EQ(blunder.mover, WHITE);
  EXPECT_EQ(annotate_eval_text(blunder.eval), "#-1");
  EXPECT_EQ(blunder.nag, NAG_BLUNDER);
  EXPECT_DOUBLE_EQ(blunder.white_expected, 0.0);
  const move_verdict& mate = analysis.verdicts[3];
  EXPECT_TRUE(mate.decided);
  EXPECT_DOUBLE_EQ(mate.white_expected, 0.0);
  EXPECT_EQ(mate.nag, 0);
  EXPECT_EQ(analysis.sides[WHITE].blunders, 1);
}

TEST_F(analyse, StalemateEndsTheGameEven) {
  // 1... Qb3?? stalemates White: from a won game to a draw.
  game_analysis analysis = analysed("[FEN \"k7/8/8/8/8/3q4/8/K7 b - - 0 1\"]\n[SetUp \"1\"]\n\n1... Qb3 1/2-1/2");
  ASSERT_EQ(analysis.verdicts.size(), 1u);
  const move_verdict& verdict = analysis.verdicts[0];
  EXPECT_TRUE(verdict.has_eval);
  EXPECT_FALSE(verdict.decided);
  EXPECT_EQ(verdict.eval, 0);
  EXPECT_DOUBLE_EQ(verdict.white_expected, 0.5);
  EXPECT_EQ(verdict.nag, NAG_BLUNDER);
  EXPECT_NEAR(verdict.drop, 0.5, 0.01);
  // Only the position before the move was searched.
  EXPECT_EQ(game_line_searches(analysis.line), 1);
}

}  // namespace
