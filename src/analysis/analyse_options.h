// The command line of `quorvel analyse`: its options, their defaults and its help.
#pragma once

#include <string>
#include <vector>

#include "analysis/analyse.h"

constexpr int ANALYSE_DEFAULT_MOVETIME = 500;  // milliseconds per position
constexpr int ANALYSE_DEFAULT_HASH = 128;      // megabytes, for searches of a move time
// Without --hash, a small fixed effort gets a table its size: emptied before every
// game, a large table costs more than short searches gain from it.
constexpr int ANALYSE_SMALL_HASH = 4;    // --depth up to 6, --nodes up to 50,000
constexpr int ANALYSE_MIDDLE_HASH = 16;  // --depth up to 10, --nodes up to 500,000
constexpr int ANALYSE_MAX_JOBS = 256;
constexpr int ANALYSE_JOBS_AUTO = 0;  // --jobs auto: one job a processor the engine may use

struct analyse_options {
  analyse_settings settings;  // the effort per position, --book and --multipv
  int threads = 1;
  int jobs = 1;  // ANALYSE_JOBS_AUTO for auto
  int hash = ANALYSE_DEFAULT_HASH;  // as given, or sized to the effort
  std::string tables;  // the Syzygy tables' directory, empty for none
  std::string input;   // "-" for standard input
  std::string output;  // empty: standard output
  std::string report;  // empty: no report
  bool help = false;
};

// Reads the words after "analyse". Options come as "--name value" or "--name=value",
// anywhere before or after the one input file; "--" ends them. False, with a message
// for standard error in `error`, for an unknown option, a missing or bad value, more
// than one of --movetime, --depth and --nodes, or not exactly one input file (unless
// --help is asked for); with none, standard input ("-") when `input_piped`.
bool analyse_options_read(const std::vector<std::string>& words, analyse_options& options, std::string& error,
                          bool input_piped = false);
// The --help text.
const char* analyse_usage();
