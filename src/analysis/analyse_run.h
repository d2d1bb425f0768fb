// The `analyse` run: the games of a file analysed one after the other, or several at a
// time by worker processes, written back as annotated PGN in the file's order as each
// next one is done, then the HTML report; the progress and the games that could not be
// read whole on the message stream.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "analysis/analyse.h"

// A whole run: the games of a file, their annotated PGN and the report.
struct analyse_request {
  std::string input;        // the PGN file; "-" for standard input
  std::string output_path;  // where the annotated games go; empty: `output`
  FILE* output = nullptr;   // standard output's stream, or null; the run closes it
  std::string report_path;  // the HTML report; empty: none
  std::string annotator;    // the Annotator tag's value
  analyse_settings settings;
  FILE* messages = nullptr;    // errors and progress
  bool progress_bar = false;   // `messages` is a terminal: a bar instead of a line per game
  // How many games are analysed at once, each by a worker process of its own when more
  // than one: an engine with its own tables.
  int jobs = 1;
  // Readies the engine to search, in the process that searches (the run's own, or each
  // worker's), before its first search: its transposition table and its threads.
  std::function<void()> start_searching;
};

// Runs the analysis; returns the exit status: 0 when every game was read whole, 1 when
// some game could not be, 2 when the input cannot be read or holds no game, or an
// output cannot be written (a write or its closing refused: a message names the file).
// When the reader of a pipe the games go to has gone (`| head`), the run ends there
// without a word, with the status of the games analysed until then (0 or 1); the
// report then holds those games. A worker that dies ends the run with status 2 and a
// message; the games before the one it had are written, none after.
int analyse_run(const analyse_request& request);
