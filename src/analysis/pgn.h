// Reading games in the portable game notation (PGN) as files hold them: tag pairs, the
// moves with the comments, annotation glyphs and variations that follow them, and the
// result. Moves are kept as written; san.h reads them on a board.
#pragma once

#include <string>
#include <vector>

struct pgn_tag {
  std::string name;
  std::string value;  // escapes (\" and \\) resolved
};

struct pgn_move {
  std::string san;                      // as written, annotation marks (!, ?) split off
  std::vector<int> nags;                // $N, and the marks as their numbers (! is $1, ?? $4...)
  std::vector<std::string> comments;    // the comments after it, without their braces
  std::vector<std::string> variations;  // each variation after it, as written between its
                                        // parentheses (nested ones included), on one line
  int line;                             // the line of the file it is on
};

struct pgn_game {
  int number = 0;  // 1 for the first game of the text
  int line = 0;    // the line it starts on
  std::vector<pgn_tag> tags;
  std::vector<std::string> comments_before;  // comments before the first move
  std::vector<pgn_move> moves;
  // The termination marker ("1-0", "0-1", "1/2-1/2" or "*"); when the text has none,
  // the Result tag's value if it is one of those, else "*".
  std::string result;
  // Text that is no part of PGN, and where: the moves read end there (empty when none).
  std::string problem;
  // What was read although not written as PGN writes it, and how it was taken (a tag
  // with stray quotes, a line that is no tag): the moves go on being read.
  std::vector<std::string> notes;
};

// Every game of the text, in order, its text made UTF-8 first (pgn_text_utf8). A game
// begins with its tags (each at the start of a line, or after a tag or a result on it),
// or, when it has none, with "1." and a word that looks like a move; it ends with its
// termination marker, or where the next game's tags begin. Lines beginning with % are
// skipped, and so is what stands between games and begins none: a text without a game
// (a binary file) gives none. A brace comment never closed ends its game, not read whole:
// it runs to the next line that begins with an Event tag, which begins the next game, or
// to the end of the text; a variation never closed runs to the next line that begins
// with a tag. A null move (--, Z0, 0000, @@@@) ends the moves read of its game.
std::vector<pgn_game> pgn_read_games(const std::string& text);
// The text as UTF-8: sequences that are UTF-8 kept, any other byte read as Latin-1
// (Windows-1252 for 0x80 to 0x9F, as Windows writes it) and encoded.
std::string pgn_text_utf8(const std::string& text);
// Reads a whole file ("-": standard input, to its end); false when it cannot be opened
// or read (or is no regular file).
bool pgn_read_file(const char* path, std::string& text);
// The value of the first tag of that name, or an empty text.
std::string pgn_tag_value(const pgn_game& game, const char* name);
// Whether a word is a null move as programs write it: --, Z0, 0000 or @@@@.
bool pgn_is_null_move(const std::string& word);
// The NAG a run of annotation marks stands for (! 1, ? 2, !! 3, ?? 4, !? 5, ?! 6), or 0.
int pgn_mark_nag(const std::string& marks);
