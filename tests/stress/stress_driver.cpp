// Throws random and mutated command streams at the engine over pipes, one engine
// process per session, until the time budget is spent. Every session must end with
// the engine answering a last "isready" and then leaving with status 0 on "quit" or
// end of input: no input may end it otherwise. A crash, a fatal exit, a hang, a
// sanitizer report or any other exit fails the run; the seed of the failing
// session and its last commands are printed so the stream can be replayed.
//
// stress_driver [seconds [seed]]; QUORVEL_STRESS_SECONDS and QUORVEL_STRESS_SEED
// give the same. QUORVEL_STRESS_SESSION runs the one session of that seed alone.
// QUORVEL_STRESS_BINARY names another engine binary.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "e2e/engine_process.h"
#include "shell/protocol.h"
#include "tools/bench_positions.h"

namespace {

// Hangs are judged with room for sanitizer builds on a busy machine.
constexpr double ANSWER_TIMEOUT = 120.0;

double now_seconds() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

struct random_source {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  template <typename T, size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }
};

const char* const OPTION_NAMES[] = {
    "Hash", "NalimovPath", "NalimovCache", "EgbbPath", "EgbbCache", "Ponder", "MultiPV",
    "UCI_EngineAbout", "OwnBook", "BookFile", "Threads", "Aspiration Search",
    "Aspiration Depth", "Aspiration Window", "EGTB", "EGTB Depth", "EGBB", "EGBB Depth",
    "Material", "Piece Activity", "King Safety", "Pawn Activity", "Pawn Structure", "Pawn",
    "Knight", "Bishop", "Rook", "Queen", "Bishop Pair", "Contempt Factor", "Log"};

const char* const ODD_NUMBERS[] = {
    "0", "1", "-1", "2", "3", "7", "10", "20", "100", "255", "256", "400", "401", "1000",
    "-1000", "1024", "65536", "2147483647", "-2147483648", "2147483648", "-2147483649",
    "99999999999999999999", "-99999999999999999999", "1e9", "0x10", "+7", "00012", "3.5",
    "abc", "-", "", "12abc", "\xff\xfe"};

bool output_line_known(const std::string& line) {
  const char* const prefixes[] = {"info ", "bestmove ", "readyok", "id name ", "id author ",
                                  "option name ", "uciok", "Quorvel "};
  for (const char* prefix : prefixes) {
    if (line.compare(0, strlen(prefix), prefix) == 0) return true;
  }
  return false;
}

struct session_state {
  std::string directory;
  std::vector<std::string> sent;  // every command of the session, in order
  std::string failure;
};

std::string random_bytes(random_source& r, int length, bool with_nul) {
  std::string bytes;
  for (int i = 0; i < length; i++) {
    char c = static_cast<char>(r.below(256));
    if (c == '\n' || (!with_nul && c == '\0')) c = 'x';
    bytes.push_back(c);
  }
  return bytes;
}

// A game of random legal moves from the board; the board ends where the game does.
std::string random_game(random_source& r, board& b, int plies) {
  std::string moves;
  for (int ply = 0; ply < plies; ply++) {
    move_list legal;
    list_legal(legal, b);
    if (legal.count == 0) break;
    int move = legal.moves[r.below(legal.count)];
    char text[8];
    move_text(move, text, sizeof text);
    moves += " ";
    moves += text;
    undo_state undo;
    make_move(b, move, undo);
    board_trim_history(b);
  }
  return moves;
}

