/*
 * Prepares the evaluation for tests and converts positions between FEN text and boards. Table
 * building runs once per process, while option values, weights and caches are global state that
 * tests change and the default-weight reset puts back. Weight changes pass through the protocol's
 * own setoption handler before the weights are read again. The position helpers chain: a board can
 * be written as FEN, mirrored as text and set up again as its twin.
 */
#include "eval_fixture.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/squares.h"
#include "board/values.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pst.h"
#include "ground/options.h"
#include "shell/protocol.h"

namespace {

// The reset walks this list only, so a weight option that a test changes but that is absent here
// would leak into later tests.
const char* const WEIGHT_OPTIONS[] = {"Material",       "Piece Activity", "King Safety",
                                      "Pawn Activity",  "Pawn Structure", "Pawn",
                                      "Knight",         "Bishop",         "Rook",
                                      "Queen",          "Bishop Pair"};

}  // namespace

void eval_tables_ready() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  engine_tables_init();
  pawn_table_init();
  material_table_init();
  pst_build();
  evaluation_init();
}

void eval_set_option(const char* name, const char* value) {
  std::string line = std::string("setoption name ") + name + " value " + value;
  // The handler is given a writable, null-terminated buffer, hence the copy.
  std::vector<char> text(line.begin(), line.end());
  text.push_back('\0');
  handle_setoption(text.data());
  eval_read_weights();
}

void eval_default_weights() {
  bool changed = false;
  for (const char* name : WEIGHT_OPTIONS) {
    if (option_int(name) != 100) {
      eval_set_option(name, "100");
      changed = true;
    }
  }
  if (changed) {
    pst_build();
    eval_read_weights();
  }
  // Cleared even when no weight changed, because tests store entries under borrowed keys that a
  // later test could otherwise find.
  pawn_table_clear();
  material_table_clear();
}

std::unique_ptr<board> board_of(const std::string& fen) {
  auto b = std::make_unique<board>();
  board_from_fen(*b, fen.c_str());
  return b;
}

std::string fen_of(const board& b) {
  std::string text;
  // Board coordinates run from 4 to 11, so rank 11 is the eighth rank, which FEN lists first.
  for (int rank = 11; rank >= 4; rank--) {
    int gap = 0;
    for (int file = 4; file <= 11; file++) {
      const int piece = b.piece_at[square_make(file, rank)];
      if (piece == EMPTY) {
        gap++;
        continue;
      }
      if (gap) text += static_cast<char>('0' + gap);
      gap = 0;
      text += static_cast<char>(char_of_piece(piece));
    }
    if (gap) text += static_cast<char>('0' + gap);
    if (rank > 4) text += '/';
  }
  text += b.side_to_move == WHITE ? " w " : " b ";
  std::string rights;
  if (b.castle_rights & 1) rights += 'K';
  if (b.castle_rights & 2) rights += 'Q';
  if (b.castle_rights & 4) rights += 'k';
  if (b.castle_rights & 8) rights += 'q';
  text += rights.empty() ? "-" : rights;
  text += ' ';
  if (b.ep_target) {
    // Subtracting 4 undoes the board offset: file 8, rank 6 becomes e3.
    text += static_cast<char>('a' + square_file(b.ep_target) - 4);
    text += static_cast<char>('1' + square_rank(b.ep_target) - 4);
  } else {
    text += '-';
  }
  text += ' ' + std::to_string(b.fifty_clock) + " 1";
  return text;
}

std::string fen_mirror(const std::string& fen) {
  std::istringstream in(fen);
  // Fields missing from the text keep these defaults, since a failed extraction at the end of the
  // stream leaves the string untouched.
  std::string placement, side, castling = "-", ep = "-", clock = "0";
  in >> placement >> side >> castling >> ep >> clock;
  std::vector<std::string> ranks;
  std::stringstream rows(placement);
  for (std::string row; std::getline(rows, row, '/');) {
    for (char& c : row) {
      if (std::isalpha(static_cast<unsigned char>(c)))
        c = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
    }
    // Inserting at the front reverses the ranks; files keep their order.
    ranks.insert(ranks.begin(), row);
  }
  std::string text;
  for (size_t i = 0; i < ranks.size(); i++) text += (i ? "/" : "") + ranks[i];
  text += side == "w" ? " b " : " w ";
  std::string rights;
  // Walking the letters in this order keeps the output in standard order: KQk becomes Kkq.
  for (char c : std::string("KQkq")) {
    const char twin = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
    if (castling.find(twin) != std::string::npos) rights += c;
  }
  text += rights.empty() ? "-" : rights;
  text += ' ';
  if (ep == "-") {
    text += '-';
  } else {
    text += ep[0];
    text += ep[1] == '3' ? '6' : '3';
  }
  text += ' ' + clock + " 1";
  return text;
}
