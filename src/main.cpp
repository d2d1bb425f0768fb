// Quorvel: a UCI chess engine. All settings are UCI options; the command-line uses are
// `quorvel bench [depth]`, the benchmark on a fresh engine, and `quorvel analyse ...`
// (or `analyze`), the analysis of the games of a PGN file. Any other arguments are
// ignored.
#include <cstring>

#include "shell/command_line.h"
#include "shell/protocol.h"

int main(int argc, char** argv) {
  if (argc >= 2 && (strcmp(argv[1], "analyse") == 0 || strcmp(argv[1], "analyze") == 0)) {
    return analyse_command_line(argc - 2, argv + 2);
  }
  engine_startup();
  if (argc >= 2 && strcmp(argv[1], "bench") == 0) {
    return bench_command_line(argc >= 3 ? argv[2] : nullptr);
  }
  protocol_loop();
}
