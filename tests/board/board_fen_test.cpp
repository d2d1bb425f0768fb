/*
 * Reads FEN strings into a board and checks the fields that result: piece lists, bitboards,
 * castling rights, en-passant square, clocks, sums and keys. Expected values come from literals,
 * from a data file of known keys, or from a second computation over the squares. Most tests walk a
 * table of cases and reuse one board, so each read must fully replace what the previous one left.
 * Malformed text and illegal positions must end the process with code 1, so those cases run as
 * death tests that match the error message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/test_tables.h"

namespace {

// The test framework builds a new fixture for each test, and the tables are set up before the test
// body runs. The board has no position until a test reads a FEN into it.
class BoardFenTest : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }
  board b;
};

// Impossible means that no sequence of legal moves can mate, not merely that mate cannot be
// forced. That holds for bare kings, a single minor piece, or any number of bishops standing on
// one square colour.
TEST_F(BoardFenTest, MateIsImpossibleOnlyWithoutMatingMaterial) {
  const struct {
    const char* fen;
    bool impossible;
  } cases[] = {
      {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", true},
      {"8/8/4k3/8/8/3K4/8/5B2 b - - 0 1", true},
      {"8/8/4k3/8/8/3K4/8/5N2 b - - 0 1", true},
      {"7k/8/4b3/8/8/3K4/8/5B2 w - - 0 1", true},        // bishops on light squares only
      {"7k/8/4b3/8/2B5/3K4/8/5B2 w - - 0 1", true},      // three, all on light squares
      {"7k/8/5b2/8/8/3K4/8/5B2 w - - 0 1", false},       // opposite colours: a helpmate exists
      {"7k/8/4n3/8/8/3K4/8/5N2 w - - 0 1", false},       // knight against knight
      {"7k/8/8/8/8/3K4/8/4NN2 w - - 0 1", false},        // two knights can be helped to mate
      {"7k/8/4n3/8/8/3K4/8/5B2 w - - 0 1", false},
      {"8/8/4k3/8/8/3K4/7P/8 w - - 0 1", false},
      {"8/8/4k3/8/8/3K4/8/7R w - - 0 1", false},
      {"8/8/4k3/8/8/3K4/8/7q w - - 0 1", false},
      {START_FEN, false},
  };
  for (const auto& c : cases) {
    board_from_fen(b, c.fen);
    EXPECT_EQ(board_mate_impossible(b), c.impossible) << c.fen;
  }
}

TEST_F(BoardFenTest, StartPositionLists) {
  board_from_fen(b, START_FEN);
  // The list runs king, queen, rooks, bishops, knights, and within one class from the a-file to
  // the h-file. The ninth entry is the closing 0, so the loop checks that too.
  const int white_pieces[] = {E1, D1, A1, H1, C1, F1, B1, G1, 0};
  for (int i = 0; i < 9; i++) EXPECT_EQ(b.piece_squares[WHITE][i], white_pieces[i]) << i;
  const int black_pieces[] = {E8, D8, A8, H8, C8, F8, B8, G8, 0};
  for (int i = 0; i < 9; i++) EXPECT_EQ(b.piece_squares[BLACK][i], black_pieces[i]) << i;
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(b.pawn_squares[WHITE][i], A2 + i);
    EXPECT_EQ(b.pawn_squares[BLACK][i], A7 + i);
    EXPECT_EQ(b.list_index[A2 + i], i);
    // Files are numbered from 4 on the board, hence 4 + i. The value 2 is bit 1, a pawn on its own
    // second rank, and is the same for both colours.
    EXPECT_EQ(b.pawn_rank_bits[WHITE][4 + i], 2);
    EXPECT_EQ(b.pawn_rank_bits[BLACK][4 + i], 2);
  }
  EXPECT_EQ(b.list_index[B1], 6);
  EXPECT_EQ(b.list_index[E4], -1);
  // Bit 0 is a1, so the second rank fills bits 8 to 15 and the seventh rank bits 48 to 55.
  EXPECT_EQ(b.pawn_map[WHITE], 0xFF00ULL);
  EXPECT_EQ(b.pawn_map[BLACK], 0xFFULL << 48);
  EXPECT_EQ(b.piece_count[WHITE], 8);
  EXPECT_EQ(b.pawn_count[BLACK], 8);
  EXPECT_EQ(b.total_men, 32);
  EXPECT_EQ(b.kind_count[piece_to_kind[WHITE_KNIGHT]], 2);
  EXPECT_EQ(b.kind_count[piece_to_kind[BLACK_QUEEN]], 1);
  EXPECT_EQ(b.side_to_move, WHITE);
  EXPECT_EQ(b.castle_rights, 15);
  EXPECT_EQ(b.ep_target, 0);
  EXPECT_EQ(b.fifty_clock, 0);
  EXPECT_EQ(b.history_len, 0);
  EXPECT_EQ(b.last_move, 0);
  EXPECT_EQ(b.stored_eval, SCORE_NONE);
  EXPECT_EQ(b.pst_opening, 0);  // the position is symmetric
  EXPECT_EQ(b.pst_endgame, 0);
  // A fixed literal catches a change to the key tables or the key scheme, which a comparison with
  // key_position would miss because both sides would change together.
  EXPECT_EQ(b.hash_key, 0x463b96181691fc9cULL);
  EXPECT_EQ(b.piece_at[0], EDGE);
  EXPECT_EQ(b.piece_at[A1 - 1], EDGE);
}

TEST_F(BoardFenTest, PublishedKeysFromFen) {
  FILE* file = fopen(QUORVEL_TEST_DATA "/book_key_vectors.txt", "r");
  ASSERT_NE(file, nullptr);
  char line[512];
  int vectors = 0;
  while (fgets(line, sizeof line, file) != nullptr) {
    if (line[0] == '#' || line[0] == '\n') continue;
    std::string text(line);
    // Each data line holds three fields split by " | ": a first field that is not used here, the
    // FEN, and the key in hex. With no separator at all, first + 3 wraps round to 2 and the second
    // search fails as well, so one assertion covers both cases.
    size_t first = text.find(" | ");
    size_t second = text.find(" | ", first + 3);
    ASSERT_NE(second, std::string::npos);
    std::string fen = text.substr(first + 3, second - first - 3);
    uint64_t key = strtoull(text.c_str() + second + 3, nullptr, 16);
    board_from_fen(b, fen.c_str());
    EXPECT_EQ(b.hash_key, key) << fen;
    vectors++;
  }
  fclose(file);
  // Without this, a file holding only comments would pass.
  EXPECT_GT(vectors, 0);
}

TEST_F(BoardFenTest, SideToMoveChangesOnlyTheTurnKey) {
  board other;
  board_from_fen(b, "4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  board_from_fen(other, "4k3/8/8/8/8/8/8/4K2R b K - 0 1");
  // Everything but the turn is equal in the two positions, so the XOR cancels all shared terms and
  // leaves the turn key alone.
  EXPECT_EQ(b.hash_key ^ other.hash_key, 0xF8D626AAAF278509ULL);
  EXPECT_EQ(b.material_hash_key, other.material_hash_key);
}

TEST_F(BoardFenTest, KeysAndSumsFromScratch) {
  board_from_fen(b, "8/8/8/8/8/8/8/K6k w - - 0 1");
  // Two bare kings reduce the material key to two table entries, and with no pawns the pawn key
  // stays 0.
  EXPECT_EQ(b.material_hash_key, random_keys[160] ^ random_keys[176]);
  EXPECT_EQ(b.pawn_hash_key, 0u);
  board_from_fen(b, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  EXPECT_EQ(b.hash_key, key_position(b));
  uint64_t pawns = 0;
  int opening = 0;
  for (int q = 0; q < 64; q++) {
    int s = sq64_to_square[q];
    int code = b.piece_at[s];
    if (code == EMPTY) continue;
    // Both colours are added alike, so the sign for each side has to come from the table.
    opening += piece_square[piece_to_kind[code]][q][0];
    if (code & PAWN_BITS) pawns ^= piece_key(code, s);
  }
  EXPECT_EQ(b.pawn_hash_key, pawns);
  EXPECT_EQ(b.pst_opening, opening);
  // A nonzero sum shows that the comparison above was not simply 0 against 0.
  EXPECT_NE(b.pst_opening, 0);
}

TEST_F(BoardFenTest, FieldsAfterThePlacement) {
  // Rights bits are 1, 2, 4 and 8 for K, Q, k and q. With h1 empty, KQkq gives 15 - 1 = 14. The
  // en-passant square is kept only when a pawn can take there: d6 is dropped with the white pawn
  // on e4 and kept with it on e5. Missing counters read as 0, and huge ones stop at the cap.
  struct {
    const char* fen;
    int castle_rights;
    int ep_target;
    int fifty_clock;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1", 14, 0, 0},
      {"r3k3/8/8/8/8/8/8/R3K2R b Qq - 7 30", 10, 0, 7},
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 0, 0, 0},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 15, 0, 0},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 15, D6, 0},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 3", 0, E3, 3},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", 0, E3, 0},
      {"4k3/8/8/8/3p4/4P3/8/4K3 b - e3 0 1", 0, 0, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 100 80", 0, 0, 100},
      {"4k3/8/8/8/8/8/8/4K3 w - - 5000 80", 0, 0, FIFTY_CLOCK_CAP},
      {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 80", 0, 0, FIFTY_CLOCK_CAP},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12 80  ", 0, 0, 12},
  };
  for (const auto& c : cases) {
    board_from_fen(b, c.fen);
    EXPECT_EQ(b.castle_rights, c.castle_rights) << c.fen;
    EXPECT_EQ(b.ep_target, c.ep_target) << c.fen;
    EXPECT_EQ(b.fifty_clock, c.fifty_clock) << c.fen;
    // The clock read from the FEN also sets the history length, though the earlier positions are
    // not known.
    EXPECT_EQ(b.history_len, c.fifty_clock) << c.fen;
    EXPECT_EQ(b.hash_key, key_position(b)) << c.fen;
  }
}

TEST_F(BoardFenTest, PiecesOfOneClassKeepTheirScanOrder) {
  board_from_fen(b, "4k3/8/8/8/8/8/8/RN2KQ1R w - - 0 1");
  const int expected[] = {E1, F1, A1, H1, B1, 0};
  for (int i = 0; i < 6; i++) EXPECT_EQ(b.piece_squares[WHITE][i], expected[i]) << i;
  for (int i = 0; i < 5; i++) EXPECT_EQ(b.list_index[expected[i]], i);
}

TEST_F(BoardFenTest, CheckTests) {
  board_from_fen(b, "4k3/8/8/8/8/8/8/4R1K1 b - - 0 1");
  EXPECT_TRUE(board_side_in_check(b));
  EXPECT_TRUE(board_opponent_safe(b));
  board_from_fen(b, START_FEN);
  EXPECT_FALSE(board_side_in_check(b));
}

using BoardFenDeathTest = BoardFenTest;

TEST_F(BoardFenDeathTest, BadFenIsFatalWithItsOffset) {
  struct {
    const char* fen;
    // Zero-based offset of the character where reading stops. In "45" the 4 fits and the 5
    // overflows the rank, so row three's error is at 19, not 18. Text that ends too early reports
    // its own length, such as 43 after a bare placement.
    int pos;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 43},
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 18},
      {"rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 18},
      {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 13},
      {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 16},
      {"rnbqkbnr/pppppppp/45/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 19},
      {"rnbqkbnr/pppppppp/44/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -1},
      // After the en-passant field only the two counters may come.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x", 57},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -x 0 1", 52},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -5 1", 53},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 -1", 55},
      {"4k3/8/8/8/8/8/8/4K3 w - - x", 26},
      {"rnbqkbnr/pppppppp/5p3/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", 44},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 45},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w QK - 0 1", 47},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK - 0 1", 47},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 50},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq ", 51},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", 52},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq j6 0 1", 51},
      {"", 0},
  };
  for (const auto& c : cases) {
    if (c.pos < 0) {  // digits that add up to eight squares are fine
      board_from_fen(b, c.fen);
      EXPECT_EQ(b.total_men, 32);
      continue;
    }
    // The expected message is a regular expression, so its parentheses are escaped.
    std::string message = "board_from_fen\\(\\): bad FEN \\(pos=" + std::to_string(c.pos) + "\\)";
    EXPECT_EXIT(board_from_fen(b, c.fen), ::testing::ExitedWithCode(1), message) << c.fen;
  }
}

TEST_F(BoardFenDeathTest, IllegalPositionsAreFatal) {
  // These strings are well formed, so the failure comes from the later position check. They cover
  // missing or extra kings, a king that could be taken at once, pawns on the first or last rank,
  // and seventeen men on one side.
  const char* cases[] = {
      "8/8/8/8/8/8/8/8 w - - 0 1",
      "4k3/8/8/8/8/8/8/8 w - - 0 1",
      "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",
      "4k3/8/8/8/8/8/8/3KR3 w - - 0 1",
      "4k3/8/8/8/8/8/PPPPPPPP/4K2P w - - 0 1",
      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",
      "4k3/8/8/8/8/PPPPPPPP/NNNNNNNN/4K3 w - - 0 1",
  };
  for (const char* fen : cases) {
    EXPECT_EXIT(board_from_fen(b, fen), ::testing::ExitedWithCode(1), "board_init_list\\(\\): illegal position")
        << fen;
  }
}

}  // namespace
