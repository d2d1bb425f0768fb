// Check evasions and quiet checking moves.
#pragma once

#include "board/attacks.h"
#include "board/move.h"

// Lists the answers to a check, either fully legal or without the tests of king safety, and the
// quiet moves that give check, and tests single moves for check.
void list_legal_evasions(move_list& list, board& b, const attack_state& attack);
void list_evasions(move_list& list, board& b, const attack_state& attack);
bool has_legal_evasion(board& b, const attack_state& attack);
bool push_evasions(move_list& list, board& b, const attack_state& attack, bool legal_only,
                   bool stop_at_first);
void list_quiet_checks(move_list& list, board& b);
bool move_gives_check(int move, board& b);
