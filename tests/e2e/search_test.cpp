// Searches as an interface drives them: "go" with its limits, the info lines and
// "bestmove", "stop", "ponderhit", "isready" and "quit" while a search runs, and
// whole games between two engine processes, every move checked by the engine's own
// move generator in this process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "e2e/engine_process.h"
#include "board/values.h"
#include "ground/options.h"
#include "shell/protocol.h"

namespace {

double now_seconds() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

void move_tables_init() {
  static bool done = false;
  if (done) return;
  done = true;
  engine_tables_init();
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

bool starts_with(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

// The word after `key` in an info line, or "" when there is none.
std::string field(const std::string& line, const std::string& key) {
  std::vector<std::string> words = words_of(line);
  for (size_t i = 0; i + 1 < words.size(); i++) {
    if (words[i] == key) return words[i + 1];
  }
  return "";
}

// Plays coordinate moves on a board; false at the first that is not legal.
bool play_legal(board& b, const std::string& text) {
  int move = move_parse(text.c_str(), b);
  move_list legal;
  list_legal(legal, b);
  if (move == NO_MOVE || !list_contains(legal, move)) return false;
  undo_state undo;
  make_move(b, move, undo);
  return true;
}

class search_e2e : public ::testing::Test {
 protected:
  void SetUp() override {
    move_tables_init();
    directory = temp_directory_make();
    ASSERT_FALSE(directory.empty());
  }
  void TearDown() override {
    engine_kill(engine);
    engine_kill(second);
    temp_directory_remove(directory);
  }

  void start(engine_process& e) {
    ASSERT_TRUE(engine_start(e, directory));
    send(e, "uci");
    ASSERT_TRUE(engine_wait_for(e, "uciok"));
    send(e, "setoption name OwnBook value false");
    send(e, "setoption name Hash value 16");
    send(e, "isready");
    ASSERT_TRUE(engine_wait_for(e, "readyok"));
  }
  void send(engine_process& e, const std::string& line) { ASSERT_TRUE(engine_send(e, line)); }

  // Reads until "bestmove"; the lines read go to *lines. The time it took is returned,
  // or a negative value on a timeout.
  double wait_bestmove(engine_process& e, std::vector<std::string>* lines = nullptr,
                       double timeout = ENGINE_TIMEOUT) {
    double start = now_seconds();
    size_t first = e.next_line;
    std::string found;
    if (!engine_wait_for(e, "bestmove", &found, timeout)) return -1.0;
    if (lines != nullptr) *lines = engine_lines_since(e, first);
    return now_seconds() - start;
  }
  // Lines that arrive within `seconds`; none of them may be "bestmove".
  void expect_no_bestmove_for(engine_process& e, double seconds) {
    double end = now_seconds() + seconds;
    std::string line;
    while (now_seconds() < end) {
      if (!engine_read_line(e, line, end - now_seconds())) break;
      EXPECT_FALSE(starts_with(line, "bestmove")) << line;
    }
  }
  // The search's lines from "go" to "bestmove".
  std::vector<std::string> search(engine_process& e, const std::string& position,
                                  const std::string& go) {
    send(e, position);
    send(e, go);
    std::vector<std::string> lines;
    EXPECT_GE(wait_bestmove(e, &lines), 0.0) << position << " / " << go;
    return lines;
  }

  std::string directory;
  engine_process engine;
  engine_process second;
};

// The last "info multipv 1" line of a transcript.
std::string last_pv_line(const std::vector<std::string>& lines) {
  std::string last;
  for (const std::string& line : lines) {
    if (starts_with(line, "info multipv 1 ")) last = line;
  }
  return last;
}

std::string score_of(const std::string& pv_line) {
  std::vector<std::string> words = words_of(pv_line);
  for (size_t i = 0; i + 2 < words.size(); i++) {
    if (words[i] == "score") return words[i + 1] + " " + words[i + 2];
  }
  return "";
}

TEST_F(search_e2e, GoDepthReportsEachIterationAndALegalBestMoveWithPonder) {
  start(engine);
  std::vector<std::string> lines =
      search(engine, "position startpos moves e2e4 c7c5 g1f3", "go depth 6");
  for (int depth = 1; depth <= 6; depth++) {
    bool started = false;
    bool finished = false;
    for (const std::string& line : lines) {
      started |= line == "info depth " + std::to_string(depth);
      finished |= starts_with(line, "info depth " + std::to_string(depth) + " seldepth ");
    }
    EXPECT_TRUE(started && finished) << depth;
  }
  std::string pv_line = last_pv_line(lines);
  ASSERT_FALSE(pv_line.empty());
  EXPECT_EQ(field(pv_line, "depth"), "6");
  EXPECT_TRUE(starts_with(score_of(pv_line), "cp ")) << pv_line;

  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(starts_with(lines[lines.size() - 3], "info time ")) << lines[lines.size() - 3];
  EXPECT_TRUE(starts_with(lines[lines.size() - 2], "info hashfull ")) << lines[lines.size() - 2];
  std::vector<std::string> answer = words_of(lines.back());
  ASSERT_EQ(answer.size(), 4u) << lines.back();
  EXPECT_EQ(answer[2], "ponder");
  // The best move and the ponder move begin the reported principal variation.
  std::vector<std::string> pv_words = words_of(pv_line.substr(pv_line.find(" pv ") + 4));
  ASSERT_GE(pv_words.size(), 2u);
  EXPECT_EQ(answer[1], pv_words[0]);
  EXPECT_EQ(answer[3], pv_words[1]);
  board b;
  board_from_fen(b, START_FEN);
  for (const char* move : {"e2e4", "c7c5", "g1f3"}) ASSERT_TRUE(play_legal(b, move));
  EXPECT_TRUE(play_legal(b, answer[1]));
  EXPECT_TRUE(play_legal(b, answer[3]));
}

TEST_F(search_e2e, FixedDepthSearchGivesTheSameLinesInEveryProcess) {
  start(engine);
  start(second);
  const std::string position =
      "position fen r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";
  std::vector<std::string> runs[2] = {search(engine, position, "go depth 8"),
                                      search(second, position, "go depth 8")};
  std::vector<std::string> summaries[2];
  for (int run = 0; run < 2; run++) {
    for (const std::string& line : runs[run]) {
      if (starts_with(line, "info depth ") && !field(line, "nodes").empty()) {
        summaries[run].push_back(field(line, "depth") + " " + field(line, "seldepth") + " " +
                                 field(line, "nodes"));
      }
      if (starts_with(line, "info multipv ")) {
        summaries[run].push_back(score_of(line) + " " + field(line, "nodes") + " " +
                                 line.substr(line.find(" pv ")));
      }
    }
    summaries[run].push_back(runs[run].back());
  }
  EXPECT_GT(summaries[0].size(), 8u);
  EXPECT_EQ(summaries[0], summaries[1]);
}

TEST_F(search_e2e, TimeLimitsEndTheSearchInTime) {
  struct timed_case {
    const char* go;
    double at_least;
    double at_most;  // the clock the move has to fit in
  };
  const timed_case cases[] = {
      // A move time is used: no rule but a settled best move ends it sooner.
      {"go movetime 300", 0.25, 0.3},
      {"go wtime 1000 btime 1000 winc 10 binc 10", 0.0, 1.0},
      {"go wtime 500 btime 500", 0.0, 0.5},
      {"go wtime 10000 btime 10000 winc 100 binc 100", 0.0, 10.0},
      {"go wtime 2000 btime 2000 movestogo 1", 0.0, 2.0},
  };
  start(engine);
  for (const timed_case& c : cases) {
    send(engine, "position startpos moves d2d4 g8f6 c2c4 e7e6 b1c3 f8b4");
    send(engine, c.go);
    double seconds = wait_bestmove(engine);
    EXPECT_GE(seconds, c.at_least) << c.go;
    EXPECT_LT(seconds, c.at_most + CLOCK_SLACK) << c.go;
  }
}

TEST_F(search_e2e, InfiniteAndPonderHoldTheBestMoveUntilStopOrPonderhit) {
  start(engine);
  send(engine, "position startpos");
  send(engine, "go infinite");
  expect_no_bestmove_for(engine, 1.0);
  send(engine, "isready");
  std::string line;
  ASSERT_TRUE(engine_wait_for(engine, "readyok", &line, 5.0));  // answered during the search
  send(engine, "stop");
  EXPECT_GE(wait_bestmove(engine, nullptr, 5.0), 0.0);

  // A single legal move is answered too, but only when "stop" comes.
  send(engine, "position fen k7/8/8/8/8/8/8/1R5K b - - 0 1");
  send(engine, "go infinite");
  expect_no_bestmove_for(engine, 0.5);
  send(engine, "stop");
  ASSERT_TRUE(engine_wait_for(engine, "bestmove", &line, 5.0));
  EXPECT_TRUE(starts_with(line, "bestmove a8a7")) << line;

  // A search that ends by itself owes its answer: isready is answered at once, a "go"
  // waits for "stop" and then searches.
  send(engine, "position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  send(engine, "go infinite");
  expect_no_bestmove_for(engine, 0.5);
  send(engine, "go depth 1");
  send(engine, "isready");
  ASSERT_TRUE(engine_wait_for(engine, "readyok", &line, 5.0));
  expect_no_bestmove_for(engine, 0.3);
  send(engine, "stop");
  for (int answer = 0; answer < 2; answer++) {
    ASSERT_TRUE(engine_wait_for(engine, "bestmove", &line, 5.0));
    EXPECT_EQ(line, "bestmove 0000") << answer;
  }
  expect_no_bestmove_for(engine, 0.3);

  // Pondering turns into a timed search at "ponderhit".
  send(engine, "position startpos moves e2e4");
  send(engine, "go ponder wtime 3000 btime 3000");
  expect_no_bestmove_for(engine, 0.7);
  send(engine, "ponderhit");
  double seconds = wait_bestmove(engine, nullptr, 5.0);
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, 2.3 + CLOCK_SLACK);  // inside what was left of the clock
}

TEST_F(search_e2e, HeldSearchesOutliveTheirClockAndDebugWaitsForTheirMove) {
  start(engine);
  // The clock of a ponder search starts at "ponderhit", and an infinite one has none:
  // even on a spent clock the first iteration runs to its end and the next ones follow.
  for (const char* go : {"go ponder wtime 1 btime 1", "go infinite wtime 1 btime 1"}) {
    send(engine,
         "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    send(engine, go);
    EXPECT_TRUE(engine_wait_for(engine, "info depth 2")) << go;
    send(engine, std::string(go).find("ponder") != std::string::npos ? "ponderhit" : "stop");
    EXPECT_GE(wait_bestmove(engine), 0.0) << go;
  }
  // A held search that ended by itself owes its move: "debug perft" waits too, and so
  // the move survives until "stop".
  send(engine, "position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1");
  send(engine, "go infinite");
  ASSERT_TRUE(engine_wait_for(engine, "info depth 63 seldepth"));
  size_t first = engine.next_line;
  send(engine, "debug perft 2");
  send(engine, "stop");
  std::string line;
  ASSERT_TRUE(engine_wait_for(engine, "bestmove", &line));
  EXPECT_EQ(line, "bestmove a1a8");
  for (const std::string& l : engine_lines_since(engine, first)) {
    EXPECT_FALSE(starts_with(l, "info depth ")) << l;
  }
  // Then the waiting perft runs.
  ASSERT_TRUE(engine_wait_for(engine, "info depth 2 ", &line));
}

// Commands that act only on an idle engine, read while a best move is owed, are carried
// out in order once it has been given.
TEST_F(search_e2e, CommandsSentBeforeStopRunInOrderAfterIt) {
  start(engine);
  send(engine, "position startpos");
  send(engine, "go infinite");
  ASSERT_TRUE(engine_wait_for(engine, "info depth 2"));
  send(engine, "position fen k7/8/8/8/8/8/8/1R5K b - - 0 1");
  send(engine, "go depth 3");
  expect_no_bestmove_for(engine, 0.5);
  send(engine, "stop");
  std::string first;
  std::string second;
  ASSERT_TRUE(engine_wait_for(engine, "bestmove", &first, 5.0));
  ASSERT_TRUE(engine_wait_for(engine, "bestmove", &second, 10.0));
  board b;
  board_from_fen(b, START_FEN);
  EXPECT_TRUE(play_legal(b, words_of(first).at(1))) << first;
  EXPECT_TRUE(starts_with(second, "bestmove a8a7")) << second;  // the only legal move
  expect_no_bestmove_for(engine, 0.3);

  // A setoption and a ucinewgame wait the same way, and a waiting "go infinite" holds
  // the lines behind it until its own "stop".
  send(engine, "position startpos");
  send(engine, "go infinite");
  ASSERT_TRUE(engine_wait_for(engine, "info depth 2"));
  send(engine, "setoption name MultiPV value 2");
  send(engine, "ucinewgame");
  send(engine, "go infinite");
  send(engine, "position fen k7/8/8/8/8/8/8/1R5K b - - 0 1");
  send(engine, "go depth 2");
  send(engine, "stop");
  ASSERT_TRUE(engine_wait_for(engine, "bestmove", &first, 5.0));
  ASSERT_TRUE(engine_wait_for(engine, "info multipv 2 depth 2", nullptr, 10.0));
  expect_no_bestmove_for(engine, 0.3);
  send(engine, "stop");
  ASSERT_TRUE(engine_wait_for(engine, "bestmove", &first, 5.0));
  ASSERT_TRUE(engine_wait_for(engine, "bestmove", &second, 10.0));
  EXPECT_TRUE(starts_with(second, "bestmove a8a7")) << second;
}

// An unsettled root searches on to the move time: the first move of this position fails
// low early, and that once ended the search at once.
TEST_F(search_e2e, AMoveTimeIsUsedWhenTheRootWavers) {
  start(engine);
  send(engine, "position fen r2q1rk1/pp2bppp/2n1bn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 9");
  send(engine, "go movetime 1000");
  double seconds = wait_bestmove(engine);
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 1.0 + CLOCK_SLACK);
}

// Limits below their range: a move time of zero or less answers at once with a legal
// move, a depth or mate count below one searches one ply, a node count below 1000
// searches 1000 nodes.
TEST_F(search_e2e, LimitsBelowTheirRangeStillAnswer) {
  struct limit_case {
    const char* go;
    int deepest;  // the deepest "info depth N" line, 0 for any
  };
  const limit_case cases[] = {
      {"go movetime -5", 0}, {"go movetime -1", 0}, {"go movetime 0", 0},
      {"go depth -1", 1},    {"go depth 0", 1},     {"go mate 0", 1},
      {"go mate -3", 1},     {"go nodes -5", 0},    {"go nodes 0", 0},
  };
  start(engine);
  const char* position = "position startpos moves e2e4 e7e5 g1f3";
  for (const limit_case& c : cases) {
    send(engine, position);
    send(engine, c.go);
    std::vector<std::string> lines;
    double seconds = wait_bestmove(engine, &lines, CLOCK_SLACK);
    ASSERT_GE(seconds, 0.0) << c.go;
    board b;
    board_from_fen(b, START_FEN);
    for (const char* move : {"e2e4", "e7e5", "g1f3"}) ASSERT_TRUE(play_legal(b, move));
    EXPECT_TRUE(play_legal(b, words_of(lines.back()).at(1))) << c.go << ": " << lines.back();
    int deepest = 0;
    for (const std::string& line : lines) {
      if (starts_with(line, "info depth ")) deepest = std::max(deepest, std::stoi(field(line, "depth")));
    }
    if (c.deepest > 0) {
      EXPECT_EQ(deepest, c.deepest) << c.go;
    }
  }
}

// Input that arrives in pieces: the search keeps its clock while the line is incomplete,
// and the line is acted on once whole.
TEST_F(search_e2e, ALineArrivingInPiecesDoesNotHoldTheSearch) {
  start(engine);
  send(engine, "position startpos moves d2d4 g8f6 c2c4 e7e6 b1c3 f8b4");
  send(engine, "go movetime 1000");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(engine_send_raw(engine, "isr"));
  double seconds = wait_bestmove(engine);
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, 1.0 + CLOCK_SLACK);
  ASSERT_TRUE(engine_send_raw(engine, "eady\n"));
  EXPECT_TRUE(engine_wait_for(engine, "readyok", nullptr, 5.0));
}

// The end of input: what is owed is answered in order first, then the engine ends.
TEST_F(search_e2e, EndOfInputAnswersWhatIsOwedThenEnds) {
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    engine_process e;
    start(e);
    send(e, std::string("setoption name Threads value ") + threads);
    send(e, "position startpos");
    send(e, "go infinite");
    ASSERT_TRUE(engine_wait_for(e, "info depth 2"));
    send(e, "position fen k7/8/8/8/8/8/8/1R5K b - - 0 1");
    send(e, "go depth 3");
    send(e, "position startpos moves e2e4");
    send(e, "go infinite");  // nothing but the end of input ends this one
    send(e, "stop");
    engine_close_input(e);
    std::string answers[3];
    for (std::string& answer : answers) ASSERT_TRUE(engine_wait_for(e, "bestmove", &answer));
    EXPECT_TRUE(starts_with(answers[1], "bestmove a8a7")) << answers[1];
    board b;
    board_from_fen(b, START_FEN);
    ASSERT_TRUE(play_legal(b, "e2e4"));
    EXPECT_TRUE(play_legal(b, words_of(answers[2]).at(1))) << answers[2];
    EXPECT_EQ(engine_wait_exit(e), 0);

    // A deep search piped in ends as on "stop", and still answers.
    engine_process piped;
    start(piped);
    send(piped, std::string("setoption name Threads value ") + threads);
    send(piped, "position startpos moves e2e4");
    send(piped, "go depth 60");
    engine_close_input(piped);
    std::string answer;
    ASSERT_TRUE(engine_wait_for(piped, "bestmove", &answer));
    board after_e4;
    board_from_fen(after_e4, START_FEN);
    ASSERT_TRUE(play_legal(after_e4, "e2e4"));
    EXPECT_TRUE(play_legal(after_e4, words_of(answer).at(1))) << answer;
    EXPECT_EQ(engine_wait_exit(piped), 0);
  }
}

// Lines that wait for a search: a limit on how many, and a waiting "go" whose clock
// counts from when it was read.
TEST_F(search_e2e, WaitingCommandsAreBoundedAndTheirClockRunsFromTheirReading) {
  start(engine);
  send(engine, "position startpos");
  send(engine, "go infinite");
  ASSERT_TRUE(engine_wait_for(engine, "info depth 2"));
  size_t first = engine.next_line;
  send(engine, "go movetime 1500");
  for (int i = 0; i < 300; i++) send(engine, "position startpos moves e2e4");
  send(engine, "isready");
  ASSERT_TRUE(engine_wait_for(engine, "readyok"));
  int dropped = 0;
  for (const std::string& line : engine_lines_since(engine, first)) {
    if (line == "info string error: 256 commands already wait for the search, this position is dropped") {
      dropped++;
    }
  }
  EXPECT_EQ(dropped, 1 + 300 - 256);  // the go and 255 positions wait
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  send(engine, "stop");
  ASSERT_GE(wait_bestmove(engine), 0.0);
  // The waiting "go movetime 1500" was read two seconds ago: its time is spent, and its
  // search reports the time since then.
  std::vector<std::string> lines;
  ASSERT_GE(wait_bestmove(engine, &lines), 0.0);
  std::string summary;
  for (const std::string& line : lines) {
    if (starts_with(line, "info time ")) summary = line;
  }
  ASSERT_FALSE(summary.empty());
  EXPECT_GE(std::stoi(field(summary, "time")), 1900) << summary;
}

TEST_F(search_e2e, QuitDuringASearchEndsTheProcessAtOnce) {
  start(engine);
  send(engine, "position startpos");
  send(engine, "go infinite");
  expect_no_bestmove_for(engine, 0.3);
  double start_time = now_seconds();
  send(engine, "quit");
  EXPECT_EQ(engine_wait_exit(engine, 5.0), 0);
  EXPECT_LT(now_seconds() - start_time, 2.0 + CLOCK_SLACK);
}

TEST_F(search_e2e, MultiPvReportsTheBestThreeMovesOfEachIteration) {
  start(engine);
  send(engine, "setoption name MultiPV value 3");
  std::vector<std::string> lines = search(
      engine, "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", "go depth 5");
  std::vector<std::string> first_moves;
  int previous_score = SCORE_MATE;
  for (int number = 1; number <= 3; number++) {
    std::string last;
    for (const std::string& line : lines) {
      if (starts_with(line, "info multipv " + std::to_string(number) + " depth 5 ")) last = line;
    }
    ASSERT_FALSE(last.empty()) << number;
    EXPECT_EQ(last.find("bound"), std::string::npos) << last;
    int score = atoi(field(last, "cp").c_str());
    EXPECT_LE(score, previous_score) << last;
    previous_score = score;
    first_moves.push_back(field(last, "pv"));
  }
  EXPECT_NE(first_moves[0], first_moves[1]);
  EXPECT_NE(first_moves[1], first_moves[2]);
  EXPECT_NE(first_moves[0], first_moves[2]);
  EXPECT_EQ(words_of(lines.back())[1], first_moves[0]);

  // Fewer legal moves than lines: the last move completes the set at once.
  lines = search(engine, "position fen 7k/8/8/8/8/8/r7/K7 w - - 0 1", "go depth 1");
  std::vector<std::string> reported;
  for (const std::string& line : lines) {
    if (starts_with(line, "info multipv ")) reported.push_back(line.substr(0, 23) + field(line, "pv"));
  }
  EXPECT_EQ(reported, (std::vector<std::string>{"info multipv 1 depth 1 a1a2", "info multipv 2 depth 1 a1b1"}));
  EXPECT_TRUE(starts_with(lines.back(), "bestmove a1a2")) << lines.back();
}

TEST_F(search_e2e, NodeLimitEndsTheSearch) {
  start(engine);
  std::vector<std::string> lines = search(engine, "position startpos", "go nodes 20000");
  std::string totals;
  for (const std::string& line : lines) {
    if (starts_with(line, "info time ") && field(line, "tbhits").empty()) totals = line;
  }
  ASSERT_FALSE(totals.empty());
  long long nodes = atoll(field(totals, "nodes").c_str());
  EXPECT_GE(nodes, 20000);
  EXPECT_LE(nodes, 40000);  // checked at every poll, 10000 nodes apart
}

TEST_F(search_e2e, MatesDrawsAndPositionsWithoutMoves) {
  struct score_case {
    const char* contempt;
    const char* position;
    const char* go;
    const char* score;  // of the last principal-variation line, or of the single info line
    const char* moves;  // acceptable best moves, blank-separated
  };
  const score_case cases[] = {
      {"0", "position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
       "go mate 1", "mate 1", "h5f7"},
      {"0", "position fen r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1", "go mate 2", "mate 2",
       "d2d8"},
      {"0", "position fen 7k/8/6K1/8/8/8/8/R7 b - - 0 1", "go depth 5", "mate -1", "h8g8"},
      // Repeating the position is worth the contempt to the side that moves into it.
      {"-500", "position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", "go depth 4",
       "cp 500", "f6g8"},
      // Every move completes fifty moves without capture or pawn move.
      {"50", "position fen k7/8/8/8/8/8/8/K6R w - - 99 80", "go depth 4", "cp -50", ""},
      {"0", "position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
       "go depth 3", "mate 0", "0000"},
      {"0", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", "cp 0", "0000"},
      // A mate stands on the clock's last move; every other move draws.
      {"0", "position fen 7k/5Q2/6K1/8/8/8/8/8 w - - 100 80", "go depth 3", "mate 1", "f7g7"},
      {"0", "position fen 7k/5Q2/6K1/8/8/8/8/8 w - - 99 80", "go depth 3", "mate 1", "f7g7"},
  };
  start(engine);
  for (const score_case& c : cases) {
    send(engine, std::string("setoption name Contempt Factor value ") + c.contempt);
    std::vector<std::string> lines = search(engine, c.position, c.go);
    std::string info = last_pv_line(lines);
    if (info.empty()) {
      for (const std::string& line : lines) {
        if (starts_with(line, "info depth 0 score ")) info = line;
      }
    }
    EXPECT_EQ(score_of(info), c.score) << c.position << " / " << info;
    std::string best = words_of(lines.back())[1];
    if (c.moves[0] != '\0') {
      std::vector<std::string> accepted = words_of(c.moves);
      EXPECT_NE(std::find(accepted.begin(), accepted.end(), best), accepted.end())
          << c.position << " / " << best;
    }
  }
}

// With a contempt that makes a draw worth 500 to the side that moves into it, a move back
// to a position the game has seen once is no draw: only the third occurrence is.
TEST_F(search_e2e, TheGamesPastDrawsAtTheThirdOccurrence) {
  start(engine);
  send(engine, "setoption name Contempt Factor value -500");
  const std::string shuffle = "position startpos moves g1f3 g8f6 f3g1";
  std::string twofold = last_pv_line(search(engine, shuffle, "go depth 4"));
  std::string threefold =
      last_pv_line(search(engine, shuffle + " f6g8 g1f3 g8f6 f3g1", "go depth 4"));
  EXPECT_EQ(score_of(threefold), "cp 500") << threefold;
  EXPECT_EQ(field(threefold, "pv"), "f6g8") << threefold;
  ASSERT_FALSE(twofold.empty());
  EXPECT_NE(score_of(twofold), "cp 500") << twofold;
  EXPECT_LT(std::abs(std::stoi(field(twofold, "cp"))), 200) << twofold;
}

// Plays a game between the two engines; every answer must be a legal move, and with
// a clock, arrive before the mover's clock runs out (give or take CLOCK_SLACK).
void play_game(engine_process* engines[2], const std::string& limits,
               double start_clock, double increment, int ply_cap) {
  board b;
  board_from_fen(b, START_FEN);
  std::string moves;
  double clock[2] = {start_clock, start_clock};
  for (engine_process* e : {engines[0], engines[1]}) {
    ASSERT_TRUE(engine_send(*e, "ucinewgame"));
    ASSERT_TRUE(engine_send(*e, "isready"));
    ASSERT_TRUE(engine_wait_for(*e, "readyok"));
  }
  for (int ply = 0; ply < ply_cap; ply++) {
    move_list legal;
    list_legal(legal, b);
    if (legal.count == 0 || board_is_draw_by_rule(b)) return;
    int side = b.side_to_move;
    engine_process& e = *engines[ply % 2];
    std::string go = "go " + limits;
    if (start_clock > 0.0) {
      auto ms = [](double seconds) { return std::to_string(static_cast<long>(seconds * 1000)); };
      go = "go wtime " + ms(clock[WHITE]) + " btime " + ms(clock[BLACK]) + " winc " +
           ms(increment) + " binc " + ms(increment);
    }
    ASSERT_TRUE(engine_send(e, "position startpos" + (moves.empty() ? "" : " moves" + moves)));
    double sent = now_seconds();
    ASSERT_TRUE(engine_send(e, go));
    std::string answer;
    ASSERT_TRUE(engine_wait_for(e, "bestmove", &answer)) << "ply " << ply;
    double used = now_seconds() - sent;
    if (start_clock > 0.0) {
      // Each answer must come inside the clock the engine was given; a clock overrun
      // by a busy machine counts as empty for the next move, as a GUI would send it.
      ASSERT_LT(used, clock[side] + CLOCK_SLACK) << "out of time at ply " << ply;
      clock[side] -= used;
      if (clock[side] < 0.0) clock[side] = 0.0;
      clock[side] += increment;
    }
    std::vector<std::string> words = words_of(answer);
    ASSERT_GE(words.size(), 2u);
    ASSERT_TRUE(play_legal(b, words[1])) << "illegal " << answer << " at ply " << ply;
    moves += " " + words[1];
  }
}

TEST_F(search_e2e, WholeGamesAtFixedDepthAndFastClocks) {
  start(engine);
  start(second);
  engine_process* engines[2] = {&engine, &second};
  play_game(engines, "depth 3", 0.0, 0.0, 200);
  play_game(engines, "", 1.0, 0.01, 160);
  play_game(engines, "", 10.0, 0.1, 24);
  send(engine, "quit");
  send(second, "quit");
  EXPECT_EQ(engine_wait_exit(engine), 0);
  EXPECT_EQ(engine_wait_exit(second), 0);
}

// Writes a book file of big-endian 16-byte entries.
void book_write(const std::string& path, const std::vector<std::pair<uint64_t, int>>& entries) {
  std::string bytes;
  for (const auto& [key, move] : entries) {
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>(key >> shift & 0xFF);
    bytes += static_cast<char>(move >> 8 & 0xFF);
    bytes += static_cast<char>(move & 0xFF);
    bytes += std::string("\0\1\0\0\0\0", 6);  // weight 1, learn 0
  }
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

TEST_F(search_e2e, BookMovesAnswerNormalSearchesButNeverInfiniteOnes) {
  // e2e4 for the start position (e2 = 12, e4 = 28).
  book_write(directory + "/dovaze.bin", {{0x463b96181691fc9cULL, 12 << 6 | 28}});
  ASSERT_TRUE(engine_start(engine, directory));
  send(engine, "isready");
  std::string line;
  ASSERT_TRUE(engine_wait_for(engine, "info string book", &line));
  EXPECT_EQ(line, "info string book 'dovaze.bin' opened, entries=1");
  ASSERT_TRUE(engine_wait_for(engine, "readyok"));

  std::vector<std::string> lines = search(engine, "position startpos", "go wtime 60000 btime 60000");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "info string book hit e2e4"), lines.end());
  EXPECT_EQ(lines.back(), "bestmove e2e4");

  send(engine, "go infinite");
  expect_no_bestmove_for(engine, 0.5);
  send(engine, "stop");
  ASSERT_GE(wait_bestmove(engine, &lines), 0.0);
  for (const std::string& l : lines) EXPECT_NE(l, "info string book hit e2e4");

  // Out of the book the engine searches.
  lines = search(engine, "position startpos moves d2d4", "go depth 3");
  for (const std::string& l : lines) EXPECT_FALSE(starts_with(l, "info string book hit")) << l;
}

// A relative book name missing from the working directory is looked up beside the
// engine; one in the working directory comes first, and an absolute name is taken as is.
TEST_F(search_e2e, ARelativeBookNameIsLookedUpBesideTheEngineAfterTheWorkingDirectory) {
  const uint64_t start_key = 0x463b96181691fc9cULL;
  const std::string engine_directory = directory + "/engine";
  const std::string working = directory + "/work";
  std::filesystem::create_directories(engine_directory);
  std::filesystem::create_directories(working);
  const std::string binary = engine_directory + "/quorvel";
  std::filesystem::copy_file(QUORVEL_BINARY, binary);
  book_write(engine_directory + "/dovaze.bin", {{start_key, 12 << 6 | 28}});  // e2e4
  struct book_case {
    const char* working_book;  // a book written in the working directory first, or none
    const char* book_file;     // BookFile, or null for the default
    const char* answer;        // the book line expected
  };
  const std::string absolute = "BookFile value " + working + "/dovaze.bin";
  const book_case cases[] = {
      {nullptr, nullptr, "info string book hit e2e4"},
      {"d2d4", nullptr, "info string book hit d2d4"},
      {nullptr, absolute.c_str(), nullptr},
  };
  for (const book_case& c : cases) {
    std::filesystem::remove(working + "/dovaze.bin");
    if (c.working_book != nullptr) book_write(working + "/dovaze.bin", {{start_key, 11 << 6 | 27}});
    engine_process e;
    ASSERT_TRUE(engine_start(e, working, binary));
    if (c.book_file != nullptr) send(e, std::string("setoption name ") + c.book_file);
    send(e, "isready");
    std::string line;
    ASSERT_TRUE(engine_wait_for(e, "info string book", &line));
    if (c.answer == nullptr) {
      EXPECT_EQ(line, "info string book '" + working + "/dovaze.bin' not found");
    } else {
      EXPECT_EQ(line, "info string book 'dovaze.bin' opened, entries=1");
      std::vector<std::string> lines = search(e, "position startpos", "go wtime 60000 btime 60000");
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.answer), lines.end()) << c.answer;
    }
    send(e, "quit");
    EXPECT_EQ(engine_wait_exit(e), 0);
  }
}

