// Standard algebraic notation: writing every kind of move, reading it back and the
// looser forms files hold, and refusing what names no single legal move.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/board.h"
#include "board/legality.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/test_tables.h"

namespace {

// Holds no board of its own: each test makes one through position, after SetUp has made sure the
// tables exist. They are built on the first call only, so running SetUp before every test costs
// nothing more.
class san : public ::testing::Test {
 protected:
  void SetUp() override { test_tables_init(); }

  // A board on the heap (the record is large) from a FEN text.
  static std::unique_ptr<board> position(const char* fen, bool chess960 = false) {
    auto b = std::make_unique<board>();
    // The flag has to match the FEN: with it set, the castling field may name rook files, as BG
    // does for rooks on b1 and g1.
    board_from_fen(*b, fen, chess960);
    return b;
  }
};

// A crowded middle game with 48 legal moves, among them both white castles and eight captures, but
// no promotion and no en passant; other positions have to cover those.
const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

struct san_case {
  const char* what;
  const char* fen;
  bool chess960;
  // In the Chess960 rows castling is written as the king's square followed by its own rook's
  // square, so e1b1 means castling with the rook on b1.
  const char* coordinates;  // the move as the protocol writes it
  // The first table uses this both as the exact output wanted from the writer and as input for the
  // reader; the table of looser forms uses it as input only.
  const char* text;         // its SAN
};

// The origin is kept as short as it can be: file first, rank if the file does not separate the
// rivals, both if neither does. With queens on a1, a3 and c1 all reaching b2, c1 needs only its
// file and a3 only its rank, but a1 shares its file with a3 and its rank with c1, so it is written
// Qa1b2. A rival that cannot legally move does not count.
const san_case SAN_CASES[] = {
    {"pawn push", START_FEN, false, "e2e4", "e4"},
    {"knight", START_FEN, false, "g1f3", "Nf3"},
    {"pawn capture", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", false, "e4d5", "exd5"},
    {"en passant", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false, "e5f6", "exf6"},
    {"piece capture", KIWIPETE, false, "e5f7", "Nxf7"},
    {"ambiguous by file", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", false, "b1d2", "Nbd2"},
    {"ambiguous by file, other knight", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", false, "f1d2", "Nfd2"},
    {"ambiguous by rank", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", false, "a1a3", "R1a3"},
    {"ambiguous by rank, upper rook", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", false, "a5a3", "R5a3"},
    {"ambiguous by file and rank", "4k3/8/8/8/8/Q7/8/Q1Q4K w - - 0 1", false, "a1b2", "Qa1b2"},
    {"file and rank rivals, rank enough", "4k3/8/8/8/8/Q7/8/Q1Q4K w - - 0 1", false, "a3b2", "Q3b2"},
    {"file and rank rivals, file enough", "4k3/8/8/8/8/Q7/8/Q1Q4K w - - 0 1", false, "c1b2", "Qcb2"},
    {"pinned rival needs no origin", "4k3/8/8/b7/8/2N5/8/4K1N1 w - - 0 1", false, "g1e2", "Ne2"},
    {"promotion", "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", false, "e7e8q", "e8=Q"},
    {"under-promotion", "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", false, "e7e8n", "e8=N"},
    {"capture promotion", "3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", false, "e7d8q", "exd8=Q"},
    {"promotion with check", "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", false, "a2a1q", "a1=Q+"},
    {"castling king side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "e1g1", "O-O"},
    {"castling queen side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "e1c1", "O-O-O"},
    {"black castling king side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", false, "e8g8", "O-O"},
    {"black castling queen side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", false, "e8c8", "O-O-O"},
    {"castling with check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", false, "e1g1", "O-O+"},
    {"Chess960 king side", "4k3/8/8/8/8/8/8/1R2K1R1 w BG - 0 1", true, "e1g1", "O-O"},
    {"Chess960 queen side", "4k3/8/8/8/8/8/8/1R2K1R1 w BG - 0 1", true, "e1b1", "O-O-O"},
    // The king on b1 goes right to c1 when castling queen side: the rook's side counts.
    {"Chess960 queen side, king moving right", "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", true, "b1a1", "O-O-O"},
    {"Chess960 king side from b1", "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", true, "b1h1", "O-O"},
    {"Chess960 rook beside the king", "4k3/8/8/8/8/8/8/4KR2 w F - 0 1", true, "e1f1", "O-O"},
    {"Chess960 king already on g1", "r5kr/8/8/8/8/8/8/R5KR w AHah - 0 1", true, "g1h1", "O-O"},
    {"check", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", false, "f1b5", "Bb5+"},
    {"mate", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", false, "h5f7", "Qxf7#"},
    {"bishop capture", KIWIPETE, false, "e2a6", "Bxa6"},
};

TEST_F(san, WritesEveryKindOfMoveAndReadsItBack) {
  for (const san_case& c : SAN_CASES) {
    auto b = position(c.fen, c.chess960);
    const int move = move_parse(c.coordinates, *b);
    move_list legal;
    list_legal(legal, *b);
    // Guards the table itself: a mistyped row would otherwise hand the writer a move that is not
    // legal in the position. The assertion ends the whole test, so later rows are not reached.
    ASSERT_TRUE(list_contains(legal, move)) << c.what;
    EXPECT_EQ(san_write(*b, move), c.text) << c.what;
    // Starts on a failure value, so finding SAN_OK afterwards shows that san_read set it.
    san_problem problem = SAN_ILLEGAL;
    EXPECT_EQ(san_read(*b, c.text, problem), move) << c.what;
    EXPECT_EQ(problem, SAN_OK) << c.what;
  }
}

TEST_F(san, ReadsTheLooserFormsFilesHold) {
  // These texts are accepted but not what the writer produces, so they are only read. Promotion
  // may lack its sign or use a small letter, zeros may stand for the castling letters, and an
  // origin may be given where none is needed.
  const san_case cases[] = {
      {"promotion without =", "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", false, "e7e8q", "e8Q"},
      {"promotion in lower case", "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", false, "e7e8n", "e8=n"},
      {"castling with zeros", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "e1g1", "0-0"},
      {"long castling with zeros", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "e1c1", "0-0-0"},
      {"Chess960 castling with zeros", "4k3/8/8/8/8/8/8/RK5R w AH - 0 1", true, "b1a1", "0-0-0"},
      {"check sign and marks", START_FEN, false, "g1f3", "Nf3+!?"},
      {"needless origin", START_FEN, false, "g1f3", "Ngf3"},
      {"long algebraic", START_FEN, false, "g1f3", "Ng1-f3"},
      {"capture without x", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", false, "e4d5", "ed5"},
      {"en passant with e.p.", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false, "e5f6",
       "exf6e.p."},
      {"pawn letter", START_FEN, false, "e2e4", "Pe4"},
      {"coordinates", START_FEN, false, "g1f3", "g1f3"},
      {"coordinates with promotion", "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", false, "e7e8r", "e7e8r"},
      {"pinned rival, origin given anyway", "4k3/8/8/b7/8/2N5/8/4K1N1 w - - 0 1", false, "g1e2", "Nge2"},
  };
  for (const san_case& c : cases) {
    auto b = position(c.fen, c.chess960);
    san_problem problem = SAN_ILLEGAL;
    // Equality alone would also hold if both readers returned NO_MOVE; the check of problem below
    // rules out a match by shared failure.
    EXPECT_EQ(san_read(*b, c.text, problem), move_parse(c.coordinates, *b)) << c.what;
    EXPECT_EQ(problem, SAN_OK) << c.what;
  }
}

TEST_F(san, RefusesWhatNamesNoSingleLegalMove) {
  // The reasons are kept apart. Text without the shape of a move is unreadable, and so is a knight
  // that promotes; a well-formed move that nothing can legally play is illegal; one that fits
  // several legal moves is ambiguous. Qab2 is ambiguous because the queens on a1 and a3 share the
  // file it names.
  const struct {
    const char* fen;
    const char* text;
    san_problem problem;
  } cases[] = {
      {START_FEN, "e5", SAN_ILLEGAL},
      {START_FEN, "Ke2", SAN_ILLEGAL},
      {START_FEN, "Qh5", SAN_ILLEGAL},
      {START_FEN, "O-O", SAN_ILLEGAL},
      {START_FEN, "Nc3=Q", SAN_UNREADABLE},
      {START_FEN, "Zz9", SAN_UNREADABLE},
      {START_FEN, "", SAN_UNREADABLE},
      {START_FEN, "e2e5", SAN_ILLEGAL},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nd2", SAN_AMBIGUOUS},
      {"4k3/8/8/8/8/Q7/8/Q1Q4K w - - 0 1", "Qab2", SAN_AMBIGUOUS},
      // A pawn reaching the last rank must say what it becomes.
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8", SAN_ILLEGAL},
      // The pinned knight cannot go.
      {"4k3/8/8/b7/8/2N5/8/4K1N1 w - - 0 1", "Nce2", SAN_ILLEGAL},
  };
  for (const auto& c : cases) {
    auto b = position(c.fen);
    // Every row expects a failure, so this starts on success and a reader that forgot to report
    // would be caught.
    san_problem problem = SAN_OK;
    EXPECT_EQ(san_read(*b, c.text, problem), NO_MOVE) << c.text;
    EXPECT_EQ(problem, c.problem) << c.text;
  }
}

TEST_F(san, EveryLegalMoveReadsBackFromItsText) {
  // Between them these cover what single rows may miss: promotions with and without capture for
  // Black, a pawn pinned along its rank, and Chess960 castling with the rook right beside the
  // king.
  const struct {
    const char* fen;
    bool chess960;
  } positions[] = {
      {START_FEN, false},
      {KIWIPETE, false},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", false},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", false},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", false},
      {"rk5r/8/8/8/8/8/8/RK5R w AHah - 0 1", true},
      // The king on g1 stays there when castling king side.
      {"r5kr/8/8/8/8/8/8/R5KR w AHah - 0 1", true},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1", true},
  };
  for (const auto& p : positions) {
    auto b = position(p.fen, p.chess960);
    move_list legal;
    list_legal(legal, *b);
    // With no legal moves the loops below would run zero times and pass without testing anything.
    ASSERT_GT(legal.count, 0) << p.fen;
    // Each text is read back and then compared with the texts of the earlier moves only, which is
    // enough to meet every pair once: 48 moves give 1128 pairs.
    for (int i = 0; i < legal.count; i++) {
      const std::string text = san_write(*b, legal.moves[i]);
      san_problem problem = SAN_ILLEGAL;
      EXPECT_EQ(san_read(*b, text, problem), legal.moves[i]) << p.fen << " " << text;
      // Each text names one move: no two moves share one.
      for (int j = 0; j < i; j++) EXPECT_NE(san_write(*b, legal.moves[j]), text) << p.fen;
    }
  }
}

TEST_F(san, LeavesTheBoardAsItWas) {
  auto b = position(KIWIPETE);
  board before;
  // Taken before the legal list is made, so a change left behind by list_legal would show up too.
  board_clone(before, *b);
  move_list legal;
  list_legal(legal, *b);
  san_problem problem;
  // The moves returned and the problem are ignored here. Both calls get the live board, so
  // whatever they alter while working out a move has to be put back.
  for (int i = 0; i < legal.count; i++) san_read(*b, san_write(*b, legal.moves[i]), problem);
  EXPECT_EQ(b->hash_key, before.hash_key);
  // A move made and not taken back, or taken back twice, can show here even where the pieces
  // happen to match.
  EXPECT_EQ(b->history_len, before.history_len);
  // Compares the whole array, margin squares included. Together with the key and the history
  // length this is a sample of the board, not every field.
  EXPECT_EQ(memcmp(b->piece_at, before.piece_at, sizeof before.piece_at), 0);
}

}  // namespace
