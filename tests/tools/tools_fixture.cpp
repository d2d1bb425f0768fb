#include "tools/tools_fixture.h"

#include "board/board.h"
#include "board/test_tables.h"
#include "ground/options.h"
#include "search/records.h"
#include "shell/protocol.h"

namespace {

// The values both sets hold in these tests: the smallest table (every search of a
// match starts from a wiped one) and no book.
void options_for_tests(int set) {
  option_set_select(set);
  option_assign("Hash", "4");
  option_assign("OwnBook", "false");
  option_assign("Threads", "1");
  option_assign("Contempt Factor", "0");
}

}  // namespace

void tools_test::SetUp() {
  test_tables_init();
  options_for_tests(1);
  options_for_tests(0);
  engine_init_once();
  search_set_output(true);
  board_from_fen(protocol_board, START_FEN);
}

void tools_test::TearDown() {
  option_set_select(0);
  search_set_output(true);
}

std::vector<std::string> output_lines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(output.substr(start, end - start));
  }
  if (start < output.size()) lines.push_back(output.substr(start));
  return lines;
}