TEST_F(search_e2e, MissingBookIsReportedAndTheEngineSearches) {
  // A directory or a FIFO named as the book is no book either: the engine neither
  // blocks on it nor dies reading it.
  std::filesystem::create_directory(directory + "/bookdir");
  ASSERT_EQ(mkfifo((directory + "/bookfifo").c_str(), 0600), 0);
  for (const char* name : {"no-such-book.bin", "bookdir", "bookfifo"}) {
    engine_process e;
    ASSERT_TRUE(engine_start(e, directory));
    send(e, std::string("setoption name BookFile value ") + name);
    send(e, "isready");
    std::string line;
    ASSERT_TRUE(engine_wait_for(e, "info string book", &line)) << name;
    EXPECT_EQ(line, std::string("info string book '") + name + "' not found");
    ASSERT_TRUE(engine_wait_for(e, "readyok")) << name;
    std::vector<std::string> lines = search(e, "position startpos", "go depth 2");
    ASSERT_FALSE(lines.empty()) << name;
    EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << name;
    send(e, "quit");
    EXPECT_EQ(engine_wait_exit(e), 0) << name;
    EXPECT_EQ(e.errors, "") << name;
  }
}

}  // namespace

namespace {

// The three numbers after "wdl" in an info line; empty when it has none.
std::vector<int> wdl_of(const std::string& line) {
  std::vector<std::string> words = words_of(line);
  for (size_t i = 0; i + 3 < words.size(); i++) {
    if (words[i] == "wdl") {
      return {atoi(words[i + 1].c_str()), atoi(words[i + 2].c_str()), atoi(words[i + 3].c_str())};
    }
  }
  return {};
}

// A level and the odds through plain UCI: the level is named at the first "go" after a
// change, every scored line carries its odds right after the score, and the move is legal.
TEST_F(search_e2e, LevelsAndWinDrawLossOddsThroughUci) {
  start(engine);
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  std::vector<std::string> lines = search(engine, std::string("position fen ") + fen, "go depth 4");
  for (const std::string& line : lines) EXPECT_TRUE(wdl_of(line).empty()) << line;

  send(engine, "setoption name UCI_LimitStrength value true");
  send(engine, "setoption name UCI_Elo value 1200");
  send(engine, "setoption name UCI_ShowWDL value true");
  lines = search(engine, std::string("position fen ") + fen, "go movetime 2000");
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(starts_with(lines.front(), "info string level 1200 Elo")) << lines.front();
  int scored = 0;
  for (const std::string& line : lines) {
    if (line.find(" score ") == std::string::npos) continue;
    scored++;
    std::vector<std::string> words = words_of(line);
    auto score = std::find(words.begin(), words.end(), "score");
    ASSERT_TRUE(score + 3 < words.end()) << line;
    EXPECT_EQ(score[3], "wdl") << line;  // right after the score
    std::vector<int> odds = wdl_of(line);
    ASSERT_EQ(odds.size(), 3u) << line;
    EXPECT_EQ(odds[0] + odds[1] + odds[2], 1000) << line;
  }
  EXPECT_GT(scored, 0);
  board b;
  board_from_fen(b, fen);
  EXPECT_TRUE(play_legal(b, words_of(lines.back()).at(1))) << lines.back();
  // The same level again is not named again; a mate is 1000 0 0.
  lines = search(engine, "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go movetime 2000");
  for (const std::string& line : lines) EXPECT_FALSE(starts_with(line, "info string level")) << line;
  EXPECT_EQ(wdl_of(last_pv_line(lines)), (std::vector<int>{1000, 0, 0}));
  EXPECT_TRUE(starts_with(lines.back(), "bestmove a1a8")) << lines.back();
}

// The engine's own time for the search, from the line before "bestmove".
double reported_seconds(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (starts_with(*line, "info time ")) return std::stod(field(*line, "time")) / 1000.0;
  }
  return -1.0;
}

