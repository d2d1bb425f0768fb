// The `analyse` run: the games of a file analysed one after the other, written back as
// annotated PGN as each is done, then the HTML report; the progress and the games that
// could not be read whole on the message stream.
#pragma once

#include <cstdio>
#include <string>

#include "analysis/analyse.h"

// A whole run: the games of a file, their annotated PGN and the report.
struct analyse_request {
  std::string input;        // the PGN file
  std::string output_path;  // where the annotated games go; empty: `output`
  FILE* output = nullptr;   // standard output's stream, or null; the run closes it
  std::string report_path;  // the HTML report; empty: none
  std::string annotator;    // the Annotator tag's value
  analyse_settings settings;
  FILE* messages = nullptr;    // errors and progress
  bool progress_bar = false;   // `messages` is a terminal: a bar instead of a line per game
};

// Runs the analysis; returns the exit status: 0 when every game was read whole, 1 when
// some game could not be, 2 when the input cannot be read or holds no game, or an
// output cannot be written (a write or its closing refused: a message names the file).
// When the reader of a pipe the games go to has gone (`| head`), the run ends there
// without a word, with the status of the games analysed until then (0 or 1); the
// report then holds those games.
int analyse_run(const analyse_request& request);
