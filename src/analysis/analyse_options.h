// The command line of `quorvel analyse`: its options, their defaults and its help.
#pragma once

#include <string>
#include <vector>

#include "analysis/analyse.h"

constexpr int ANALYSE_DEFAULT_MOVETIME = 500;  // milliseconds per position
constexpr int ANALYSE_DEFAULT_HASH = 128;      // megabytes

struct analyse_options {
  analyse_settings settings;  // the effort per position, --book and --multipv
  int threads = 1;
  int hash = ANALYSE_DEFAULT_HASH;
  std::string tables;  // the Syzygy tables' directory, empty for none
  std::string input;
  std::string output;  // empty: standard output
  std::string report;  // empty: no report
  bool help = false;
};

// Reads the words after "analyse". Options come as "--name value" or "--name=value",
// anywhere before or after the one input file; "--" ends them. False, with a message
// for standard error in `error`, for an unknown option, a missing or bad value, more
// than one of --movetime, --depth and --nodes, or not exactly one input file (unless
// --help is asked for).
bool analyse_options_read(const std::vector<std::string>& words, analyse_options& options, std::string& error);
// The --help text.
const char* analyse_usage();
