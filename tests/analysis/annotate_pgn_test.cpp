// Writing analysed games as PGN: the [%eval] texts, the tags with the annotator's,
// marks, comments and variations kept and added, the summary, lines a reader takes,
// and the output read back by the engine's own PGN reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analyse.h"
#include "analysis/annotate_pgn.h"
#include "analysis/pgn.h"
#include "board/values.h"
#include "tools/tools_fixture.h"

namespace {

std::string one_line(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\n') c = ' ';
  }
  return out;
}

TEST(annotate_eval, PawnsTwoDecimalsOrMovesToMate) {
  const struct {
    int value;
    const char* text;
  } cases[] = {
      {0, "0.00"},
      {35, "0.35"},
      {-120, "-1.20"},
      {-5, "-0.05"},
      {1234, "12.34"},
      // White to move and mating, or Black to move and mated (an even number of plies).
      {SCORE_MATE - 1, "#1"},
      {SCORE_MATE - 5, "#3"},
      {SCORE_MATE - 2, "#1"},
      {SCORE_MATE - 4, "#2"},
      // Black to move and mating (odd plies, the value negated), or White mated.
      {-(SCORE_MATE - 1), "#-1"},
      {-(SCORE_MATE - 3), "#-2"},
      {-(SCORE_MATE - 2), "#-1"},
      {-(SCORE_MATE - 4), "#-2"},
      // A won ending without a mate in sight is a hundred pawns; values short of it
      // stay below.
      {SCORE_DECISIVE + 560, "100.00"},
      {SCORE_MATE_BOUND, "100.00"},
      {-(SCORE_DECISIVE + 1), "-100.00"},
      {SCORE_DECISIVE, "99.99"},
      {10000, "99.99"},
      {9999, "99.99"},
      {-12000, "-99.99"},
  };
  for (const auto& c : cases) EXPECT_EQ(annotate_eval_text(c.value), c.text) << c.value;
}

TEST(annotate_eval, WonEndingSaysSoBesideItsNumber) {
  const struct {
    int value;
    const char* comment;
  } cases[] = {
      {SCORE_DECISIVE + 560, "[%eval 100.00] White has a won ending."},
      {-(SCORE_DECISIVE + 2000), "[%eval -100.00] Black has a won ending."},
      {SCORE_DECISIVE, "[%eval 99.99]"},
      {SCORE_MATE - 3, "[%eval #2]"},
      {-(SCORE_MATE - 3), "[%eval #-2]"},
      {-35, "[%eval -0.35]"},
  };
  for (const auto& c : cases) EXPECT_EQ(annotate_eval_comment(c.value), c.comment) << c.value;
}

// The engine's mark replaces the move assessments ($1 to $6) the file gave the move;
// other glyphs stay, and without a mark all of them do.
TEST(annotate_glyphs, MarkReplacesTheFilesAssessment) {
  const struct {
    std::vector<int> read;
    int mark;
    const char* glyphs;
    std::vector<int> replaced;
  } cases[] = {
      {{}, 0, "", {}},
      {{1}, 0, "$1", {}},
      {{5, 6, 14}, 0, "$5 $6 $14", {}},
      {{}, NAG_MISTAKE, "$2", {}},
      {{5}, NAG_INACCURACY, "$6", {5}},
      {{6}, NAG_INACCURACY, "$6", {}},
      {{1, 14, 3}, NAG_MISTAKE, "$2 $14", {1, 3}},
      {{146, 2}, NAG_BLUNDER, "$4 $146", {2}},
      {{7, 0}, NAG_BLUNDER, "$4 $7 $0", {}},
  };
  for (const auto& c : cases) {
    std::vector<int> replaced = {99};
    EXPECT_EQ(annotate_move_glyphs(c.read, c.mark, replaced), c.glyphs) << c.glyphs;
    EXPECT_EQ(replaced, c.replaced) << c.glyphs;
  }
}

