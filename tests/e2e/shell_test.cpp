// The engine shell as an interface sees it: start-up lines, "uci", "isready",
// "setoption", the log, odd input and the ways the process ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/engine_test.h"
#include "search/level.h"
#include "shell/protocol.h"

namespace {

const std::string BANNER = std::string("Quorvel ") + version_text() + " UCI by the Quorvel developers";
const std::string EGTB_MISSING =
    "info string egtb: LoadLibrary failed (x64-EXE, you need a 64-bit libegtb.so)";
const std::string EGBB_MISSING =
    "info string egbb: LoadLibrary failed (x64-EXE, you need a 64-bit libegbb.so)";

// A copy of the engine with the given libraries beside it, in the given directory: the
// built engine has the real libraries beside it.
std::string engine_copy_with(const std::string& directory, const std::vector<std::string>& libraries) {
  std::filesystem::path binary = std::filesystem::path(directory) / "quorvel";
  std::filesystem::copy_file(QUORVEL_BINARY, binary);
  for (const std::string& library : libraries) {
    std::filesystem::path source(library);
    std::filesystem::copy_file(source, std::filesystem::path(directory) / source.filename());
  }
  return binary.string();
}

// Each test runs the engine in its own empty directory, the log's home.
class shell_e2e : public engine_test {
 protected:
  // Starts the engine and reads its three start-up lines.
  void start(const std::string& binary = "") {
    ASSERT_TRUE(engine_start(engine, directory, binary));
    std::string line;
    ASSERT_TRUE(engine_read_line(engine, line));
    EXPECT_EQ(line, BANNER);
    ASSERT_TRUE(engine_read_line(engine, startup_egtb));
    ASSERT_TRUE(engine_read_line(engine, startup_egbb));
    // The first "isready" initialises the engine, which reports on its opening book;
    // every later one is answered by "readyok" alone.
    ASSERT_TRUE(engine_send(engine, "isready"));
    ASSERT_TRUE(engine_wait_for(engine, "readyok"));
  }
  void expect_ready() {
    ASSERT_TRUE(engine_send(engine, "isready"));
    std::string line;
    ASSERT_TRUE(engine_read_line(engine, line));
    EXPECT_EQ(line, "readyok");
  }
  void quit_with_status_zero() {
    ASSERT_TRUE(engine_send(engine, "quit"));
    EXPECT_EQ(engine_wait_exit(engine), 0);
  }
  std::string log_path() const { return directory + "/quorvel.log"; }

