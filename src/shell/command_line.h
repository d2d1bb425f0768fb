// The engine's one command-line use, besides the UCI dialogue on its standard input.
#pragma once

// `quorvel bench [depth]`: the benchmark on a fresh engine (Hash 16, one thread), a
// last line "N nodes M nps", and the engine's resources released. Returns the exit status.
int bench_command_line(const char* depth_text);
