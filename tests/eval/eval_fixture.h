// Shared set-up of the evaluation tests: every table built once, the default
// weights restored around each test, positions from FEN texts, and the
// colour-mirrored twin of a position.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board.h"

// Builds the constant tables, the options and the evaluation state (once).
void eval_tables_ready();
// Sets an option through "setoption" (with its side effects) and re-reads the
// evaluation weights as "go" would.
void eval_set_option(const char* name, const char* value);
// Every evaluation weight back to 100, with the tables rebuilt and cleared.
void eval_default_weights();

// A heap-allocated board (the record is large) set up from a FEN text.
std::unique_ptr<board> board_of(const std::string& fen);
// FEN text of a board (placement, side, castling, en passant, clock).
std::string fen_of(const board& b);
// The same position seen from the other side: ranks flipped, colours of all
// men, side to move, castling rights and en-passant square swapped.
std::string fen_mirror(const std::string& fen);

class eval_test : public ::testing::Test {
 protected:
  void SetUp() override {
    eval_tables_ready();
    eval_default_weights();
  }
  void TearDown() override { eval_default_weights(); }
};
