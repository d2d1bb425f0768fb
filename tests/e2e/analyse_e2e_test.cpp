// `quorvel analyse` through the built binary: the annotated games on standard output
// or in a file, read back by the engine's own PGN reader and, when it is installed, by
// pgn-extract; the report; the exit statuses 0, 1 and 2 with their messages; standard
// output closed, or a pipe whose reader has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "analysis/analyse.h"
#include "analysis/pgn.h"
#include "board/test_tables.h"
#include "e2e/engine_test.h"

namespace {

constexpr double ANALYSE_TIMEOUT = 300.0;  // a slow, busy machine
// Debian puts pgn-extract among the games.
const char* const PGN_EXTRACT_PLACES[] = {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"};

std::string data_file(const char* name) { return std::string(QUORVEL_TEST_DATA) + "/pgn/" + name; }

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class analyse_e2e : public engine_test {
 protected:
  void SetUp() override {
    engine_test::SetUp();
    test_tables_init();
  }
  // Runs `quorvel analyse` (at a small depth unless the arguments give an effort)
  // and returns its exit status.
  int run(const std::vector<std::string>& arguments, bool small_depth = true) {
    std::vector<std::string> words = {"analyse"};
    if (small_depth) words.insert(words.end(), {"--depth", "3"});
    words.insert(words.end(), arguments.begin(), arguments.end());
    EXPECT_TRUE(engine_start(engine, directory, "", words));
    engine_close_input(engine);
    return engine_wait_exit(engine, ANALYSE_TIMEOUT);
  }
  std::string output() const { return joined(engine.lines); }
  // Runs `quorvel analyse ARGUMENTS` from a shell script, as "$0" "$@", with SIGPIPE
  // as a shell has it (the tests ignore it, and an ignored signal is inherited);
  // returns the script's exit status.
  int run_in_shell(const std::string& script, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"--default-signal=PIPE", "/bin/sh", "-c", script, QUORVEL_BINARY, "analyse"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    EXPECT_TRUE(engine_start(engine, directory, "/usr/bin/env", words));
    engine_close_input(engine);
    return engine_wait_exit(engine, ANALYSE_TIMEOUT);
  }
};

// Every move read has a value after it, but a mating move; a game read whole has the
// summary last.
void expect_annotated(const pgn_game& game, size_t moves) {
  EXPECT_EQ(game.problem, "") << game.number;
  ASSERT_EQ(game.moves.size(), moves) << game.number;
  EXPECT_EQ(pgn_tag_value(game, "Annotator").rfind("Quorvel ", 0), 0u);
  for (const pgn_move& move : game.moves) {
    const bool mates = move.san.back() == '#';
    const bool evaluated = !move.comments.empty() && move.comments[0].rfind("[%eval ", 0) == 0;
    EXPECT_EQ(evaluated, !mates) << game.number << " " << move.san;
  }
  ASSERT_FALSE(game.moves.back().comments.empty());
  EXPECT_NE(game.moves.back().comments.back().find("average centipawn loss"), std::string::npos);
}

TEST_F(analyse_e2e, AnnotatedGameOnStandardOutputReadsBack) {
  ASSERT_EQ(run({data_file("annotated.pgn")}), 0) << engine.errors;
  const std::string text = output();
  EXPECT_EQ(text.find("UCI"), std::string::npos);  // no banner, no protocol lines
  EXPECT_EQ(text.find("info "), std::string::npos);
  std::vector<pgn_game> games = pgn_read_games(text);
  ASSERT_EQ(games.size(), 1u);
  const pgn_game& game = games[0];
  expect_annotated(game, 7);
  game_line line;
  ASSERT_TRUE(game_line_read(game, line)) << line.problem;
  EXPECT_EQ(pgn_tag_value(game, "Event"), "Club 'Open' Championship");
  // 3... Nf6?? is a blunder: marked, and the better line follows it.
  EXPECT_EQ(game.moves[5].nags, std::vector<int>{4});
  EXPECT_EQ(game.moves[5].variations.size(), 1u);
  EXPECT_EQ(game.moves[5].variations[0].rfind("3... ", 0), 0u);
  EXPECT_NE(game.moves[5].comments[0].find("Blunder."), std::string::npos);
  // The comments and the variation of the game are kept, the move's comment in the
  // engine's own, one comment a move.
  ASSERT_EQ(game.moves[5].comments.size(), 1u);
  EXPECT_NE(game.moves[5].comments[0].find("was best. Natural, but losing."), std::string::npos);
  EXPECT_EQ(game.moves[2].variations[0], "2. Nf3 Nc6 (2... d6 3. d4) 3. Bb5 {the main line}");
  // Not a terminal: one line per game on standard error.
  EXPECT_NE(engine.errors.find("game 1/1 analysed: Adler, Anna - Brandt, Ben, 7 positions in "), std::string::npos)
      << engine.errors;
}

TEST_F(analyse_e2e, RealMiniatureAtFixedNodesIsMarkedAsAPlayerWould) {
  // Legall's mate, as played in Paris in 1750: 5... Bxd1?? takes the queen into a mate
  // in two, and 4... g6 lets the knight take on e5 for a pawn; the opening moves are sound.
  std::ofstream(directory + "/legall.pgn")
      << "[Event \"Paris\"]\n[White \"Legall\"]\n[Black \"Saint Brie\"]\n[Result \"1-0\"]\n\n"
         "1. e4 e5 2. Nf3 d6 3. Bc4 Bg4 4. Nc3 g6 5. Nxe5 Bxd1 6. Bxf7+ Ke7 7. Nd5# 1-0\n";
  ASSERT_EQ(run({"--nodes", "50000", directory + "/legall.pgn"}, false), 0) << engine.errors;
  std::vector<pgn_game> games = pgn_read_games(output());
  ASSERT_EQ(games.size(), 1u);
  const pgn_game& game = games[0];
  expect_annotated(game, 13);
  auto marked = [&](int ply, int nag) {
    const std::vector<int>& nags = game.moves[static_cast<size_t>(ply)].nags;
    return std::find(nags.begin(), nags.end(), nag) != nags.end();
  };
  EXPECT_TRUE(marked(9, 4)) << "5... Bxd1";
  EXPECT_NE(game.moves[9].comments[0].find(" was best."), std::string::npos) << game.moves[9].comments[0];
  EXPECT_EQ(game.moves[9].comments[0].find("Bxd1 was best."), std::string::npos) << game.moves[9].comments[0];
  EXPECT_TRUE(marked(7, 6) || marked(7, 2) || marked(7, 4)) << "4... g6";
  for (int ply : {0, 1, 2, 4, 10, 11}) {
    EXPECT_FALSE(marked(ply, 2) || marked(ply, 4)) << game.moves[static_cast<size_t>(ply)].san;
  }
  const std::string& summary = game.moves.back().comments.back();
  EXPECT_NE(summary.find("Black (Saint Brie): "), std::string::npos) << summary;
  EXPECT_NE(summary.find(", accuracy "), std::string::npos) << summary;
}

TEST_F(analyse_e2e, BrokenGameExitsOneAndTheOthersAreAnalysed) {
  ASSERT_EQ(run({data_file("three_games.pgn")}), 1);
  EXPECT_NE(engine.errors.find("quorvel analyse: game 2 (Carla - Dora): move 4... Qxh7 is illegal here (line 13); "
                               "the game is analysed up to there"),
            std::string::npos)
      << engine.errors;
  std::vector<pgn_game> games = pgn_read_games(output());
  ASSERT_EQ(games.size(), 3u);
  expect_annotated(games[0], 8);
  expect_annotated(games[2], 4);
  const pgn_game& broken = games[1];
  ASSERT_EQ(broken.moves.size(), 7u);
  EXPECT_NE(broken.moves[6].comments[0].find("could not read this game further: move 4... Qxh7"), std::string::npos);
  EXPECT_EQ(broken.result, "*");
  EXPECT_NE(engine.errors.find("game 3/3 analysed: Emil - Frida"), std::string::npos);
}

// A comment or a variation never closed ends its own game; the next one is analysed.
TEST_F(analyse_e2e, UnclosedCommentOrVariationExitsOneAndTheNextGameIsAnalysed) {
  const struct {
    const char* opening;
    const char* problem;
  } cases[] = {
      {"{a comment never closed", "a comment that is never closed, from line 5"},
      {"(2. d4 exd4 {closed}", "a variation that is never closed, from line 5"},
  };
  for (const auto& c : cases) {
    std::ofstream(directory + "/unclosed.pgn") << "[Event \"a\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n\n"
                                                  "1. e4 e5 2. Nf3 " << c.opening << "\n2... Nc6 *\n\n"
                                                  "[Event \"b\"]\n[White \"Cid\"]\n[Black \"Dan\"]\n\n"
                                                  "1. d4 {closed} d5 2. c4 *\n";
    engine_process process;
    ASSERT_TRUE(engine_start(process, directory, "", {"analyse", "--depth", "1", directory + "/unclosed.pgn"}));
    engine_close_input(process);
    ASSERT_EQ(engine_wait_exit(process, ANALYSE_TIMEOUT), 1) << process.errors;
    EXPECT_NE(process.errors.find(std::string("quorvel analyse: game 1 (Ann - Bob): ") + c.problem +
                                  "; the game is analysed up to there"),
              std::string::npos)
        << process.errors;
    EXPECT_NE(process.errors.find("game 2/2 analysed: Cid - Dan, "), std::string::npos) << process.errors;
    std::vector<pgn_game> games = pgn_read_games(joined(process.lines));
    ASSERT_EQ(games.size(), 2u) << joined(process.lines);
    ASSERT_EQ(games[0].moves.size(), 3u);
    EXPECT_NE(games[0].moves[2].comments[0].find(std::string("could not read this game further: ") + c.problem),
              std::string::npos);
    expect_annotated(games[1], 3);
    EXPECT_EQ(pgn_tag_value(games[1], "Event"), "b");
  }
}

// With -o, standard output plays no part: closed, it stops nothing, and no file takes
// its place (the engine's own lines would land in it). Without -o there is nowhere to
// write the games.
TEST_F(analyse_e2e, StandardOutputClosed) {
  const std::string pgn = directory + "/out.pgn";
  ASSERT_EQ(run_in_shell("exec \"$0\" \"$@\" >&-", {"--depth", "1", "-o", pgn, data_file("annotated.pgn")}), 0)
      << engine.errors;
  const std::string text = file_read_all(pgn);
  EXPECT_EQ(text.find("info "), std::string::npos) << text;
  EXPECT_EQ(text.find("UCI"), std::string::npos) << text;
  std::vector<pgn_game> games = pgn_read_games(text);
  ASSERT_EQ(games.size(), 1u) << text;
  expect_annotated(games[0], 7);
  engine_process closed;
  ASSERT_TRUE(engine_start(closed, directory, "/bin/sh",
                           {"-c", "exec \"$0\" analyse --depth 1 \"$1\" >&-", QUORVEL_BINARY,
                            data_file("annotated.pgn")}));
  engine_close_input(closed);
  EXPECT_EQ(engine_wait_exit(closed, ANALYSE_TIMEOUT), 2);
  EXPECT_NE(closed.errors.find("quorvel analyse: cannot set up standard output"), std::string::npos) << closed.errors;
}

// The reader of standard output goes away before the first game is written, as `head`
// does after its lines: the run ends there, quietly, with the status of what it
// analysed; the report holds that game.
TEST_F(analyse_e2e, PipeWhoseReaderHasGoneEndsQuietly) {
  const std::string script =
      "mkfifo go && { read line < go; \"$0\" \"$@\"; echo $? > status; } | { exec 0<&-; echo > go; }";
  ASSERT_EQ(run_in_shell(script, {"--depth", "1", "--report", "report.html", data_file("annotated.pgn")}), 0)
      << engine.errors;
  EXPECT_EQ(file_read_all(directory + "/status"), "0\n");
  EXPECT_EQ(engine.errors, "");
  EXPECT_TRUE(engine.lines.empty()) << output();
  const std::string page = file_read_all(directory + "/report.html");
  EXPECT_NE(page.find("<svg"), std::string::npos) << page;
  EXPECT_NE(page.find("</html>"), std::string::npos);
}

// Writes that fail are said, naming the file, and end the run with 2.
TEST_F(analyse_e2e, OutputThatRefusesWritesExitsTwo) {
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* option : {"-o", "--report"}) {
    engine_process process;
    ASSERT_TRUE(engine_start(process, directory, "",
                             {"analyse", "--depth", "1", option, "/dev/full", data_file("annotated.pgn")}));
    engine_close_input(process);
    EXPECT_EQ(engine_wait_exit(process, ANALYSE_TIMEOUT), 2) << option;
    EXPECT_NE(process.errors.find("quorvel analyse: cannot write /dev/full: No space left on device"),
              std::string::npos)
        << process.errors;
  }
}

TEST_F(analyse_e2e, Chess960GameAndTheAmericanSpelling) {
  std::vector<std::string> words = {"analyze", "--nodes", "2000", data_file("chess960.pgn")};
  ASSERT_TRUE(engine_start(engine, directory, "", words));
  engine_close_input(engine);
  ASSERT_EQ(engine_wait_exit(engine, ANALYSE_TIMEOUT), 0) << engine.errors;
  std::vector<pgn_game> games = pgn_read_games(output());
  ASSERT_EQ(games.size(), 1u);
  expect_annotated(games[0], 8);
  EXPECT_EQ(games[0].moves[7].san, "O-O-O");
  game_line line;
  EXPECT_TRUE(game_line_read(games[0], line)) << line.problem;
}

TEST_F(analyse_e2e, OutputFileAndReportAndAThirdPartyReader) {
  const std::string pgn = directory + "/out.pgn";
  const std::string html = directory + "/report.html";
  ASSERT_EQ(run({"-o", pgn, "--report", html, data_file("three_games.pgn"), "--threads", "2", "--hash", "16"}), 1);
  EXPECT_TRUE(engine.lines.empty()) << output();
  const std::string text = file_read_all(pgn);
  EXPECT_EQ(pgn_read_games(text).size(), 3u);
  const std::string page = file_read_all(html);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  size_t graphs = 0;
  for (size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) graphs++;
  EXPECT_EQ(graphs, 3u);
  std::string pgn_extract;
  for (const char* place : PGN_EXTRACT_PLACES) {
    if (pgn_extract.empty() && file_exists(place)) pgn_extract = place;
  }
  if (pgn_extract.empty()) GTEST_SKIP() << "pgn-extract is not installed (scripts/install-deps.sh installs it)";
  // The game with comments and variations of its own, two engine lines after the blunder.
  const std::string annotated = directory + "/annotated.pgn";
  engine_process second;
  ASSERT_TRUE(engine_start(second, directory, "",
                           {"analyse", "--depth", "3", "--multipv", "2", "-o", annotated, data_file("annotated.pgn")}));
  engine_close_input(second);
  ASSERT_EQ(engine_wait_exit(second, ANALYSE_TIMEOUT), 0) << second.errors;
  std::vector<pgn_game> with_lines = pgn_read_games(file_read_all(annotated));
  ASSERT_EQ(with_lines.size(), 1u);
  EXPECT_EQ(with_lines[0].moves[5].variations.size(), 2u);
  // pgn-extract reads the games and writes them again; silent (-s), it says nothing on
  // standard error unless something does not read: a move it cannot play (in the game
  // or a variation), a comment or variation left open, a result missing.
  engine_process reader;
  ASSERT_TRUE(
      engine_start(reader, directory, pgn_extract, {"-s", "-o" + directory + "/again.pgn", pgn, annotated}));
  engine_close_input(reader);
  EXPECT_EQ(engine_wait_exit(reader), 0);
  EXPECT_EQ(reader.errors, "");
  EXPECT_TRUE(reader.lines.empty());
  std::vector<pgn_game> again = pgn_read_games(file_read_all(directory + "/again.pgn"));
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(again[0].moves.size(), 8u);
  EXPECT_EQ(again[1].moves.size(), 7u);
  EXPECT_EQ(again[2].moves.size(), 4u);
  EXPECT_EQ(again[3].moves.size(), 7u);
  EXPECT_EQ(again[3].moves[5].variations.size(), 2u);
}

TEST_F(analyse_e2e, BookMovesArePassedOverOnlyWhenAskedFor) {
  const std::string binary = QUORVEL_BINARY;
  if (!file_exists(binary.substr(0, binary.rfind('/')) + "/dovaze.bin")) {
    GTEST_SKIP() << "no opening book beside the engine (Debian's gnuchess-book)";
  }
  ASSERT_EQ(run({"--book", data_file("three_games.pgn")}), 1) << engine.errors;
  std::vector<pgn_game> games = pgn_read_games(output());
  ASSERT_EQ(games.size(), 3u);
  // The Queen's Gambit's first moves are in any book: passed over, not searched.
  const pgn_game& game = games[0];
  ASSERT_FALSE(game.moves[0].comments.empty());
  EXPECT_EQ(game.moves[0].comments[0], "book");
  EXPECT_TRUE(game.moves[0].nags.empty());
  size_t book = 0;
  while (book < game.moves.size() && game.moves[book].comments[0].find("book") != std::string::npos) book++;
  EXPECT_GE(book, 2u);
  // Every move after the book has its value.
  for (size_t ply = book; ply < game.moves.size(); ply++) {
    EXPECT_EQ(game.moves[ply].comments[0].rfind("[%eval ", 0), 0u) << ply;
  }
  // The last book move has the value of the position it leads to, and the searches
  // are those of the positions from there on.
  EXPECT_EQ(game.moves[book - 1].comments[0].rfind("[%eval ", 0), 0u);
  EXPECT_NE(engine.errors.find("game 1/3 analysed: Weiss - Schwarz, " + std::to_string(9 - book) + " positions"),
            std::string::npos)
      << engine.errors;
}

TEST_F(analyse_e2e, NothingToAnalyseOrBadOptionsExitTwo) {
  std::ofstream(directory + "/comment.pgn") << "{no game here}\n";
  // Bytes that are no text: random ones, as a damaged or mistaken file holds.
  std::mt19937 random(7);
  std::string bytes(1 << 15, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  std::ofstream(directory + "/random.pgn", std::ios::binary) << bytes;
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"/nonexistent/games.pgn"}, "quorvel analyse: cannot read /nonexistent/games.pgn\n"},
      {{data_file("empty.pgn")}, "no game in "},
      {{directory + "/comment.pgn"}, "no game in "},
      {{directory + "/random.pgn"}, "no game in "},
      {{QUORVEL_BINARY}, "no game in "},
      {{QUORVEL_TEST_DATA}, "cannot read "},
      {{"--depth", "x", data_file("annotated.pgn")}, "--depth needs a whole number from 1 to 63, not \"x\""},
      {{"--speed", "9", data_file("annotated.pgn")}, "unknown option --speed"},
      {{}, "no game in standard input"},  // no file: standard input, here a pipe with nothing
      {{"-o", "/nonexistent/out.pgn", data_file("annotated.pgn")}, "cannot write /nonexistent/out.pgn"},
      {{"--report", "/nonexistent/r.html", data_file("annotated.pgn")}, "cannot write /nonexistent/r.html"},
      {{"--tables", "/nonexistent", data_file("annotated.pgn")}, "--tables: /nonexistent is not a directory"},
  };
  for (const auto& c : cases) {
    engine_process process;
    std::vector<std::string> words = {"analyse"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    ASSERT_TRUE(engine_start(process, directory, "", words));
    engine_close_input(process);
    EXPECT_EQ(engine_wait_exit(process, ANALYSE_TIMEOUT), 2) << c.message;
    EXPECT_NE(process.errors.find(c.message), std::string::npos) << process.errors;
    EXPECT_TRUE(process.lines.empty()) << c.message;
  }
}

TEST_F(analyse_e2e, HelpListsTheOptions) {
  ASSERT_EQ(run({"--help"}, false), 0);
  const std::string text = output();
  EXPECT_EQ(text.rfind("usage: quorvel analyse [options] GAMES.pgn", 0), 0u) << text;
  for (const char* option : {"--movetime MS", "--depth D", "--nodes N", "--threads T", "--hash MB", "--multipv N",
                             "--tables DIR", "--book", "-o, --output", "--report FILE.html"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(engine.errors, "");
}

}  // namespace
