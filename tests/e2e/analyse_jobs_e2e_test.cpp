// `quorvel analyse` at scale through the built binary: several jobs give the games one
// job gives, byte for byte; standard input and output as a filter; GNU parallel cutting
// a file into chunks; a worker that dies.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/pgn.h"
#include "e2e/engine_test.h"

namespace {

constexpr double ANALYSE_TIMEOUT = 300.0;  // a slow, busy machine

// Short real games, the third with an illegal move (exit status 1, a message).
const char* const GAMES =
    "[Event \"Paris\"]\n[White \"Legall\"]\n[Black \"Saint Brie\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Nf3 d6 3. Bc4 Bg4 4. Nc3 g6 5. Nxe5 Bxd1 6. Bxf7+ Ke7 7. Nd5# 1-0\n\n"
    "[Event \"Trap\"]\n[White \"A\"]\n[Black \"Blackburne\"]\n[Result \"0-1\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 4. Nxe5 Qg5 5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3# 0-1\n\n"
    "[Event \"Broken\"]\n[White \"C\"]\n[Black \"D\"]\n[Result \"*\"]\n\n"
    "1. e4 e5 2. Ke3 Nc6 *\n\n"
    "[Event \"Quick\"]\n[White \"E\"]\n[Black \"F\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n"
    "[Event \"Fool\"]\n[White \"G\"]\n[Black \"H\"]\n[Result \"0-1\"]\n\n"
    "1. f3 e5 2. g4 Qh4# 0-1\n";

struct run_result {
  int status = -1;
  std::string out;
  std::string errors;
};

// The lines of standard error with their times left out ("... in 0.3 s").
std::string without_times(const std::string& errors) {
  std::string kept;
  size_t start = 0;
  while (start < errors.size()) {
    size_t end = errors.find('\n', start);
    if (end == std::string::npos) end = errors.size();
    std::string line = errors.substr(start, end - start);
    const size_t in = line.rfind(" positions in ");
    if (in != std::string::npos) line.resize(in);
    kept += line + "\n";
    start = end + 1;
  }
  return kept;
}

class analyse_jobs_e2e : public engine_test {
 protected:
  std::string games_file() {
    const std::string path = directory + "/games.pgn";
    std::ofstream(path) << GAMES;
    return path;
  }
  // Runs QUORVEL ARGUMENTS, or a shell SCRIPT with "$0" the binary, with `input` on
  // standard input.
  run_result run(const std::vector<std::string>& arguments, const std::string& input = "",
                 const std::string& binary = "") {
    run_result result;
    engine_process process;
    EXPECT_TRUE(engine_start(process, directory, binary, arguments));
    if (!input.empty()) {
      EXPECT_TRUE(engine_send_raw(process, input));
    }
    engine_close_input(process);
    result.status = engine_wait_exit(process, ANALYSE_TIMEOUT);
    for (const std::string& line : process.lines) result.out += line + "\n";
    result.errors = process.errors;
    return result;
  }
};

TEST_F(analyse_jobs_e2e, SeveralJobsWriteWhatOneJobWrites) {
  const std::string games = games_file();
  const run_result one = run({"analyse", "--nodes", "5000", games});
  ASSERT_EQ(one.status, 1) << one.errors;  // the broken game
  for (const char* jobs : {"2", "3", "auto"}) {
    const run_result many = run({"analyse", "--nodes", "5000", "--jobs", jobs, games});
    EXPECT_EQ(many.status, one.status) << jobs;
    EXPECT_EQ(many.out, one.out) << jobs;
    EXPECT_EQ(without_times(many.errors), without_times(one.errors)) << jobs;
  }
  EXPECT_NE(one.errors.find("quorvel analyse: game 3 (C - D): move 2. Ke3 "), std::string::npos) << one.errors;
  EXPECT_EQ(pgn_read_games(one.out).size(), 5u);
}

TEST_F(analyse_jobs_e2e, StandardInputInStandardOutputOut) {
  const run_result file = run({"analyse", "--nodes", "5000", games_file()});
  const std::vector<std::vector<std::string>> filters = {
      {"analyse", "--nodes", "5000", "-", "-o", "-"},
      {"analyse", "--nodes", "5000", "--jobs", "2", "-"},
      {"analyse", "--nodes", "5000"},  // no file, standard input a pipe
  };
  for (const std::vector<std::string>& words : filters) {
    const run_result piped = run(words, GAMES);
    EXPECT_EQ(piped.status, file.status) << words.back();
    EXPECT_EQ(piped.out, file.out) << words.back();
  }
  const run_result nothing = run({"analyse", "-"});
  EXPECT_EQ(nothing.status, 2);
  EXPECT_NE(nothing.errors.find("no game in standard input"), std::string::npos) << nothing.errors;
}

TEST_F(analyse_jobs_e2e, GnuParallelCutsTheFileAndKeepsTheOrder) {
  if (!file_exists("/usr/bin/parallel")) GTEST_SKIP() << "GNU parallel is not installed";
  // Without the broken game, so that every chunk ends well.
  std::string games = GAMES;
  const size_t broken = games.find("[Event \"Broken\"]");
  games.erase(broken, games.find("[Event \"Quick\"]") - broken);
  const std::string path = directory + "/good.pgn";
  std::ofstream(path) << games;
  const run_result direct = run({"analyse", "--nodes", "5000", path});
  ASSERT_EQ(direct.status, 0) << direct.errors;
  // Two games a chunk: two chunks, analysed at once and written back in order.
  const run_result chunked =
      run({"-c",
           "parallel --will-cite --pipe --recstart '[Event ' -N 2 --keep-order \"$0\" analyse --nodes 5000 "
           "--jobs 2 - < \"$1\"",
           QUORVEL_BINARY, path},
          "", "/bin/sh");
  EXPECT_EQ(chunked.status, 0) << chunked.errors;
  EXPECT_EQ(chunked.out, direct.out);
}

// The worker processes of a run: the children of its process.
std::vector<int> children_of(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<int> children;
  int child;
  while (file >> child) children.push_back(child);
  return children;
}

TEST_F(analyse_jobs_e2e, AWorkerThatDiesFailsTheRunWithNoHalfWrittenGame) {
  const std::string path = directory + "/many.pgn";
  {
    std::ofstream file(path);
    for (int i = 0; i < 8; i++) file << GAMES << "\n";
  }
  ASSERT_TRUE(engine_start(engine, directory, "", {"analyse", "--nodes", "400000", "--jobs", "2", path}));
  engine_close_input(engine);
  std::vector<int> workers;
  for (int tries = 0; tries < 3000 && workers.size() < 2; tries++) {
    workers = children_of(engine.pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(workers.size(), 2u);
  kill(workers[1], SIGKILL);
  EXPECT_EQ(engine_wait_exit(engine, ANALYSE_TIMEOUT), 2);
  EXPECT_NE(engine.errors.find("quorvel analyse: a worker process ended unexpectedly (signal 9) while analysing game "),
            std::string::npos)
      << engine.errors;
  // Whole games only: each written game ends with its result, after its summary.
  std::string out;
  for (const std::string& line : engine.lines) out += line + "\n";
  const std::vector<pgn_game> written = pgn_read_games(out);
  EXPECT_LT(written.size(), 40u);
  for (const pgn_game& game : written) {
    EXPECT_NE(game.result, "") << game.number;
    ASSERT_FALSE(game.moves.empty()) << game.number;
    EXPECT_NE(game.moves.back().comments.back().find("accuracy"), std::string::npos) << game.number;
  }
  if (!out.empty()) {
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
  }
}

}  // namespace