std::string mutate_fen(random_source& r, std::string fen) {
  switch (r.below(6)) {
    case 0:
      return fen.substr(0, static_cast<size_t>(r.below(static_cast<int>(fen.size()) + 1)));
    case 1:
      fen[static_cast<size_t>(r.below(static_cast<int>(fen.size())))] =
          "kqrbnpKQRBNP/123456789 -wx"[r.below(26)];
      return fen;
    case 2: {
      const char* const impossible[] = {
          "8/8/8/8/8/8/8/8 w - - 0 1", "k7/8/8/8/8/8/8/7k w - - 0 1",
          "K7/8/8/8/8/8/8/7K b - - 0 1", "kK6/8/8/8/8/8/8/8 w - - 0 1",
          "k7/8/8/8/8/8/8/R3K2R b KQkq e3 0 1", "PPPPPPPP/k7/8/8/8/8/7K/pppppppp w - - 0 1",
          "k7/8/8/8/8/8/8/K6q w - - -5 -9", "qqqqqqqq/qqqqqqqq/qqqqqqqq/3k4/3K4/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ w - - 0 1",
          "r1b1k2r/qqqq1qqq/8/8/8/8/QQQQ1QQQ/R1B1K2R w - - 0 1",
          "k7/8/8/8/8/8/8/K7 w KQkq a9 99999 99999", "k7/8/8/8/8/8/8/K7 x - - 0 1",
          "k7/8/8/8/8/8/8/K7", "k7/8/8/8/8/8/8/K7 w", "9/8/8/8/8/8/8/8 w - - 0 1",
          "k7/8/8/8/8/8/8/K7/8 w - - 0 1", "k6K/8/8/8/8/8/8/8 b - - 0 1 extra words here"};
      return r.pick(impossible);
    }
    case 3:
      return fen + " " + random_bytes(r, r.below(20), false);
    case 4: {
      std::string spaced;
      for (char c : fen) spaced += c == ' ' ? std::string(1 + r.below(3), r.chance(50) ? ' ' : '\t') : std::string(1, c);
      return spaced;
    }
    default:
      return fen;
  }
}

std::string position_line(random_source& r) {
  board b;
  std::string line;
  if (r.chance(40)) {
    board_from_fen(b, START_FEN);
    line = "position startpos";
  } else {
    const char* fen = bench_positions[r.below(BENCH_POSITION_COUNT)];
    board_from_fen(b, fen);
    // A malformed FEN is refused with an error line; now and then one is sent.
    line = "position fen " + (r.chance(25) ? mutate_fen(r, fen) : std::string(fen));
  }
  if (r.chance(70)) {
    int plies = r.chance(10) ? 2000 + r.below(20000) : r.below(120);
    std::string moves = random_game(r, b, plies);
    if (r.chance(30)) {
      const char* const odd_words[] = {"e2e5", "zzzz", "a1a1", "0000", "e7e8q", "e1g1",
                                       "e2",   "e2e4e5", "h7h8x", "E2E4", "\t", "a7a8n"};
      size_t at = moves.empty() ? 0 : static_cast<size_t>(r.below(static_cast<int>(moves.size())));
      moves.insert(at, std::string(" ") + r.pick(odd_words) + " ");
    }
    line += " moves" + moves;
  }
  return line;
}

std::string go_line(random_source& r) {
  const char* const words[] = {"wtime", "btime", "winc", "binc", "movestogo", "movetime",
                               "depth", "mate", "nodes", "infinite", "ponder", "searchmoves",
                               "e2e4", "bogus"};
  std::string line = "go";
  int count = r.below(6);
  for (int i = 0; i < count; i++) {
    const char* word = r.pick(words);
    line += std::string(" ") + word;
    bool number = strcmp(word, "infinite") != 0 && strcmp(word, "ponder") != 0 &&
                  strcmp(word, "searchmoves") != 0 && strcmp(word, "e2e4") != 0 &&
                  strcmp(word, "bogus") != 0;
    // A keyword at the very end may miss its number: the line is refused.
    if (number && (i + 1 < count || r.chance(85))) {
      if (strcmp(word, "depth") == 0 || strcmp(word, "mate") == 0) {
        line += ' ';
        line += std::to_string(r.chance(80) ? r.below(6) : r.below(200) - 50);
      } else if (r.chance(60)) {
        line += ' ';
        line += std::to_string(r.below(3000));
      } else {
        line += std::string(" ") + r.pick(ODD_NUMBERS);
      }
    }
  }
  return line;
}

std::string option_value(random_source& r, const char* name, const session_state& session) {
  if (strcmp(name, "Hash") == 0) {
    // Most tables small, so that sessions stay quick; now and then the largest.
    const char* const sizes[] = {"4", "8", "16", "1", "0", "-3", "abc", "16", "4"};
    return r.chance(5) ? "100000" : r.pick(sizes);
  }
  if (strcmp(name, "BookFile") == 0 || strstr(name, "Path") != nullptr) {
    const std::string& d = session.directory;
    const std::string values[] = {"<empty>", "", d, d + "/fifo", d + "/book.bin", "/dev/null",
                                  "/dev/zero", "/dev/stdin", "no such file", std::string(300, 'p'),
                                  d + "/" + std::string(250, 'q'), "dovaze.bin"};
    return values[r.below(12)];
  }
  if (r.chance(15)) return r.pick(ODD_NUMBERS);
  const char* const texts[] = {"true", "false", "TRUE", "yes", "no", "on", "1", "0", "",
                               "a  b\tc", "<empty>"};
  if (r.chance(20)) return r.pick(texts);
  if (r.chance(3)) return std::string(5000, 'v');
  return std::to_string(r.below(450) - 20);
}

