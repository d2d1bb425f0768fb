// Quorvel: a UCI chess engine. All settings are UCI options; the one command-line use
// is `quorvel bench [depth]`, the benchmark on a fresh engine. Any other arguments are
// ignored.
#include <cstring>

#include "shell/command_line.h"
#include "shell/protocol.h"

int main(int argc, char** argv) {
  engine_startup();
  if (argc >= 2 && strcmp(argv[1], "bench") == 0) {
    return bench_command_line(argc >= 3 ? argv[2] : nullptr);
  }
  protocol_loop();
}