// The file's variations written back with one comment a move, before the move's
// nested variations, as readers that refuse a comment after a variation need.
TEST(annotate_variation, OneCommentAMoveBeforeItsVariations) {
  const struct {
    const char* read;
    const char* written;
  } cases[] = {
      {"2. Nf3 Nc6 (2... d6 3. d4) 3. Bb5 {the main line}", "2. Nf3 Nc6 (2... d6 3. d4) 3. Bb5 {the main line}"},
      {"1... c5 (1... e6) {x} 2. Nf3", "1... c5 {x} (1... e6) 2. Nf3"},
      {"1... c5 {a} {b} 2. Nf3", "1... c5 {a b} 2. Nf3"},
      {"{before} 1... c5 (1... e6 {y} (1... d6) {z}) {x}", "{before} 1... c5 {x} (1... e6 {y z} (1... d6))"},
      {"1... c5 $14 {a} (1... e6) (1... d6) {x {y}", "1... c5 $14 {a x {y} (1... e6) (1... d6)"},
  };
  for (const auto& c : cases) EXPECT_EQ(annotate_variation(c.read), c.written) << c.read;
  const struct {
    const char* variation;
    bool null_move;
  } lines[] = {{"1... -- 2. d4", true},       {"1... e6 {--} 2. d4", false}, {"1...Z0 2. d4", true},
               {"1... e6 (1... 0000) 2. d4", true}, {"1... e6 2. O-O-O", false},  {"1... e6 2. @@@@+", true},
               {"1... e6 2. d4 -- 1-0", true}};
  for (const auto& c : lines) EXPECT_EQ(annotate_variation_null_move(c.variation), c.null_move) << c.variation;
}

// One comment after a move: the evaluation first, the engine's words, then what the
// move's own comments said, their old evaluations gone.
TEST(annotate_comment, OneCommentPerMove) {
  move_verdict plain;
  plain.has_eval = true;
  plain.eval = 97;
  move_verdict book = plain;
  book.book = true;
  move_verdict mistake = plain;
  mistake.eval = -150;
  mistake.nag = NAG_MISTAKE;
  mistake.best_san = "Nxe5";
  move_verdict won = plain;
  won.eval = SCORE_DECISIVE + 560;
  won.nag = NAG_INACCURACY;
  won.best_san = "Kd6";
  move_verdict mate;  // a mating move: no value
  mate.decided = true;
  const struct {
    std::vector<std::string> comments;
    std::vector<int> nags;
    move_verdict verdict;
    const char* comment;
    std::vector<std::string> variations = {};
  } cases[] = {
      {{}, {}, plain, "[%eval 0.97]"},
      {{"[%eval 0.50] +1.60/12 0.400s"}, {}, plain, "[%eval 0.97] +1.60/12 0.400s"},
      {{"[%clk 0:10:00]", "two", "[%eval 1.0]"}, {1}, plain, "[%eval 0.97] [%clk 0:10:00] two"},
      {{"Ruy Lopez"}, {}, book, "[%eval 0.97] book Ruy Lopez"},
      {{}, {}, mistake, "[%eval -1.50] Mistake. Nxe5 was best."},
      {{"natural"}, {5, 14}, mistake, "[%eval -1.50] Mistake (marked !? in the game). Nxe5 was best. natural"},
      {{}, {1, 3}, mistake, "[%eval -1.50] Mistake (marked !, !! in the game). Nxe5 was best."},
      {{}, {2}, mistake, "[%eval -1.50] Mistake. Nxe5 was best."},
      {{}, {}, won, "[%eval 100.00] White has a won ending. Inaccuracy. Kd6 was best."},
      {{"and mate"}, {}, mate, "and mate"},
      {{}, {}, mate, ""},
      // A variation with a null move, which some readers cannot play, in words.
      {{"threat"}, {}, plain, "[%eval 0.97] threat A line with a null move: (1... -- 2. Qxf7# (mate))",
       {"1... c5", "1... -- 2. Qxf7# {mate}"}},
  };
  for (const auto& c : cases) {
    pgn_move read;
    read.san = "e4";
    read.comments = c.comments;
    read.nags = c.nags;
    read.variations = c.variations;
    read.line = 1;
    EXPECT_EQ(annotate_move_comment(read, c.verdict), c.comment) << c.comment;
  }
}

