// Reading commands while a search runs.
#include "ground/platform.h"
#include "search/records.h"
#include "shell/protocol.h"

void poll_commands() {
  while (!search_control.stop_requested && stdin_has_data()) handle_command(nullptr);
}