std::string setoption_line(random_source& r, const session_state& session) {
  const char* name = r.pick(OPTION_NAMES);
  std::string line = "setoption name ";
  line += r.chance(10) ? std::string(name) + "x" : std::string(name);
  if (r.chance(5)) return line;  // no value
  return line + " value " + option_value(r, name, session);
}

std::string debug_line(random_source& r) {
  const char* const lines[] = {"debug perft 1", "debug perft 2", "debug perft 3", "debug perft 0",
                               "debug perft -5", "debug perft x", "debug eval", "debug",
                               "debug nothing", "debug eval perft 1 eval", "debug perft"};
  return r.pick(lines);
}

// One command of the stream (perhaps several lines, a storm).
std::vector<std::string> next_commands(random_source& r, const session_state& session) {
  int kind = r.below(100);
  if (kind < 15) return {position_line(r)};
  if (kind < 35) return {go_line(r)};
  if (kind < 50) return {setoption_line(r, session)};
  if (kind < 58) {
    // A storm of the commands a running search reads.
    const char* const storm[] = {"stop", "isready", "ponderhit", "go infinite", "go ponder",
                                 "stop", "go depth 2", "position startpos", "ucinewgame"};
    std::vector<std::string> lines;
    int count = 2 + r.below(30);
    for (int i = 0; i < count; i++) lines.push_back(r.pick(storm));
    return lines;
  }
  if (kind < 62) return {debug_line(r)};
  if (kind < 66) return {random_bytes(r, r.below(200), true)};
  if (kind < 68) return {std::string(1 << 20, "xyz "[r.below(4)])};
  if (kind < 70) return {"setoption name UCI_EngineAbout value " + random_bytes(r, 1 << 20, true)};
  const char* const plain[] = {"uci", "isready", "ucinewgame", "stop", "ponderhit", "",
                               "  \t ", "isready  \t", "quitx", "go", "position", "setoption"};
  return {r.pick(plain)};
}

// Reads whatever the engine has written, checking every line.
void drain(engine_process& engine, session_state& session, double wait) {
  std::string line;
  if (wait < 0.0005) wait = 0.0005;
  while (engine_read_line(engine, line, wait)) {
    if (!output_line_known(line) && session.failure.empty()) {
      session.failure = "unexpected output line: " + line.substr(0, 200);
    }
    wait = 0.0005;
  }
}

// Writes the bytes without ever blocking on a full pipe while the engine is itself
// blocked writing its output. False when the engine stopped reading.
bool send_bytes(engine_process& engine, session_state& session, const std::string& bytes) {
  size_t written = 0;
  double deadline = now_seconds() + ANSWER_TIMEOUT;
  while (written < bytes.size()) {
    ssize_t count = write(engine.to_engine, bytes.data() + written,
                          std::min<size_t>(bytes.size() - written, 65536));
    if (count > 0) {
      written += static_cast<size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno != EAGAIN) return false;  // the engine has ended
    drain(engine, session, 0.005);
    if (now_seconds() > deadline) {
      session.failure = "the engine stopped reading its input (hang)";
      return false;
    }
  }
  return true;
}

