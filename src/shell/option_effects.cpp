// "setoption": storing the value and what a changed option sets in motion.
#include <cstring>

#include "knowledge/bitbase.h"
#include "knowledge/tablebase.h"
#include "shell/options.h"
#include "shell/protocol.h"
#include "shell/util.h"

namespace {

struct option_effect {
  const char* name;
  void (*apply)(const char* value);
};

void effect_nalimov_path(const char* value) { tb_path(value); }
void effect_nalimov_cache(const char*) { egtb_set_cache(option_int("NalimovCache")); }
void effect_egbb_path(const char* value) { egbb_path(value); }
void effect_egbb_cache(const char*) { egbb_set_cache(option_int("EgbbCache")); }

// Looked up by name, case-insensitively, first match. Still to come with their
// subsystems: Hash (reallocate once initialised), Pawn Structure, Piece Activity, King
// Safety, Pawn Activity, Material, Pawn, Knight, Bishop, Rook, Queen, Bishop Pair.
const option_effect option_effects[] = {
    {"NalimovPath", effect_nalimov_path},
    {"NalimovCache", effect_nalimov_cache},
    {"EgbbPath", effect_egbb_path},
    {"EgbbCache", effect_egbb_cache},
    {nullptr, nullptr},
};

}  // namespace

void handle_setoption(char* line) {
  char* name = strstr(line, "name ");
  char* value = strstr(line, "value ");
  if (name == nullptr || value == nullptr || name > value) return;  // no value: ignored
  value[-1] = '\0';
  name += strlen("name ");
  value += strlen("value ");
  if (!option_assign(name, value)) return;  // unknown options are ignored
  for (const option_effect* effect = option_effects; effect->name != nullptr; effect++) {
    if (text_equal_nocase(effect->name, name)) {
      effect->apply(value);
      return;
    }
  }
}
