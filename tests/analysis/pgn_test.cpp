// Reading PGN text: tags and their escapes, moves with their comments, glyphs and
// variations, the forms of move numbers, results, several games, and what is no PGN.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/pgn.h"

namespace {

TEST(pgn_reader, TagsWithEscapedQuotesAndBackslashes) {
  const std::string text =
      "[Event \"The \\\"Big\\\" One\"]\n"
      "[Site \"C:\\\\chess\\\\club\"]\n"
      "[White   \"Ann\"  ]\n"
      "[Result \"1-0\"]\n\n1. e4 1-0\n";
  std::vector<pgn_game> games = pgn_read_games(text);
  ASSERT_EQ(games.size(), 1u);
  const pgn_game& game = games[0];
  ASSERT_EQ(game.tags.size(), 4u);
  EXPECT_EQ(game.tags[0].name, "Event");
  EXPECT_EQ(game.tags[0].value, "The \"Big\" One");
  EXPECT_EQ(game.tags[1].value, "C:\\chess\\club");
  EXPECT_EQ(pgn_tag_value(game, "White"), "Ann");
  EXPECT_EQ(pgn_tag_value(game, "Black"), "");
  EXPECT_EQ(game.result, "1-0");
  EXPECT_EQ(game.problem, "");
}

TEST(pgn_reader, MovesKeepTheirCommentsGlyphsAndNestedVariations) {
  const std::string text =
      "[Event \"Annotated\"]\n"
      "[Result \"1-0\"]\n"
      "\n"
      "% an escape line, skipped { not a comment\n"
      "{Opening comment} 1. e4 $1 {best by test} e5 2. Nf3!? (2. f4 exf4 (2... d5 {the\n"
      "counter}) 3. Nf3 ; a line comment in a variation\n"
      ") 2... Nc6 ; a line comment\n"
      "3. Bb5 a6?! {two} {comments} $14 4. Ba4 1-0\n";
  std::vector<pgn_game> games = pgn_read_games(text);
  ASSERT_EQ(games.size(), 1u);
  const pgn_game& game = games[0];
  EXPECT_EQ(game.problem, "");
  ASSERT_EQ(game.comments_before.size(), 1u);
  EXPECT_EQ(game.comments_before[0], "Opening comment");
  ASSERT_EQ(game.moves.size(), 7u);
  const char* const SANS[] = {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4"};
  for (size_t i = 0; i < 7; i++) EXPECT_EQ(game.moves[i].san, SANS[i]);
  EXPECT_EQ(game.moves[0].nags, std::vector<int>{1});
  EXPECT_EQ(game.moves[0].comments, std::vector<std::string>{"best by test"});
  EXPECT_EQ(game.moves[2].nags, std::vector<int>{5});
  ASSERT_EQ(game.moves[2].variations.size(), 1u);
  EXPECT_EQ(game.moves[2].variations[0],
            "2. f4 exf4 (2... d5 {the counter}) 3. Nf3 {a line comment in a variation}");
  EXPECT_EQ(game.moves[3].comments, std::vector<std::string>{"a line comment"});
  EXPECT_EQ(game.moves[5].nags, (std::vector<int>{6, 14}));
  EXPECT_EQ(game.moves[5].comments, (std::vector<std::string>{"two", "comments"}));
  EXPECT_EQ(game.moves[0].line, 5);
  EXPECT_EQ(game.moves[6].line, 8);
  EXPECT_EQ(game.result, "1-0");
}

TEST(pgn_reader, EveryFormOfMoveNumberAndMark) {
  const std::string text = "1.e4 e5 2.Nf3 2...Nc6 3. Bb5 3... a6 4.Ba4!! Nf6?? 5.O-O! Be7? 6.Re1 !? *";
  std::vector<pgn_game> games = pgn_read_games(text);
  ASSERT_EQ(games.size(), 1u);
  const pgn_game& game = games[0];
  ASSERT_EQ(game.moves.size(), 11u);
  EXPECT_EQ(game.moves[1].san, "e5");
  EXPECT_EQ(game.moves[3].san, "Nc6");
  EXPECT_EQ(game.moves[5].san, "a6");
  EXPECT_EQ(game.moves[6].nags, std::vector<int>{3});
  EXPECT_EQ(game.moves[7].nags, std::vector<int>{4});
  EXPECT_EQ(game.moves[8].san, "O-O");
  EXPECT_EQ(game.moves[8].nags, std::vector<int>{1});
  EXPECT_EQ(game.moves[9].nags, std::vector<int>{2});
  EXPECT_EQ(game.moves[10].nags, std::vector<int>{5});
  EXPECT_EQ(game.result, "*");
  EXPECT_TRUE(game.tags.empty());
}

TEST(pgn_reader, MarksAsGlyphs) {
  const struct {
    const char* marks;
    int nag;
  } cases[] = {{"!", 1}, {"?", 2}, {"!!", 3}, {"??", 4}, {"!?", 5}, {"?!", 6}, {"!!!", 0}, {"?!?", 0}};
  for (const auto& c : cases) EXPECT_EQ(pgn_mark_nag(c.marks), c.nag) << c.marks;
}

TEST(pgn_reader, SeveralGamesWhateverEndsThem) {
  const std::string text =
      "\xEF\xBB\xBF[Event \"one\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n"
      // No termination marker: the next game's tags end it, and its Result tag stands.
      "[Event \"two\"]\n[Result \"1/2-1/2\"]\n\n1. d4 d5\n\n"
      "[Event \"three\"]\n\n1. c4 *\n"
      // A game without tags, and one whose tags follow its result on the line.
      "1. Nf3 Nf6 1/2-1/2\n"
      "[Event \"five\"] 1. e4 e5 1-0 [Event \"six\"] [Round \"6\"] 1. d4 *\n"
      // Text between games that is no game is skipped.
      "{a comment after the last game}\n";
  std::vector<pgn_game> games = pgn_read_games(text);
  ASSERT_EQ(games.size(), 6u);
  EXPECT_EQ(pgn_tag_value(games[0], "Event"), "one");
  EXPECT_EQ(games[0].moves.size(), 4u);
  EXPECT_EQ(games[0].moves[3].san, "Qh4#");
  EXPECT_EQ(games[0].result, "0-1");
  EXPECT_EQ(games[1].moves.size(), 2u);
  EXPECT_EQ(games[1].result, "1/2-1/2");
  EXPECT_EQ(pgn_tag_value(games[2], "Event"), "three");
  EXPECT_EQ(games[2].result, "*");
  EXPECT_TRUE(games[3].tags.empty());
  EXPECT_EQ(games[3].moves.size(), 2u);
  EXPECT_EQ(games[3].result, "1/2-1/2");
  EXPECT_EQ(games[4].moves.size(), 2u);
  EXPECT_EQ(games[4].result, "1-0");
  EXPECT_EQ(pgn_tag_value(games[5], "Round"), "6");
  EXPECT_EQ(games[5].moves.size(), 1u);
  // A tag after a move on its line is no tag.
  std::vector<pgn_game> stray = pgn_read_games("[Event \"one\"]\n1. e4 [Event \"two\"] e5 *");
  ASSERT_EQ(stray.size(), 1u);
  EXPECT_EQ(stray[0].problem, "unexpected '[' on line 2");
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(games[i].number, i + 1);
    EXPECT_EQ(games[i].problem, "") << i;
  }
  EXPECT_EQ(games[0].line, 1);
  EXPECT_EQ(games[1].line, 6);
}

// A game has tags, or begins with its first move; what else stands between games
// begins none, so that a file that is no PGN (a program, random bytes) holds no game.
TEST(pgn_reader, TextWithoutGamesGivesNone) {
  // The start of a program, zero bytes and all.
  static const char ELF_LIKE[] = "\x7f" "ELF\x02\x01\x01\0\0 a4 Ke2 GLIBC_2.2.5 1.0 [x] [abc \"x\x01\"]\n[Name \"v\x02\"]\n";
  const std::string texts[] = {
      "",
      "   \n\n\t",
      "% only an escape line\n",
      "{just a comment}\n",
      "1-0\n*\n1/2-1/2 $1 !?\n",
      "2. e4 e5 *\n",
      "e4 e5 Nf3 *\n",
      "1. the end\n",
      std::string(ELF_LIKE, sizeof ELF_LIKE - 1),
      "see [Event \"x\"] in the text\n",
  };
  for (const std::string& text : texts) EXPECT_TRUE(pgn_read_games(text).empty()) << text;
  // Random bytes, and programs (not this test's own, which holds the texts above).
  for (unsigned seed = 1; seed <= 8; seed++) {
    std::mt19937 random(seed);
    std::string bytes(1 << 16, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    EXPECT_TRUE(pgn_read_games(bytes).empty()) << seed;
  }
  for (const char* path : {"/bin/ls", "/bin/sh", "/usr/bin/env"}) {
    std::string program;
    if (!pgn_read_file(path, program)) continue;
    EXPECT_EQ(pgn_read_games(program).size(), 0u) << path;
  }
}

TEST(pgn_reader, WhatIsNoPgnEndsTheMovesRead) {
  // `next`: the moves of a second game that must be read whole after the broken one
  // (-1: the text holds one game).
  const struct {
    const char* text;
    size_t moves;
    const char* problem;
    int next;
  } cases[] = {
      {"1. e4 e5 2. Nf3 ) Nc6 *", 3, "unexpected ')' on line 1", -1},
      {"1. e4 e5\n2. Nf3 @ Nc6 *", 3, "unexpected '@' on line 2", -1},
      {"1. e4 (1. d4 d5 *", 1, "a variation that is never closed, from line 1", -1},
      {"1. e4 $ e5 *", 1, "a $ without its number on line 1", -1},
      {"1. e4 $256 e5 *", 1, "a glyph past $255 ($256) on line 1", -1},
      {"1. e4 $99999999999 e5 *", 1, "a glyph past $255 ($99999999999) on line 1", -1},
      {"1. e4 $1234567890123456789012 e5 *", 1, "a glyph past $255 ($123456789012...) on line 1", -1},
      // A comment never closed ends its game at the next game's Event tag, wherever
      // it stands: in the moves, in a variation, before the first move.
      {"[Event \"a\"]\n\n1. e4 {never closed\n2. d4 d5 *\n\n[Event \"b\"]\n\n1. c4 {closed} e5 2. Nc3 *\n", 1,
       "a comment that is never closed, from line 3", 3},
      {"[Event \"a\"]\n\n1. e4 (1. d4 {never closed\n\n[Event \"b\"]\n1. c4 *", 1,
       "a comment that is never closed, from line 3", 1},
      {"[Event \"a\"]\n{never closed\n[Event\t\"b\"]\n1. c4 *", 0, "a comment that is never closed, from line 2", 1},
      {"1. e4 e5 {runs to the end\n[White \"not an Event tag\"]\n", 2, "a comment that is never closed, from line 1",
       -1},
      // A variation never closed ends its game at the next line that begins with any
      // tag; its comments and nested variations do not hide that line.
      {"[Event \"a\"]\n\n1. e4 (1. d4 d5\n2. c4 *\n\n[Event \"b\"]\n\n1. c4 e5 2. Nc3 *\n", 1,
       "a variation that is never closed, from line 3", 3},
      {"[Event \"a\"]\n\n1. e4 e5 (1... c5 (1... e6 {closed}) 2. Nf3\n\n  [Site \"b\"]\n[Black \"Dan\"]\n\n1. d4 *", 2,
       "a variation that is never closed, from line 3", 1},
      {"1. e4 (1. d4 ; [Event \"a line comment\"]\n[Round \"b\"]\n1. c4 *", 1,
       "a variation that is never closed, from line 1", 1},
      // A null move ends the moves read, in whichever form; the next game is read.
      {"1. e4 e5 2. -- Nc6 *", 2, "a null move (--) on line 1", -1},
      {"[Event \"a\"]\n\n1. e4 e5\n2. Nf3 Z0 3. d4 *\n[Event \"b\"]\n1. d4 *", 3, "a null move (Z0) on line 4", 1},
      {"1. e4 0000 2. d4 *", 1, "a null move (0000) on line 1", -1},
      {"1. e4 e5 2. @@@@ *", 2, "a null move (@@@@) on line 1", -1},
  };
  for (const auto& c : cases) {
    std::vector<pgn_game> games = pgn_read_games(c.text);
    ASSERT_EQ(games.size(), c.next < 0 ? 1u : 2u) << c.text;
    EXPECT_EQ(games[0].moves.size(), c.moves) << c.text;
    EXPECT_EQ(games[0].problem, c.problem) << c.text;
    if (c.next < 0) continue;
    EXPECT_LE(games[0].tags.size(), 1u) << c.text;  // nothing of the next game's
    EXPECT_EQ(games[1].number, 2) << c.text;
    ASSERT_FALSE(games[1].tags.empty()) << c.text;
    EXPECT_EQ(games[1].tags[0].value, "b") << c.text;
    EXPECT_EQ(games[1].moves.size(), static_cast<size_t>(c.next)) << c.text;
    EXPECT_EQ(games[1].problem, "") << c.text;
    EXPECT_EQ(games[1].result, "*") << c.text;
  }
}

TEST(pgn_reader, NullMovesInVariationsAreKeptAsWritten) {
  std::vector<pgn_game> games = pgn_read_games("1. e4 e5 (1... -- 2. d4) 2. Nf3 Z0?! *");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].moves.size(), 3u);
  ASSERT_EQ(games[0].moves[1].variations.size(), 1u);
  EXPECT_EQ(games[0].moves[1].variations[0], "1... -- 2. d4");
  EXPECT_EQ(games[0].problem, "a null move (Z0) on line 1");
  EXPECT_TRUE(games[0].moves[2].nags.empty());  // the null move's mark is not Nf3's
}

