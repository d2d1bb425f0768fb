// `quorvel bench [depth]` from the command line.
#include "shell/command_line.h"

#include <cinttypes>
#include <cstdlib>

#include "board/board.h"
#include "ground/options.h"
#include "ground/output.h"
#include "knowledge/bitbase.h"
#include "knowledge/tablebase.h"
#include "search/records.h"
#include "search/threads.h"
#include "search/trans.h"
#include "shell/protocol.h"
#include "tools/bench.h"

namespace {

constexpr int COMMAND_LINE_DEPTH = 10;

}  // namespace

int bench_command_line(const char* depth_text) {
  int depth = depth_text != nullptr ? atoi(depth_text) : COMMAND_LINE_DEPTH;
  option_assign("Hash", "16");
  option_assign("Threads", "1");
  engine_init_once();
  search_reset();
  board_from_fen(protocol_board, START_FEN);
  threads_init();
  bench_run(depth);
  int64_t nodes = bench_total_nodes();
  double seconds = bench_total_seconds();
  send_line("%" PRId64 " nodes %.0f nps", nodes,
            seconds > 0.0 ? static_cast<double>(nodes) / seconds : 0.0);
  trans_release();
  egtb_unload();
  egbb_unload();
  threads_quit();
  return 0;
}