void write_file(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

// One engine process: a stream of commands, a last "isready" and the way out.
bool run_session(uint64_t seed, const std::string& binary, session_state& session) {
  random_source r{seed};
  session.directory = temp_directory_make();
  mkfifo((session.directory + "/fifo").c_str(), 0600);
  write_file(session.directory + "/book.bin", random_bytes(r, 16 * r.below(64) + r.below(16), true));
  engine_process engine;
  if (!engine_start(engine, session.directory, binary)) {
    session.failure = "cannot start the engine";
    return false;
  }
  fcntl(engine.to_engine, F_SETFL, fcntl(engine.to_engine, F_GETFL) | O_NONBLOCK);
  // Mostly a small table: the default would back a whole gigabyte in every session.
  std::vector<std::string> opening = {"setoption name Hash value 16"};
  if (r.chance(20)) opening.push_back("isready");
  bool alive = true;
  int commands = 20 + r.below(200);
  for (int i = 0; i < commands && alive; i++) {
    std::vector<std::string> lines = i == 0 ? opening : next_commands(r, session);
    for (const std::string& line : lines) {
      session.sent.push_back(line.substr(0, 120) + (line.size() > 120 ? "..." : ""));
      if (getenv("QUORVEL_STRESS_VERBOSE") != nullptr) {
        fprintf(stderr, "%.3f %s\n", now_seconds(), session.sent.back().c_str());
      }
      if (!send_bytes(engine, session, line + "\n")) {
        alive = false;
        break;
      }
      drain(engine, session, 0.0);
      if (r.chance(10)) drain(engine, session, 0.001 * r.below(50));
    }
  }
  if (alive) {
    // Whatever runs, "isready" is answered: during a search, or once a held one ends.
    session.sent.push_back("isready (checked)");
    size_t first = engine.lines.size();
    if (send_bytes(engine, session, "isready\n")) {
      double deadline = now_seconds() + ANSWER_TIMEOUT;
      bool ready = false;
      while (!ready && now_seconds() < deadline) {
        drain(engine, session, 0.05);
        for (size_t k = first; k < engine.lines.size() && !ready; k++) ready = engine.lines[k] == "readyok";
        if (engine.from_engine < 0) break;  // ended meanwhile: judged by its status below
      }
      if (!ready && engine.from_engine >= 0 && session.failure.empty()) {
        session.failure = "no readyok within the timeout (hang)";
      }
    }
    // The way out: "quit", or the end of input, perhaps in the middle of a search.
    if (r.chance(50)) send_bytes(engine, session, r.chance(50) ? "go infinite\n" : "go depth 40\n");
    if (r.chance(50)) {
      session.sent.push_back("quit");
      send_bytes(engine, session, "quit\n");
    } else {
      session.sent.push_back("(end of input)");
    }
  }
  engine_close_input(engine);
  int status = engine_wait_exit(engine, ANSWER_TIMEOUT);
  if (session.failure.empty()) {
    if (status == -1) {
      session.failure = "the engine did not exit (hang)";
    } else if (status == 0) {
      if (!engine.errors.empty()) session.failure = "status 0 with errors: " + engine.errors.substr(0, 2000);
    } else {
      session.failure = "exit status " + std::to_string(status) + ": " + engine.errors.substr(0, 4000);
    }
  }
  temp_directory_remove(session.directory);
  return session.failure.empty();
}

}  // namespace

int main(int argc, char** argv) {
  engine_tables_init();
  const char* seconds_text = argc > 1 ? argv[1] : getenv("QUORVEL_STRESS_SECONDS");
  const char* seed_text = argc > 2 ? argv[2] : getenv("QUORVEL_STRESS_SEED");
  const char* binary = getenv("QUORVEL_STRESS_BINARY");
  const char* session_text = getenv("QUORVEL_STRESS_SESSION");
  double seconds = seconds_text != nullptr ? atof(seconds_text) : 20.0;
  uint64_t seed = seed_text != nullptr ? strtoull(seed_text, nullptr, 10)
                                       : static_cast<uint64_t>(now_seconds() * 1e6);
  printf("stress: seed %" PRIu64 ", %.0f seconds\n", seed, seconds);
  fflush(stdout);
  double end = now_seconds() + seconds;
  int sessions = 0;
  int lines = 0;
  random_source seeds{seed};
  // The first session always runs, so that a replayed seed reproduces at least one.
  do {
    uint64_t session_seed =
        session_text != nullptr ? strtoull(session_text, nullptr, 10) : seeds.next();
    session_state session;
    bool passed = run_session(session_seed, binary != nullptr ? binary : "", session);
    sessions++;
    lines += static_cast<int>(session.sent.size());
    if (!passed) {
      printf("stress: FAILED in session %d: %s\n", sessions, session.failure.c_str());
      printf("stress: replay with QUORVEL_STRESS_SEED=%" PRIu64
             ", or this session alone with QUORVEL_STRESS_SESSION=%" PRIu64 "\n",
             seed, session_seed);
      size_t from = session.sent.size() > 40 ? session.sent.size() - 40 : 0;
      printf("stress: the last commands sent:\n");
      for (size_t i = from; i < session.sent.size(); i++) printf("  %s\n", session.sent[i].c_str());
      return 1;
    }
  } while (now_seconds() < end && session_text == nullptr);
  printf("stress: passed, %d sessions, %d command lines, seed %" PRIu64 "\n", sessions, lines, seed);
  return 0;
}