// A tag whose value is not written as PGN writes it keeps what it can, and the game's
// moves are read all the same.
TEST(pgn_reader, TagThatDoesNotReadIsKeptAsWellAsItCanBe) {
  const struct {
    const char* line;
    const char* name;
    const char* value;
  } cases[] = {
      {"[White \"\"Socrates Expert\"\"]", "White", "Socrates Expert"},
      {"[Event \"The \"Big\" One\"]", "Event", "The \"Big\" One"},
      {"[Event \"unclosed]", "Event", "unclosed"},
      {"[Site \"no bracket\"", "Site", "no bracket"},
      {"[Round \"3\" \"4\"]", "Round", "3\" \"4"},
      {"[Annotator \"C:\\\\x\\\" \"y\"]", "Annotator", "C:\\x\" \"y"},
  };
  for (const auto& c : cases) {
    std::vector<pgn_game> games =
        pgn_read_games(std::string("[Date \"2024.01.02\"]\n") + c.line + "\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 *\n");
    ASSERT_EQ(games.size(), 1u) << c.line;
    const pgn_game& game = games[0];
    EXPECT_EQ(game.problem, "") << c.line;
    EXPECT_EQ(game.moves.size(), 3u) << c.line;
    ASSERT_EQ(game.tags.size(), 3u) << c.line;
    EXPECT_EQ(game.tags[1].name, c.name) << c.line;
    EXPECT_EQ(game.tags[1].value, c.value) << c.line;
    EXPECT_EQ(pgn_tag_value(game, "Black"), "B") << c.line;
    ASSERT_EQ(game.notes.size(), 1u) << c.line;
    EXPECT_EQ(game.notes[0], std::string("the tag on line 2 is not written as PGN writes it; read as ") + c.name +
                                 " \"" + c.value + "\"");
  }
  // A line with no tag's name and quote is left out; the game goes on.
  std::vector<pgn_game> games = pgn_read_games("[White \"A\"]\n[Round 3]\n\n1. e4 *");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].tags.size(), 1u);
  EXPECT_EQ(games[0].moves.size(), 1u);
  EXPECT_EQ(games[0].problem, "");
  EXPECT_EQ(games[0].notes, std::vector<std::string>{"line 2 is no tag; it is left out"});
}