  std::string startup_egtb;
  std::string startup_egbb;
};

TEST_F(shell_e2e, StartUpLoadsTheLibrariesBuiltBesideIt) {
  start();
  EXPECT_EQ(startup_egtb, "info string egtb library loaded");
  EXPECT_EQ(startup_egbb, "info string egbb library loaded");
  quit_with_status_zero();
  EXPECT_EQ(engine.errors, "");
}

TEST_F(shell_e2e, StartUpReportsMissingLibraries) {
  start(engine_copy_with(directory, {}));
  EXPECT_EQ(startup_egtb, EGTB_MISSING);
  EXPECT_EQ(startup_egbb, EGBB_MISSING);
  quit_with_status_zero();
  EXPECT_EQ(engine.errors, "");
}

TEST_F(shell_e2e, UciAnswersIdentityOptionsAndUciok) {
  start();
  ASSERT_TRUE(engine_send(engine, "uci"));
  size_t first = engine.next_line;
  ASSERT_TRUE(engine_wait_for(engine, "uciok"));
  std::vector<std::string> lines = engine_lines_since(engine, first);
  ASSERT_EQ(lines.size(), 2u + 38u + 1u);
  EXPECT_EQ(lines[0], std::string("id name Quorvel ") + version_text());
  EXPECT_EQ(lines[1], "id author the Quorvel developers");
  for (size_t i = 2; i < 2 + 38; i++) {
    EXPECT_EQ(lines[i].rfind("option name ", 0), 0u) << lines[i];
  }
  EXPECT_EQ(lines[2], "option name Hash type spin default 1024 min 4 max 1024");
  EXPECT_EQ(lines[32], "option name Log type check default false");
  EXPECT_EQ(lines[33], "option name Move Overhead type spin default 1000 min 0 max 5000");
  EXPECT_EQ(lines[34], "option name UCI_Chess960 type check default false");
  EXPECT_EQ(lines[35], "option name SyzygyPath type string default <empty>");
  EXPECT_EQ(lines[36], "option name Clear Hash type button");
  EXPECT_EQ(lines[37], "option name UCI_LimitStrength type check default false");
  EXPECT_EQ(lines[38], std::string("option name UCI_Elo type spin default 1500 min 1000 max ") +
                           std::to_string(LEVEL_ELO_MAX));
  EXPECT_EQ(lines[39], "option name UCI_ShowWDL type check default false");
  EXPECT_EQ(lines[40], "uciok");
  // "uci" is compared as a whole word: a longer word does not answer.
  ASSERT_TRUE(engine_send(engine, "ucix"));
  expect_ready();
}

TEST_F(shell_e2e, EndOfInputAndQuitBothExitWithZero) {
  start();
  expect_ready();
  engine_close_input(engine);
  EXPECT_EQ(engine_wait_exit(engine), 0);

  engine_process second;
  ASSERT_TRUE(engine_start(second, directory));
  ASSERT_TRUE(engine_send_raw(second, "quit\nisready\n"));  // the second line is never read
  EXPECT_EQ(engine_wait_exit(second), 0);
  for (const std::string& line : second.lines) EXPECT_NE(line, "readyok");
}

TEST_F(shell_e2e, LogRecordsBothDirectionsInTheWorkingDirectory) {
  start();
  ASSERT_TRUE(engine_send(engine, "setoption name Log value true"));
  expect_ready();
  ASSERT_TRUE(engine_send(engine, "nonsense command"));
  ASSERT_TRUE(engine_send(engine, "setoption name Log value false"));
  expect_ready();
  quit_with_status_zero();
  // The line that turned logging on came before it; the one that turned it off is
  // logged as it arrived; the banner and start-up lines never are.
  EXPECT_EQ(file_read_all(log_path()),
            "< isready\n> readyok\n< nonsense command\n< setoption name Log value false\n");
}

TEST_F(shell_e2e, LogIsAppendedAcrossRuns) {
  for (int run = 0; run < 2; run++) {
    engine_process engine_run;
    ASSERT_TRUE(engine_start(engine_run, directory));
    ASSERT_TRUE(engine_send(engine_run, "setoption name OwnBook value false"));
    ASSERT_TRUE(engine_send(engine_run, "setoption name Log value yes"));
    ASSERT_TRUE(engine_send(engine_run, "isready"));
    ASSERT_TRUE(engine_wait_for(engine_run, "readyok"));
    engine_close_input(engine_run);
    EXPECT_EQ(engine_wait_exit(engine_run), 0);
  }
  EXPECT_EQ(file_read_all(log_path()), "< isready\n> readyok\n< isready\n> readyok\n");
}

TEST_F(shell_e2e, UnwritableLogIsSkipped) {
  // A directory where the log file should be: it cannot be opened for appending,
  // whoever runs the test.
  std::filesystem::create_directory(log_path());
  start();
  ASSERT_TRUE(engine_send(engine, "setoption name Log value true"));
  expect_ready();
  ASSERT_TRUE(engine_send(engine, "uci"));
  ASSERT_TRUE(engine_wait_for(engine, "uciok"));
  quit_with_status_zero();
  EXPECT_TRUE(std::filesystem::is_directory(log_path()));
  EXPECT_EQ(engine.errors, "");
}

TEST_F(shell_e2e, SetoptionWithoutValueIsIgnored) {
  start();
  ASSERT_TRUE(engine_send(engine, "setoption name Log true"));
  ASSERT_TRUE(engine_send(engine, "setoption name Log"));
  ASSERT_TRUE(engine_send(engine, "setoption value true name Log"));
  expect_ready();
  quit_with_status_zero();
  EXPECT_FALSE(file_exists(log_path()));
}

TEST_F(shell_e2e, CarriageReturnsBeforeLineFeedsAreDropped) {
  start();
  ASSERT_TRUE(engine_send_raw(engine, "isready\r\n"));
  std::string line;
  ASSERT_TRUE(engine_read_line(engine, line));
  EXPECT_EQ(line, "readyok");
  ASSERT_TRUE(engine_send_raw(engine, "uci\r\n"));
  ASSERT_TRUE(engine_wait_for(engine, "uciok"));
  ASSERT_TRUE(engine_send_raw(engine, "setoption name Log value true\r\nisready\r\nquit\r\n"));
  EXPECT_EQ(engine_wait_exit(engine), 0);
  EXPECT_EQ(file_read_all(log_path()), "< isready\n> readyok\n< quit\n");
}

TEST_F(shell_e2e, LongLinesAreReadWholeAndTheirTailsNeverRunAsCommands) {
  start();
  ASSERT_TRUE(engine_send(engine, "setoption name Log value true"));
  // Once cut into pieces, this line ended in a piece "go depth 1" that started a search.
  const std::string value = std::string(65498, 'x') + "go depth 1";
  ASSERT_TRUE(engine_send(engine, "setoption name UCI_EngineAbout value " + value));
  ASSERT_TRUE(engine_send(engine, std::string(1 << 20, 'y')));
  expect_ready();
  quit_with_status_zero();
  EXPECT_EQ(engine.errors, "");
  EXPECT_EQ(file_read_all(log_path()), "< setoption name UCI_EngineAbout value " + value +
                                           "\n< " + std::string(1 << 20, 'y') +
                                           "\n< isready\n> readyok\n< quit\n");
}

TEST_F(shell_e2e, WhitespaceAroundAndBetweenWordsIsIgnored) {
  start();
  // The bare "go" below must search: the engine's default book may lie beside it.
  ASSERT_TRUE(engine_send(engine, "setoption name OwnBook value false"));
  std::string line;
  for (const char* ready : {"isready ", "\tisready", " isready \t\r"}) {
    ASSERT_TRUE(engine_send(engine, ready));
    ASSERT_TRUE(engine_read_line(engine, line));
    EXPECT_EQ(line, "readyok") << "[" << ready << "]";
  }
  ASSERT_TRUE(engine_send(engine, "\tuci  "));
  ASSERT_TRUE(engine_wait_for(engine, "uciok"));
  // Two blanks after "fen", tabs between the words: the position is read as usual.
  ASSERT_TRUE(engine_send(engine, "position\tfen  k7/8/8/8/8/8/8/1R5K \t b  -  -  0  1 "));
  ASSERT_TRUE(engine_send(engine, "go \tdepth\t 2 "));
  ASSERT_TRUE(engine_wait_for(engine, "bestmove", &line));
  EXPECT_EQ(line.rfind("bestmove a8a7", 0), 0u) << line;  // the only legal move
  // A bare "go" searches without limits until "stop".
  ASSERT_TRUE(engine_send(engine, "position startpos"));
  ASSERT_TRUE(engine_send(engine, "go"));
  ASSERT_TRUE(engine_wait_for(engine, "info depth 3"));
  ASSERT_TRUE(engine_send(engine, " stop\t"));
  ASSERT_TRUE(engine_wait_for(engine, "bestmove ", &line));
  ASSERT_TRUE(engine_send(engine, "quit "));
  EXPECT_EQ(engine_wait_exit(engine), 0);
  EXPECT_EQ(engine.errors, "");
}

TEST_F(shell_e2e, UnknownCommandsAndTruncatedKeywordsAreIgnored) {
  start();
  for (const char* line : {"", "   ", "\t", "hello", "debug", "position", "setoption",
                           "isready now", "QUIT", "quitx", "debug nothing here 12",
                           "setoption name NoSuchOption value 3", "stop", "ponderhit"}) {
    ASSERT_TRUE(engine_send(engine, line));
  }
  expect_ready();
  quit_with_status_zero();
}

// Whatever a line holds, the engine goes on: a command it cannot carry out is answered
// with one error line and changes nothing; unknown lines are ignored.
TEST_F(shell_e2e, BadLinesAreAnsweredWithOneErrorLineAndChangeNothing) {
  start();
  ASSERT_TRUE(engine_send(engine, "setoption name OwnBook value false"));
  // The last good position: Black's only legal move is a8a7.
  ASSERT_TRUE(engine_send(engine, "position fen k7/8/8/8/8/8/8/1R5K b - - 0 1"));
  struct bad_line {
    std::string text;
    const char* answer;  // the error line's start, or null for a line that is ignored
  };
  const bad_line lines[] = {
      {"position fen 8/8/8/8/8/8/8/K7 w - - 0 1", "info string error: illegal position (Black has no king)"},
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "info string error: illegal position (White has no king)"},
      {"position fen kk6/8/8/8/8/8/8/K7 w - - 0 1", "info string error: illegal position (Black has more than one king)"},
      {"position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "info string error: illegal position (the side not to move is in check)"},
      {"position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "info string error: illegal position (a pawn stands on the first or last rank)"},
      {"position fen 4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", "info string error: illegal position (Black has more than 8 pawns)"},
      {"position fen qqqqkqqq/qqqqqqqq/q7/8/8/8/8/4K3 w - - 0 1", "info string error: illegal position (Black has more than 16 men)"},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1", "info string error: bad FEN at offset 52"},
      {"position fen 9/8/8/8/8/8/8/8 w - - 0 1 moves e2e4", "info string error: bad FEN at offset 0"},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "info string error: bad FEN at offset 43"},
      {"position fen", "info string error: bad FEN at offset 0"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - -x 0 1", "info string error: bad FEN at offset 25"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - - -5 1", "info string error: bad FEN at offset 26"},
      {"position foo", "info string error: position: 'foo' where startpos, fen or moves belongs"},
      {"position fenx 4k3/8/8/8/8/8/8/4K3 w - - 0 1",
       "info string error: position: 'fenx' where startpos, fen or moves belongs"},
      {"position startpos e2e4", "info string error: position: 'e2e4' where startpos, fen or moves belongs"},
      {std::string("position fen \xff\xfe\x01"), "info string error: bad FEN at offset 0"},
      {"go wtime", "info string error: go: wtime without its number"},
      {"go depth x", "info string error: go: depth x is not a number"},
      {"go movetime 100 depth", "info string error: go: depth without its number"},
      {"go nodes 1e5 infinite", "info string error: go: nodes 1e5 is not a number"},
      {"debug perft", "info string error: debug: perft without its numbers"},
      {"debug perft 2x", "info string error: debug: perft 2x is not a number"},
      {"debug eval match 1 2 3", "info string error: debug: match without its numbers"},
      {"", nullptr},
      {std::string(100000, 'q'), nullptr},
      {"\x01\x02\xff go depth 1\x7f", nullptr},
  };
  for (const bad_line& bad : lines) {
    size_t first = engine.next_line;
    ASSERT_TRUE(engine_send(engine, bad.text)) << bad.text;
    ASSERT_TRUE(engine_send(engine, "isready"));
    ASSERT_TRUE(engine_wait_for(engine, "readyok")) << bad.text;
    std::vector<std::string> answer = engine_lines_since(engine, first);
    answer.pop_back();  // readyok
    if (bad.answer == nullptr) {
      EXPECT_TRUE(answer.empty()) << bad.text.substr(0, 60) << ": " << answer.front();
    } else {
      ASSERT_EQ(answer.size(), 1u) << bad.text;
      EXPECT_EQ(answer[0].rfind(bad.answer, 0), 0u) << answer[0];
    }
  }
  ASSERT_TRUE(engine_send(engine, "go depth 5"));
  std::string line;
  ASSERT_TRUE(engine_wait_for(engine, "bestmove", &line));
  EXPECT_EQ(line.rfind("bestmove a8a7", 0), 0u) << line;
  quit_with_status_zero();
  EXPECT_EQ(engine.errors, "");
}

TEST_F(shell_e2e, LibrariesBesideTheEngineAreLoaded) {
  std::string lib = QUORVEL_FAKE_LIBRARIES;
  start(engine_copy_with(directory, {lib + "/libegtb.so", lib + "/libegbb.so"}));
  EXPECT_EQ(startup_egtb, "info string egtb library loaded");
  EXPECT_EQ(startup_egbb, "info string egbb library loaded");
  // Paths and caches reach the libraries; none of them prints anything.
  ASSERT_TRUE(engine_send(engine, "setoption name NalimovPath value /no/such/tables"));
  ASSERT_TRUE(engine_send(engine, "setoption name EgbbPath value /no/such/bitbases"));
  ASSERT_TRUE(engine_send(engine, "setoption name EgbbCache value 100000"));
  ASSERT_TRUE(engine_send(engine, "setoption name NalimovCache value 0"));
  expect_ready();
  quit_with_status_zero();
  EXPECT_EQ(engine.errors, "");
}

TEST_F(shell_e2e, LibrariesLackingAnEntryPointAreRefused) {
  std::string lib = std::string(QUORVEL_FAKE_LIBRARIES) + "/partial";
  start(engine_copy_with(directory, {lib + "/libegtb.so", lib + "/libegbb.so"}));
  // The dash is byte 0x96, as the interface's Windows code page shows it.
  EXPECT_EQ(startup_egtb, "info string egtb: fehlende Symbole \x96 EGTB wird deaktiviert");
  EXPECT_EQ(startup_egbb, "info string egbb: fehlende Symbole \x96 EGBB wird deaktiviert");
  quit_with_status_zero();
}

TEST_F(shell_e2e, LibrariesAreNeverTakenFromTheWorkingDirectory) {
  std::string lib = QUORVEL_FAKE_LIBRARIES;
  std::filesystem::copy_file(lib + "/libegtb.so", directory + "/libegtb.so");
  std::filesystem::copy_file(lib + "/libegbb.so", directory + "/libegbb.so");
  std::string elsewhere = directory + "/bin";
  std::filesystem::create_directory(elsewhere);
  start(engine_copy_with(elsewhere, {}));
  EXPECT_EQ(startup_egtb, EGTB_MISSING);
  EXPECT_EQ(startup_egbb, EGBB_MISSING);
  quit_with_status_zero();
}

}  // namespace