TEST(annotate_eval, OwnEvalsReplaceTheCommentsOnes) {
  const struct {
    const char* comment;
    const char* kept;
  } cases[] = {
      {"[%eval 0.30] [%clk 0:10:00] The king's pawn.", "[%clk 0:10:00] The king's pawn."},
      {"good [%eval #-2] move", "good move"},
      {"[%eval 1.5]", ""},
      {"no command", "no command"},
      {"broken [%eval 0.3", "broken"},
  };
  for (const auto& c : cases) EXPECT_EQ(annotate_strip_evals(c.comment), c.kept) << c.comment;
}

class annotate : public tools_test {
 protected:
  void SetUp() override {
    tools_test::SetUp();
    std::string text;
    ASSERT_TRUE(pgn_read_file(QUORVEL_TEST_DATA "/pgn/annotated.pgn", text));
    std::vector<pgn_game> games = pgn_read_games(text);
    ASSERT_EQ(games.size(), 1u);
    game = games[0];
    ASSERT_TRUE(game_line_read(game, analysis.line)) << analysis.line.problem;
    // 1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7#, with values set by hand.
    const int evals[] = {25, 20, -10, -5, 0, SCORE_MATE - 1, 0};
    for (int ply = 0; ply < 7; ply++) {
      move_verdict verdict;
      verdict.mover = ply % 2 == 0 ? WHITE : BLACK;
      verdict.has_eval = ply < 6;
      verdict.decided = ply == 6;
      verdict.eval = evals[ply];
      verdict.judged = true;
      analysis.verdicts.push_back(verdict);
    }
    analysis.verdicts[2].nag = NAG_INACCURACY;
    analysis.verdicts[2].best_san = "Nf3";
    analysis.verdicts[5].nag = NAG_BLUNDER;
    analysis.verdicts[5].best_san = "g6";
    analysis.verdicts[5].better.push_back(better_line{30, {"g6", "Qf3", "Nf6"}});
    analysis.sides[WHITE] = side_summary{1, 0, 0, 4, 60, 4 * 96.4};
    analysis.sides[BLACK] = side_summary{0, 0, 1, 3, 1000, 2 * 100.0 + 40.0};
  }

  pgn_game game;
  game_analysis analysis;
};

TEST_F(annotate, TagsMovesMarksCommentsAndVariations) {
  const std::string text = annotate_game(game, analysis, "Quorvel test");
  // The tags as read, a backslash escaped again, a double quote written as a single
  // one; the annotator's value in place of the old one.
  EXPECT_EQ(text.rfind("[Event \"Club 'Open' Championship\"]\n[Site \"Hall 2\\\\B\"]\n", 0), 0u) << text;
  EXPECT_NE(text.find("[Result \"1-0\"]\n[Annotator \"Quorvel test\"]\n\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Someone Else"), std::string::npos);
  const std::string moves = one_line(text.substr(text.find("\n\n") + 2));
  const char* const expected[] = {
      "{A quick miniature.} 1. e4 $1 {[%eval 0.25] [%clk 0:10:00] The king's pawn.} 1... e5 {[%eval 0.20]}",
      "2. Qh5 $6 {[%eval -0.10] Inaccuracy (marked !? in the game). Nf3 was best.} (2. Nf3 Nc6 (2... d6 3. d4) 3. "
      "Bb5 {the main line})",
      "3... Nf6 $4 {[%eval #1] Blunder. g6 was best. Natural, but losing.} (3... g6 {[%eval 0.30]} 4. Qf3 Nf6)",
      "4. Qxf7# {White (Adler, Anna): 1 inaccuracy, 0 mistakes, 0 blunders, average centipawn loss 15, accuracy 96%. "
      "Black (Brandt, Ben): 0 inaccuracies, 0 mistakes, 1 blunder, average centipawn loss 333, accuracy 80%.} 1-0",
  };
  for (const char* part : expected) EXPECT_NE(moves.find(part), std::string::npos) << part << "\nin\n" << moves;
  // No two comments in a row, and none after a variation.
  EXPECT_EQ(moves.find("} {"), std::string::npos) << moves;
  EXPECT_EQ(moves.find(") {"), std::string::npos) << moves;
  EXPECT_EQ(text.substr(text.size() - 5), "1-0\n\n");
}