int64_t reported_nodes(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (starts_with(*line, "info time ")) return std::stoll(field(*line, "nodes"));
  }
  return -1;
}

// A line of a search that says what the one before it of the same number said, its
// time and nodes aside.
std::string repeated_line(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> said;
  for (const std::string& line : lines) {
    if (!starts_with(line, "info multipv ")) continue;
    std::vector<std::string> words = words_of(line);
    std::string content;
    for (size_t i = 3; i < words.size(); i++) {
      if ((words[i] == "time" || words[i] == "nodes") && i + 1 < words.size()) {
        i++;
        continue;
      }
      content += words[i] + " ";
    }
    if (said[words[2]] == content) return line;
    said[words[2]] = content;
  }
  return "";
}

// The lowest level finds the mate its first look sees; with a clock a level takes its
// time, without one it answers as soon as its budget is spent; a ponder search keeps to
// the budget and answers at once on "ponderhit"; no line is said twice.
TEST_F(search_e2e, LevelsLookFirstKeepAHumanPaceAndPonderWithinTheirBudget) {
  start(engine);
  send(engine, "setoption name UCI_LimitStrength value true");
  send(engine, "setoption name UCI_ShowWDL value true");
  const std::string busy = "position fen r1b3k1/ppq2ppp/1bn5/3p2N1/3n4/2P5/PPB2PPP/R2QR1K1 w - - 0 1";
  send(engine, "setoption name UCI_Elo value 1000");
  for (int game = 0; game < 3; game++) {
    send(engine, "ucinewgame");
    std::vector<std::string> lines =
        search(engine, busy, "go wtime 10000 btime 10000 winc 100 binc 100");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "bestmove e1e8");
    EXPECT_EQ(repeated_line(lines), "");
  }

  // 60 s on the clock: full strength would give the move about two seconds, level 1300
  // about 0.6 of that; the budget alone takes milliseconds.
  send(engine, "setoption name UCI_Elo value 1300");
  const std::string opening =
      "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  std::vector<std::string> paced = search(engine, opening, "go wtime 60000 btime 60000");
  std::vector<std::string> unpaced = search(engine, opening, "go depth 40");
  EXPECT_GE(reported_seconds(paced), 0.4);
  EXPECT_LT(reported_seconds(unpaced) * 3.0, reported_seconds(paced));
  EXPECT_EQ(repeated_line(paced), "");
  EXPECT_EQ(repeated_line(unpaced), "");

  // The same search held for "ponderhit": its budget spent, it waits, then answers at
  // once with what it searched.
  send(engine, "ucinewgame");
  send(engine, "isready");
  ASSERT_TRUE(engine_wait_for(engine, "readyok"));
  send(engine, opening);
  send(engine, "go ponder wtime 60000 btime 60000");
  expect_no_bestmove_for(engine, 1.5);
  send(engine, "ponderhit");
  std::vector<std::string> pondered;
  const double answer = wait_bestmove(engine, &pondered);
  EXPECT_GE(answer, 0.0);
  EXPECT_LT(answer, CLOCK_SLACK);
  send(engine, "ucinewgame");
  std::vector<std::string> plain = search(engine, opening, "go depth 40");
  EXPECT_EQ(reported_nodes(pondered), reported_nodes(plain));
}

// Odds of positions neither side can win, and of a root without moves.
TEST_F(search_e2e, DeadDrawsAndRootsWithoutMovesCarryTheirOdds) {
  start(engine);
  send(engine, "setoption name UCI_ShowWDL value true");
  struct odds_case {
    const char* fen;
    const char* line;  // in the last scored line
  };
  const odds_case cases[] = {
      {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", " wdl 0 1000 0"},
      {"8/8/4k3/8/8/3K4/8/5B2 b - - 0 1", " wdl 0 1000 0"},
      {"7k/8/4b3/8/8/3K4/8/5B2 w - - 0 1", " wdl 0 1000 0"},  // both bishops on light squares
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "score mate 0 wdl 0 0 1000"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "score cp 0 wdl 0 1000 0"},
  };
  for (const odds_case& c : cases) {
    std::vector<std::string> lines = search(engine, std::string("position fen ") + c.fen, "go depth 6");
    std::string scored;
    for (const std::string& line : lines) {
      if (line.find(" score ") != std::string::npos) scored = line;
    }
    EXPECT_NE(scored.find(c.line), std::string::npos) << c.fen << " / " << scored;
  }
}

}  // namespace