TEST(pgn_reader, TextIsReadAsUtf8OrElseAsLatin1) {
  const struct {
    const char* text;
    const char* utf8;
  } cases[] = {
      {"plain", "plain"},
      {"M\xC3\xBCller \xF0\x9F\x98\x80 \xE2\x80\x93", "M\xC3\xBCller \xF0\x9F\x98\x80 \xE2\x80\x93"},  // kept
      {"M\xFCller, J\xF6rg", "M\xC3\xBCller, J\xC3\xB6rg"},                               // Latin-1
      {"M\xFCller \xC3\xBC", "M\xC3\xBCller \xC3\xBC"},                                  // both in one text
      {"\x80 \x93 \x81", "\xE2\x82\xAC \xE2\x80\x9C \xC2\x81"},                       // Windows-1252
      {"\xC3", "\xC3\x83"},                                                           // cut short at the end
      {"\xC3(", "\xC3\x83("},                                                         // cut short
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                                                // overlong
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},                                // a surrogate
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},                // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(pgn_text_utf8(c.text), c.utf8) << c.text;
  std::vector<pgn_game> games = pgn_read_games("[White \"M\xFCller\"]\n\n1. e4 {gut f\xFCr Wei\xDF} *");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(pgn_tag_value(games[0], "White"), "M\xC3\xBCller");
  EXPECT_EQ(games[0].moves[0].comments, std::vector<std::string>{"gut f\xC3\xBCr Wei\xC3\x9F"});
}

TEST(pgn_reader, GlyphsRunFromZeroTo255) {
  const struct {
    const char* glyph;
    int nag;
  } cases[] = {{"$0", 0}, {"$7", 7}, {"$007", 7}, {"$146", 146}, {"$255", 255}};
  for (const auto& c : cases) {
    std::vector<pgn_game> games = pgn_read_games(std::string("1. e4 ") + c.glyph + " e5 *");
    ASSERT_EQ(games.size(), 1u) << c.glyph;
    EXPECT_EQ(games[0].problem, "") << c.glyph;
    ASSERT_EQ(games[0].moves.size(), 2u) << c.glyph;
    EXPECT_EQ(games[0].moves[0].nags, std::vector<int>{c.nag}) << c.glyph;
  }
}

TEST(pgn_reader, FileThatCannotBeReadIsSaid) {
  std::string text = "kept";
  EXPECT_FALSE(pgn_read_file("/nonexistent/games.pgn", text));
  EXPECT_FALSE(pgn_read_file(QUORVEL_TEST_DATA, text));  // a directory
  ASSERT_TRUE(pgn_read_file(QUORVEL_TEST_DATA "/pgn/annotated.pgn", text));
  EXPECT_FALSE(pgn_read_games(text).empty());
}

}  // namespace
