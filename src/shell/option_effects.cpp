// "setoption": storing the value and what a changed option sets in motion.
#include <cstring>

#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pst.h"
#include "ground/options.h"
#include "ground/util.h"
#include "knowledge/bitbase.h"
#include "knowledge/tablebase.h"
#include "search/trans.h"
#include "shell/protocol.h"

namespace {

struct option_effect {
  const char* name;
  void (*apply)(const char* value);
};

void effect_nalimov_path(const char* value) { tb_path(value); }
void effect_nalimov_cache(const char*) { egtb_set_cache(option_int("NalimovCache")); }
void effect_egbb_path(const char* value) { egbb_path(value); }
void effect_syzygy_path(const char* value) { egbb_syzygy_path(value); }
void effect_egbb_cache(const char*) { egbb_set_cache(option_int("EgbbCache")); }
void effect_pawn_structure(const char*) {
  pawn_set_weight(option_int("Pawn Structure"));
  pst_build();
}
// The evaluation reads these weights at the next "go"; the piece-square tables use
// them now, and the stored evaluations of the transposition table are stale.
void effect_activity_weight(const char*) {
  trans_wipe();
  pst_build();
}
// Once the table exists, a new size takes effect at once; before that it is only stored.
void effect_hash(const char*) {
  if (engine_initialised && option_int("Hash") >= 4) trans_allocate();
}
void effect_material(const char*) { material_set_weight(option_int("Material")); }
void effect_pawn(const char*) { material_set_piece_weight(option_int("Pawn"), 0); }
void effect_knight(const char*) { material_set_piece_weight(option_int("Knight"), 1); }
void effect_bishop(const char*) { material_set_piece_weight(option_int("Bishop"), 2); }
void effect_rook(const char*) { material_set_piece_weight(option_int("Rook"), 3); }
void effect_queen(const char*) { material_set_piece_weight(option_int("Queen"), 4); }
void effect_bishop_pair(const char*) { material_set_piece_weight(option_int("Bishop Pair"), 5); }
// The button does what "ucinewgame" does: an empty hash table and evaluation caches.
void effect_clear_hash(const char*) { handle_ucinewgame(); }

// Looked up by name, case-insensitively, first match.
const option_effect option_effects[] = {
    {"Hash", effect_hash},
    {"NalimovPath", effect_nalimov_path},
    {"NalimovCache", effect_nalimov_cache},
    {"EgbbPath", effect_egbb_path},
    {"EgbbCache", effect_egbb_cache},
    {"SyzygyPath", effect_syzygy_path},
    {"Pawn Structure", effect_pawn_structure},
    {"Piece Activity", effect_activity_weight},
    {"King Safety", effect_activity_weight},
    {"Pawn Activity", effect_activity_weight},
    {"Material", effect_material},
    {"Pawn", effect_pawn},
    {"Knight", effect_knight},
    {"Bishop", effect_bishop},
    {"Rook", effect_rook},
    {"Queen", effect_queen},
    {"Bishop Pair", effect_bishop_pair},
    {"Clear Hash", effect_clear_hash},
    {nullptr, nullptr},
};

}  // namespace

namespace {

void option_apply_effect(const char* name, const char* value) {
  for (const option_effect* effect = option_effects; effect->name != nullptr; effect++) {
    if (text_equal_nocase(effect->name, name)) {
      effect->apply(value);
      return;
    }
  }
}

}  // namespace

void handle_setoption(char* line) {
  char* name = strstr(line, "name ");
  char* value = strstr(line, "value ");
  if (name == nullptr) return;
  if (value == nullptr) {
    // Only a button is set without a value (an empty "value" word may end the line).
    name += strlen("name ");
    size_t length = strlen(name);
    if (length > 6 && strcmp(name + length - 6, " value") == 0) name[length - 6] = '\0';
    if (option_is_button(name)) option_apply_effect(name, "");
    return;
  }
  if (name > value) return;  // no value after the name: ignored
  value[-1] = '\0';
  name += strlen("name ");
  value += strlen("value ");
  if (option_is_button(name)) {
    option_apply_effect(name, "");
    return;
  }
  if (!option_assign(name, value)) return;  // unknown options are ignored
  option_apply_effect(name, value);
}
