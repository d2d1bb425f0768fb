// The two option sets: declaring, storing and reading the UCI options.
#include "ground/options.h"

#include <cstdlib>
#include <cstring>

#include "ground/output.h"
#include "ground/util.h"

namespace {

// One row of the defaults table. A row with declare 0 would still be stored and readable, but not
// announced; type and extra are printed as they stand.
struct option_default {
  const char* name;
  int declare;
  const char* value;
  const char* type;
  const char* extra;
};

// The order here is the order of declaration. The null name ends every scan, and names must differ
// by more than case because lookups ignore it. OPTION_SLOTS has to leave room for the closing row.
const option_default option_defaults[] = {
    {"Hash", 1, "1024", "spin", "min 4 max 1024"},
    {"NalimovPath", 1, "<empty>", "string", ""},
    {"NalimovCache", 1, "8", "spin", "min 1 max 1024"},
    {"EgbbPath", 1, "<empty>", "string", ""},
    {"EgbbCache", 1, "4", "spin", "min 1 max 1024"},
    {"Ponder", 1, "false", "check", ""},
    {"MultiPV", 1, "1", "spin", "min 1 max 256"},
    {"UCI_EngineAbout", 1, "Quorvel by the Quorvel developers", "string", ""},
    {"OwnBook", 1, "true", "check", ""},
    {"BookFile", 1, "dovaze.bin", "string", ""},
    {"Threads", 1, "1", "spin", "min 1 max 16"},
    {"Aspiration Search", 1, "true", "check", nullptr},
    {"Aspiration Depth", 1, "4", "spin min 3 max 10", nullptr},
    {"Aspiration Window", 1, "16", "spin min 1 max 100", nullptr},
    {"EGTB", 1, "false", "check", ""},
    {"EGTB Depth", 1, "8", "spin", "min 0 max 20"},
    {"EGBB", 1, "false", "check", ""},
    {"EGBB Depth", 1, "4", "spin", "min 0 max 20"},
    {"Material", 1, "100", "spin", "min 0 max 400"},
    {"Piece Activity", 1, "100", "spin", "min 0 max 400"},
    {"King Safety", 1, "100", "spin", "min 0 max 400"},
    {"Pawn Activity", 1, "100", "spin", "min 0 max 400"},
    {"Pawn Structure", 1, "100", "spin", "min 0 max 400"},
    {"Pawn", 1, "100", "spin", "min 0 max 400"},
    {"Knight", 1, "100", "spin", "min 0 max 400"},
    {"Bishop", 1, "100", "spin", "min 0 max 400"},
    {"Rook", 1, "100", "spin", "min 0 max 400"},
    {"Queen", 1, "100", "spin", "min 0 max 400"},
    {"Bishop Pair", 1, "100", "spin", "min 0 max 400"},
    {"Contempt Factor", 1, "0", "spin", "min -1000 max 1000"},
    {"Log", 1, "false", "check", ""},
    {"Move Overhead", 1, "1000", "spin", "min 0 max 5000"},
    {"UCI_Chess960", 1, "false", "check", ""},
    {"SyzygyPath", 1, "<empty>", "string", ""},
    {"Clear Hash", 1, "", "button", ""},
    // Playing levels; the top of the range is the rating full strength measures.
    {"UCI_LimitStrength", 1, "false", "check", ""},
    {"UCI_Elo", 1, "1500", "spin", "min 1000 max 2250"},
    {"UCI_ShowWDL", 1, "false", "check", ""},
    {nullptr, 0, nullptr, nullptr, nullptr},
};

// Both sets hold the same names with separate values. Finding, assigning and reading all go
// through current_set.
option_row option_sets[2][OPTION_SLOTS];
int current_set = 0;

}  // namespace

// Leaves set 1 selected, so a caller that wants set 0 must select it afterwards.
void options_init() {
  for (int set = 0; set < 2; set++) {
    option_set_select(set);
    int row = 0;
    for (; option_defaults[row].name != nullptr; row++) {
      // The name goes in first because option_assign finds the row by it.
      option_sets[set][row].name = option_defaults[row].name;
      option_assign(option_defaults[row].name, option_defaults[row].value);
    }
    option_sets[set][row].name = nullptr;
  }
}

// Any number other than 1 selects set 0.
void option_set_select(int n) { current_set = n == 1 ? 1 : 0; }

const option_row* option_set_rows(int n) { return option_sets[n == 1 ? 1 : 0]; }

// The result points into the set selected at the time of the call and stays there after a later
// switch. An unknown name gives null.
option_row* option_find(const char* name) {
  for (option_row* row = option_sets[current_set]; row->name != nullptr; row++) {
    if (text_equal_nocase(row->name, name)) return row;
  }
  return nullptr;
}

// Longer values are cut to OPTION_VALUE_SIZE - 1 characters. The declared min and max are not
// applied here, so readers limit the number themselves, as eval_weight_of does.
bool option_assign(const char* name, const char* value) {
  option_row* row = option_find(name);
  if (row == nullptr) return false;
  // Clearing the whole field guarantees the final zero that strncpy may omit. It also means value
  // must not point into this same row.
  memset(row->value, 0, sizeof row->value);
  strncpy(row->value, value, OPTION_VALUE_SIZE - 1);
  return true;
}

// Returns the stored text itself, not a copy, so a later assignment to the option changes what the
// caller sees.
const char* option_get(const char* name) {
  const option_row* row = option_find(name);
  if (row == nullptr) fatal_error("option_get(): unknown option \"%s\"\n", name);
  return row->value;
}

// Anything but these three words, in any case, counts as off, the empty text included.
bool option_is_on(const char* name) {
  const char* value = option_get(name);
  return text_equal_nocase(value, "true") || text_equal_nocase(value, "yes") ||
         text_equal_nocase(value, "1");
}

// Text that does not start with a number gives 0, and anything after the digits is ignored.
int option_int(const char* name) {
  // Decimal conversion that saturates instead of overflowing.
  return int_saturated(strtoll(option_get(name), nullptr, 10));
}

const char* option_text(const char* name) { return option_get(name); }

// Looks in the defaults table, so the selected set does not matter. An unknown name gives false
// rather than a fatal error.
bool option_is_button(const char* name) {
  for (int row = 0; option_defaults[row].name != nullptr; row++) {
    if (text_equal_nocase(option_defaults[row].name, name)) {
      return strcmp(option_defaults[row].type, "button") == 0;
    }
  }
  return false;
}

// Announces the defaults of the table, not the current values, so earlier assignments do not alter
// the output.
void options_declare() {
  for (int row = 0; option_defaults[row].name != nullptr; row++) {
    const option_default& option = option_defaults[row];
    if (option.declare == 0) continue;
    if (strcmp(option.type, "button") == 0) {
      // A button has no value to declare.
      send_line("option name %s type button", option.name);
      continue;
    }
    if (!text_is_empty(option.extra)) {
      // The first row comes out as "option name Hash type spin default 1024 min 4 max 1024".
      send_line("option name %s type %s default %s %s", option.name, option.type, option.value,
                option.extra);
    } else {
      send_line("option name %s type %s default %s", option.name, option.type, option.value);
    }
  }
}
