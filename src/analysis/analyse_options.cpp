// Reading the options of `quorvel analyse` and writing its help.
#include "analysis/analyse_options.h"

#include <cstdint>

#include "ground/util.h"

namespace {

// Turns the command-line words of `quorvel analyse` into an analyse_options and holds the help
// text. analyse_options_read walks the words once, splits each option into name and value, checks
// the name with takes_value and numeric values with read_number, and stores the result. Questions
// that depend on the whole line wait until the loop ends: rival efforts, the table size from
// hash_for_effort, and the number of input files. The first error stops the reading with a
// message, leaving the options partly filled.
const char* const USAGE =
    "usage: quorvel analyse [options] GAMES.pgn   (or: quorvel analyze ...)\n"
    "       quorvel analyse [options] - < GAMES.pgn > OUT.pgn   (a filter)\n"
    "\n"
    "Searches every position of every game of GAMES.pgn (\"-\", or none when standard\n"
    "input is no terminal: standard input) and writes the games back with\n"
    "the evaluation after each move ([%eval ...], White's view, in pawns), the moves\n"
    "that lowered their side's expected score marked as inaccuracies ($6, ?!, a drop of\n"
    "0.06 or more), mistakes ($2, ?, 0.11) or blunders ($4, ??, 0.20), the engine's\n"
    "better line after each mistake and blunder, and a summary of each side.\n"
    "\n"
    "options:\n"
    "  --movetime MS   milliseconds of search per position, at most (default 500)\n"
    "  --depth D       search each position to depth D (1-63) instead\n"
    "  --nodes N       search each position for about N nodes instead\n"
    "  --threads T     search threads (1-16, default 1)\n"
    "  --jobs N        games analysed at once, each by a process of its own with its own\n"
    "                  table of --hash MB (1-256 or auto: one a processor; default 1)\n"
    "  --hash MB       transposition table in megabytes (4-1024; default 128, and 4 for\n"
    "                  --depth up to 6 or --nodes up to 50000, 16 up to 10 or 500000)\n"
    "  --multipv N     engine lines shown after a mistake or blunder (1-256, default 1)\n"
    "  --tables DIR    Syzygy endgame tables in DIR (as the SyzygyPath option)\n"
    "  --book          pass over the opening moves the engine's book holds (default: off,\n"
    "                  every move is analysed)\n"
    "  -o, --output OUT.pgn    the annotated games (default and \"-\": standard output)\n"
    "  --report FILE.html      also write an HTML report with a graph per game\n"
    "  -h, --help      this text\n"
    "\n"
    "exit status: 0 every game read whole, 1 some game could not be read whole (it is\n"
    "analysed up to the move that could not be read), 2 bad options or no games to read.\n";

// Both bounds are inclusive, and the name is there for the error message.
struct number_option {
  const char* name;
  int64_t low;
  int64_t high;
};

// Reads the value of a numeric option within its range.
bool read_number(const number_option& option, const std::string& value, int64_t& number, std::string& error) {
  // The range is tested only once the text has read as a number.
  if (!text_read_int64(value.c_str(), number) || number < option.low || number > option.high) {
    error = std::string(option.name) + " needs a whole number from " + std::to_string(option.low) + " to " +
            std::to_string(option.high) + ", not \"" + value + "\"";
    return false;
  }
  return true;
}

// Must agree with the branches at the end of analyse_options_read: a name added here without a
// branch there would fall into the last one and set the output path.
bool takes_value(const std::string& name) {
  return name == "--movetime" || name == "--depth" || name == "--nodes" || name == "--threads" || name == "--jobs" ||
         name == "--hash" || name == "--multipv" || name == "--tables" || name == "-o" || name == "--output" ||
         name == "--report";
}

// The table a fixed effort needs: short searches fill little of it.
int hash_for_effort(const analyse_effort& effort) {
  // Zero means the limit was not chosen, so each test asks for more than 0; without that, a move
  // time, with depth and nodes both 0, would get the smallest table. Depth 8 fails here and takes
  // the middle size below, and 600000 nodes fail both tests and keep the default.
  if ((effort.depth > 0 && effort.depth <= 6) || (effort.nodes > 0 && effort.nodes <= 50000)) {
    return ANALYSE_SMALL_HASH;
  }
  if ((effort.depth > 0 && effort.depth <= 10) || (effort.nodes > 0 && effort.nodes <= 500000)) {
    return ANALYSE_MIDDLE_HASH;
  }
  return ANALYSE_DEFAULT_HASH;
}

}  // namespace

