// Reading commands while a search runs.
#include "ground/platform.h"
#include "search/records.h"
#include "shell/protocol.h"

void poll_commands() {
  // After the end of input nothing more comes: every search ends as on "stop", as soon
  // as it has a best move, and gives it.
  if (command_input_ended()) {
    handle_stop();
    return;
  }
  while (!search_control.stop_requested && !command_input_ended() && stdin_has_data()) {
    handle_command(nullptr);
  }
}