TEST_F(annotate, LinesStayShortAndNeverLookLikeTagsOrEscapes) {
  analysis.verdicts[0].better.push_back(better_line{-30, {"d4", "d5", "c4", "e6", "Nc3", "Nf6"}});
  game.moves[1].comments.push_back(std::string(120, 'x'));
  game.moves[1].comments.push_back("%not an escape [%clk 0:09:59] and [a bracket");
  const std::string text = annotate_game(game, analysis, "Quorvel test");
  const std::string moves = text.substr(text.find("\n\n") + 2);
  size_t start = 0;
  int lines = 0;
  for (size_t end; (end = moves.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = moves.substr(start, end - start);
    if (line.empty()) continue;
    lines++;
    EXPECT_NE(line[0], '%') << line;
    EXPECT_NE(line[0], '[') << line;
    if (line.find(std::string(120, 'x')) == std::string::npos) {
      EXPECT_LE(line.size(), 79u) << line;
    }
  }
  EXPECT_GT(lines, 4);
}

// Readers find [%eval x] with a plain blank in it: a command is never cut across lines,
// wherever the wrap falls (a comment of every length before it moves it along the line),
// and only a command too long for any line makes one longer than the width.
TEST_F(annotate, CommandsStayWholeOnTheirLine) {
  std::string long_command = "[%evp";
  for (int i = 0; i < 30; i++) long_command += " " + std::to_string(i * 7 - 100);
  long_command += "]";
  analysis.verdicts[1].eval = -391;
  game.moves[3].comments.push_back("before " + long_command + " after");
  // From one letter to a comment that fills a line with its braces.
  for (size_t padding = 1; padding <= static_cast<size_t>(PGN_LINE_WIDTH) - 2; padding++) {
    game.moves[0].comments = {std::string(padding, 'y')};
    const std::string text = annotate_game(game, analysis, "Quorvel test");
    const std::string moves = text.substr(text.find("\n\n") + 2);
    size_t start = 0;
    int evals = 0;
    bool long_seen = false;
    for (size_t end; (end = moves.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = moves.substr(start, end - start);
      for (size_t at = line.find("[%"); at != std::string::npos; at = line.find("[%", at + 1)) {
        EXPECT_NE(line.find(']', at), std::string::npos) << padding << ": " << line;
        evals += line.compare(at, 7, "[%eval ") == 0;
      }
      if (line.find(long_command) != std::string::npos) {
        long_seen = true;
        EXPECT_LE(line.size(), long_command.size() + std::string("{before  after}").size()) << line;
      } else {
        EXPECT_LE(line.size(), static_cast<size_t>(PGN_LINE_WIDTH)) << padding << ": " << line;
      }
    }
    EXPECT_EQ(evals, 7) << moves;  // six moves and the better line's first move
    EXPECT_TRUE(long_seen) << moves;
    EXPECT_NE(one_line(moves).find("{[%eval -3.91]}"), std::string::npos) << moves;
  }
}

TEST_F(annotate, OutputReadsBackAsTheSameGame) {
  const std::string text = annotate_game(game, analysis, "Quorvel test");
  std::vector<pgn_game> again = pgn_read_games(text + text);  // two games one after the other
  ASSERT_EQ(again.size(), 2u);
  const pgn_game& read = again[1];
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(pgn_tag_value(read, "Event"), "Club 'Open' Championship");
  EXPECT_EQ(pgn_tag_value(read, "Site"), "Hall 2\\B");
  EXPECT_EQ(pgn_tag_value(read, "Annotator"), "Quorvel test");
  EXPECT_EQ(read.tags.size(), game.tags.size());
  game_line line;
  ASSERT_TRUE(game_line_read(read, line)) << line.problem;
  EXPECT_EQ(line.moves, analysis.line.moves);
  ASSERT_EQ(read.moves.size(), 7u);
  EXPECT_EQ(read.moves[5].nags, std::vector<int>{4});
  EXPECT_EQ(read.moves[5].comments, std::vector<std::string>{"[%eval #1] Blunder. g6 was best. Natural, but losing."});
  for (const pgn_move& move : read.moves) EXPECT_EQ(move.comments.size(), 1u) << move.san;
  EXPECT_EQ(read.moves[5].variations, std::vector<std::string>{"3... g6 {[%eval 0.30]} 4. Qf3 Nf6"});
  EXPECT_EQ(read.moves[2].variations,
            std::vector<std::string>{"2. Nf3 Nc6 (2... d6 3. d4) 3. Bb5 {the main line}"});
  EXPECT_EQ(read.moves[6].comments.size(), 1u);  // the summary only: no value after the mate
  EXPECT_EQ(read.result, "1-0");
}

TEST_F(annotate, UnreadGameSaysWhereItStoppedAndBookMovesSaySo) {
  std::vector<pgn_game> games = pgn_read_games("[White \"Carla\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 Qxh7 5. O-O *");
  ASSERT_EQ(games.size(), 1u);
  game_analysis broken;
  EXPECT_FALSE(game_line_read(games[0], broken.line));
  for (size_t ply = 0; ply < broken.line.moves.size(); ply++) {
    move_verdict verdict;
    verdict.book = ply < 2;
    verdict.has_eval = ply >= 1;
    broken.verdicts.push_back(verdict);
  }
  const std::string moves = one_line(annotate_game(games[0], broken, "Quorvel test"));
  EXPECT_NE(moves.find("1. e4 {book} 1... e5 {[%eval 0.00] book} 2. Nf3 {[%eval 0.00]}"), std::string::npos) << moves;
  EXPECT_NE(moves.find("4. Bxc6 {[%eval 0.00] Quorvel could not read this game further: move 4... Qxh7 is illegal "
                       "here (line 3). The moves from there on are left out. White (Carla): "),
            std::string::npos)
      << moves;
  EXPECT_EQ(moves.find("Qxh7 {"), std::string::npos);
  EXPECT_EQ(moves.find("O-O"), std::string::npos);
  EXPECT_NE(moves.find("Black: 0 inaccuracies"), std::string::npos);
  EXPECT_EQ(moves.substr(moves.size() - 4), " *  ");
}

// Where reading stopped and the summary join the last move's comment, before its
// variations, or the game's comment when no move was read: never a comment after a
// variation, which some readers refuse.
TEST_F(annotate, ClosingWordsNeverFollowAVariation) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"[White \"W\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 {natural} (3... g6 4. Qf3) 4. Qxf8 *",
       "3... Nf6 $4 {[%eval #1] Blunder. g6 was best. natural. Quorvel could not read this game further: move 4. Qxf8 is "
       "illegal here (line 3). The moves from there on are left out. White (W): 1 inaccuracy, "},
      {"[White \"W\"]\n\n{before} 1. Zz9 *",
       "{before. Quorvel could not read this game further: move 1. Zz9 is not a move (line 3). The moves from there "
       "on are left out. White (W): 1 inaccuracy, "},
  };
  for (const auto& c : cases) {
    std::vector<pgn_game> games = pgn_read_games(c.text);
    ASSERT_EQ(games.size(), 1u) << c.text;
    game_analysis broken = analysis;
    EXPECT_FALSE(game_line_read(games[0], broken.line)) << c.text;
    broken.verdicts.resize(broken.line.moves.size());
    const std::string moves = one_line(annotate_game(games[0], broken, "Quorvel test"));
    EXPECT_NE(moves.find(c.expected), std::string::npos) << moves;
    EXPECT_EQ(moves.find("} {"), std::string::npos) << moves;
    EXPECT_EQ(moves.find(") {"), std::string::npos) << moves;
    EXPECT_EQ(moves.substr(moves.size() - 4), " *  ") << moves;
  }
}

}  // namespace
