// Shared set-up of the search tests: the engine's tables built once, a small
// transposition table, no book, no output and no input polling.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/move.h"

class search_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Sets an option as "setoption" would store it (without its side effects).
void search_option(const char* name, const char* value);
// Clears every cache and the search records, and prepares the search of `b`:
// root list, search board, search parameters and learned tables.
void search_prepare(board& b);
// The board of a FEN text, optionally followed by moves played on it.
board board_of(const char* fen, const char* moves = "");
// Runs the driver on the protocol board set from the FEN and moves, to a depth.
void search_to_depth(const char* fen, int depth, const char* moves = "");
std::string text_of_move(int move);
