// Quorvel: a UCI chess engine. Arguments are ignored; all settings are UCI options.
#include "shell/protocol.h"

int main() {
  engine_startup();
  protocol_loop();
}
