// The engine's command-line uses, besides the UCI dialogue on its standard input.
#pragma once

// `quorvel bench [depth]`: the benchmark on a fresh engine (Hash 16, one thread), a
// last line "N nodes M nps", and the engine's resources released. Returns the exit status.
int bench_command_line(const char* depth_text);
// `quorvel analyse [options] GAMES.pgn` with the words after "analyse": the games
// analysed on a fresh engine that prints no banner and no protocol lines, the annotated
// PGN on standard output (or -o), messages and progress on standard error. Returns the
// exit status (analysis/analyse_run.h; 2 also for bad options).
int analyse_command_line(int count, char** words);