bool analyse_options_read(const std::vector<std::string>& words, analyse_options& options, std::string& error,
                          bool input_piped) {
  // Starts from the defaults, so nothing from an earlier use of the same object survives.
  options = analyse_options{};
  options.settings.effort = analyse_effort{ANALYSE_DEFAULT_MOVETIME, 0, 0};
  std::vector<std::string> inputs;
  int efforts = 0;
  bool hash_given = false;
  bool options_end = false;
  for (size_t i = 0; i < words.size(); i++) {
    const std::string& word = words[i];
    // A lone "-" is shorter than two characters and so counts as an input, as does every word
    // after "--", even one beginning with a dash.
    if (options_end || word.size() < 2 || word[0] != '-') {
      inputs.push_back(word);
      continue;
    }
    if (word == "--") {
      options_end = true;
      continue;
    }
    std::string name = word;
    std::string value;
    bool has_value = false;
    // Only words beginning with "--" are split, at the first '=': "--report=a=b.html" gives the
    // value "a=b.html", while "-o=x" stays whole and is refused as unknown.
    if (const size_t equals = word.find('='); equals != std::string::npos && word.rfind("--", 0) == 0) {
      name = word.substr(0, equals);
      value = word.substr(equals + 1);
      has_value = true;
    }
    // Reading goes on after this, so a bad option later in the line is still an error.
    if (name == "-h" || name == "--help") {
      options.help = true;
      continue;
    }
    if (name == "--book") {
      if (has_value) {
        error = "--book takes no value";
        return false;
      }
      options.settings.book = true;
      continue;
    }
    if (!takes_value(name)) {
      error = "unknown option " + name;
      return false;
    }
    // Tests has_value, not an empty value, so that "--tables=" does not swallow the next word. A
    // following word is taken even if it starts with a dash, which lets "-o -" work; advancing i
    // keeps it from being read again as an option.
    if (!has_value) {
      if (i + 1 >= words.size()) {
        error = name + " needs a value";
        return false;
      }
      value = words[++i];
    }
    int64_t number = 0;
    if (name == "--movetime" || name == "--depth" || name == "--nodes") {
      // The order of the rows must match the numbering of `which` below.
      static const number_option EFFORTS[] = {
          {"--movetime", 1, 3600000}, {"--depth", 1, 63}, {"--nodes", 1, INT64_C(1000000000000)}};
      const int which = name == "--movetime" ? 0 : (name == "--depth" ? 1 : 2);
      if (!read_number(EFFORTS[which], value, number, error)) return false;
      // Counts uses, not kinds, so giving --depth twice is refused as well.
      efforts++;
      analyse_effort& effort = options.settings.effort;
      // Clears the default move time too, leaving one field above 0: "--nodes 1000" ends as
      // movetime 0, depth 0, nodes 1000.
      effort = analyse_effort{0, 0, 0};
      if (which == 0) effort.movetime_ms = static_cast<int>(number);
      if (which == 1) effort.depth = static_cast<int>(number);
      if (which == 2) effort.nodes = number;
    } else if (name == "--threads") {
      if (!read_number({"--threads", 1, MAX_THREADS}, value, number, error)) return false;
      options.threads = static_cast<int>(number);
    } else if (name == "--jobs") {
      // Stored as 0, which the numeric range starting at 1 can never produce.
      if (value == "auto") {
        options.jobs = ANALYSE_JOBS_AUTO;
      } else {
        if (!read_number({"--jobs", 1, ANALYSE_MAX_JOBS}, value, number, error)) {
          error += " or auto";
          return false;
        }
        options.jobs = static_cast<int>(number);
      }
    } else if (name == "--hash") {
      if (!read_number({"--hash", 4, 1024}, value, number, error)) return false;
      options.hash = static_cast<int>(number);
      // Needed because a given 128 looks the same as the default.
      hash_given = true;
    } else if (name == "--multipv") {
      if (!read_number({"--multipv", 1, 256}, value, number, error)) return false;
      options.settings.lines = static_cast<int>(number);
    } else if (value.empty()) {
      error = name + " needs a value";
      return false;
    } else if (name == "--tables") {
      options.tables = value;
    } else if (name == "--report") {
      options.report = value;
    } else {
      // An empty path is how the options say standard output.
      options.output = value == "-" ? "" : value;
    }
  }
  if (efforts > 1) {
    error = "give only one of --movetime, --depth and --nodes";
    return false;
  }
  // Done after the loop because --hash and the effort may come in either order.
  if (!hash_given) options.hash = hash_for_effort(options.settings.effort);
  // Returns before the inputs are counted, so help needs no file.
  if (options.help) return true;
  if (inputs.empty() && input_piped) inputs.push_back("-");
  if (inputs.size() != 1) {
    // inputs[1] exists here: the count is neither 0 nor 1.
    error = inputs.empty() ? "no PGN file given" : "one PGN file at a time (" + inputs[1] + " is a second one)";
    return false;
  }
  options.input = inputs[0];
  return true;
}

const char* analyse_usage() { return USAGE; }
