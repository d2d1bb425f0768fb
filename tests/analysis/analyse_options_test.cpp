// The command line of `quorvel analyse`: defaults, every option in both forms, and
// the refusals with their messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analyse_options.h"

namespace {

TEST(analyse_options, DefaultsWithJustTheFile) {
  analyse_options options;
  std::string error;
  ASSERT_TRUE(analyse_options_read({"games.pgn"}, options, error)) << error;
  EXPECT_EQ(options.input, "games.pgn");
  // Of the three efforts just the time per move is set by default; a 0 in depth or nodes means
  // that limit is not in use.
  EXPECT_EQ(options.settings.effort.movetime_ms, 500);
  EXPECT_EQ(options.settings.effort.depth, 0);
  EXPECT_EQ(options.settings.effort.nodes, 0);
  EXPECT_FALSE(options.settings.book);
  EXPECT_EQ(options.settings.lines, 1);
  EXPECT_EQ(options.threads, 1);
  EXPECT_EQ(options.jobs, 1);
  EXPECT_EQ(options.hash, 128);
  EXPECT_EQ(options.tables, "");
  EXPECT_EQ(options.output, "");
  EXPECT_EQ(options.report, "");
  EXPECT_FALSE(options.help);
}

// One options object serves all the reads here, so each read has to start again from the defaults.
// Otherwise the --nodes of the second read would clash with the --movetime of the third, and
// "out.pgn" from the first would still be the output after the second.
TEST(analyse_options, EveryOptionInBothForms) {
  analyse_options options;
  std::string error;
  // Values come both as the next word and after an equals sign, and the file name stands between
  // options, so its place in the line must not matter.
  ASSERT_TRUE(analyse_options_read({"--depth", "7", "--threads=2", "--hash", "64", "in.pgn", "--multipv=3",
                                    "--tables", "/tb", "--book", "-o", "out.pgn", "--report=r.html"},
                                   options, error))
      << error;
  EXPECT_EQ(options.input, "in.pgn");
  EXPECT_EQ(options.settings.effort.depth, 7);
  // Naming a depth switches off the default 500 ms, which leaves one effort in force; --nodes does
  // the same below.
  EXPECT_EQ(options.settings.effort.movetime_ms, 0);
  EXPECT_EQ(options.threads, 2);
  EXPECT_EQ(options.hash, 64);
  EXPECT_EQ(options.settings.lines, 3);
  EXPECT_EQ(options.tables, "/tb");
  EXPECT_TRUE(options.settings.book);
  EXPECT_EQ(options.output, "out.pgn");
  EXPECT_EQ(options.report, "r.html");

  // The word "--" ends the options, so a file name that begins with a dash is taken as the input
  // and not refused as an unknown option.
  ASSERT_TRUE(analyse_options_read({"--nodes=20000", "--output", "-", "--", "-odd name.pgn"}, options, error));
  EXPECT_EQ(options.settings.effort.nodes, 20000);
  EXPECT_EQ(options.settings.effort.movetime_ms, 0);
  EXPECT_EQ(options.output, "");  // "-" is standard output
  EXPECT_EQ(options.input, "-odd name.pgn");

  ASSERT_TRUE(analyse_options_read({"--movetime", "250", "x.pgn"}, options, error));
  EXPECT_EQ(options.settings.effort.movetime_ms, 250);

  // Without --hash, the table is sized to a fixed effort; --hash always holds.
  const struct {
    // The rows sit on both sides of each step: depth 6 gives 4, depths 7 and 10 give 16, depth 11
    // gives 128; 500000 nodes still give 16 and one more gives 128. A time per move is no fixed
    // effort, so even 50 ms keeps the default 128.
    std::vector<std::string> words;
    int hash;
  } sizes[] = {{{"--depth", "6", "x"}, 4},         {{"--depth", "7", "x"}, 16},
               {{"--depth", "10", "x"}, 16},       {{"--depth", "11", "x"}, 128},
               {{"--nodes", "50000", "x"}, 4},     {{"--nodes", "500000", "x"}, 16},
               {{"--nodes", "500001", "x"}, 128},  {{"--movetime", "50", "x"}, 128},
               {{"--depth", "4", "--hash", "64", "x"}, 64}};
  for (const auto& size : sizes) {
    ASSERT_TRUE(analyse_options_read(size.words, options, error)) << error;
    EXPECT_EQ(options.hash, size.hash) << size.words[0] << " " << size.words[1];
  }

  // Several jobs; standard input, named or, when it is no terminal, by default.
  ASSERT_TRUE(analyse_options_read({"--jobs", "4", "-"}, options, error)) << error;
  EXPECT_EQ(options.jobs, 4);
  EXPECT_EQ(options.input, "-");
  // The last argument says that standard input is no terminal: a missing file name then reads as
  // "-" where it would otherwise be refused. A named file still wins, as the next read shows.
  ASSERT_TRUE(analyse_options_read({"--jobs=auto"}, options, error, true)) << error;
  EXPECT_EQ(options.jobs, ANALYSE_JOBS_AUTO);
  EXPECT_EQ(options.input, "-");
  ASSERT_TRUE(analyse_options_read({"games.pgn"}, options, error, true)) << error;
  EXPECT_EQ(options.input, "games.pgn");

  // Help is accepted without a file name, and also after one.
  ASSERT_TRUE(analyse_options_read({"--help"}, options, error));
  EXPECT_TRUE(options.help);
  ASSERT_TRUE(analyse_options_read({"x.pgn", "-h"}, options, error));
  EXPECT_TRUE(options.help);
}

// The messages are compared whole, so a change of wording or of a limit in the reader has to be
// made here too. Numbers just outside a range (64 for depth, 17 for threads) pin its ends, and an
// option is named as it was typed, "-o" and not "--output". An empty value is refused like a
// missing one.
TEST(analyse_options, RefusalsSayWhy) {
  const struct {
    std::vector<std::string> words;
    const char* error;
  } cases[] = {
      {{}, "no PGN file given"},
      {{"--jobs", "0", "x.pgn"}, "--jobs needs a whole number from 1 to 256, not \"0\" or auto"},
      {{"--jobs", "many", "x.pgn"}, "--jobs needs a whole number from 1 to 256, not \"many\" or auto"},
      {{"a.pgn", "b.pgn"}, "one PGN file at a time (b.pgn is a second one)"},
      {{"--fast", "a.pgn"}, "unknown option --fast"},
      {{"a.pgn", "--depth"}, "--depth needs a value"},
      {{"--depth", "deep", "a.pgn"}, "--depth needs a whole number from 1 to 63, not \"deep\""},
      {{"--depth", "64", "a.pgn"}, "--depth needs a whole number from 1 to 63, not \"64\""},
      {{"--movetime", "0", "a.pgn"}, "--movetime needs a whole number from 1 to 3600000, not \"0\""},
      {{"--nodes=-5", "a.pgn"}, "--nodes needs a whole number from 1 to 1000000000000, not \"-5\""},
      {{"--threads", "17", "a.pgn"}, "--threads needs a whole number from 1 to 16, not \"17\""},
      {{"--hash", "2", "a.pgn"}, "--hash needs a whole number from 4 to 1024, not \"2\""},
      {{"--multipv", "1.5", "a.pgn"}, "--multipv needs a whole number from 1 to 256, not \"1.5\""},
      {{"--depth", "5", "--movetime", "100", "a.pgn"}, "give only one of --movetime, --depth and --nodes"},
      {{"--book=yes", "a.pgn"}, "--book takes no value"},
      {{"--report=", "a.pgn"}, "--report needs a value"},
      {{"-o", "", "a.pgn"}, "-o needs a value"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a refusal cannot come from what an earlier case left behind.
    analyse_options options;
    std::string error;
    EXPECT_FALSE(analyse_options_read(c.words, options, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(analyse_options, HelpListsEveryOption) {
  const std::string usage = analyse_usage();
  for (const char* option : {"--movetime", "--depth", "--nodes", "--threads", "--hash", "--multipv", "--tables",
                             "--book", "--output", "-o", "--report", "--help", "exit status"}) {
    // A plain text search: npos means the usage text does not contain the word at all. "exit
    // status" is no option, but the help has to mention it as well.
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
