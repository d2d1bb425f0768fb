// The HTML report: a well-formed page that needs nothing from elsewhere, one graph per
// game with its marks labelled, the tags and summary of every game, and text escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analyse.h"
#include "analysis/analysis_report.h"
#include "analysis/pgn.h"
#include "tools/tools_fixture.h"

namespace {

int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// Checks that every element is closed in order (void and self-closed elements aside):
// an empty text when it is, else what is wrong.
std::string nesting_problem(const std::string& html) {
  static const char* const VOID_ELEMENTS[] = {"meta", "br", "hr", "img", "input", "link"};
  std::vector<std::string> open;
  size_t at = 0;
  while ((at = html.find('<', at)) != std::string::npos) {
    const size_t end = html.find('>', at);
    if (end == std::string::npos) return "an unclosed < at " + std::to_string(at);
    std::string tag = html.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.empty() || tag[0] == '!') continue;
    if (tag[0] == '/') {
      const std::string name = tag.substr(1);
      if (open.empty() || open.back() != name) return "</" + name + "> closes " + (open.empty() ? "nothing" : open.back());
      open.pop_back();
      continue;
    }
    const std::string name = tag.substr(0, tag.find_first_of(" \n/"));
    if (tag.back() == '/') continue;
    bool void_element = false;
    for (const char* element : VOID_ELEMENTS) void_element |= name == element;
    if (void_element) continue;
    open.push_back(name);
    if (name == "style") {
      at = html.find("</style>", at);
      if (at == std::string::npos) return "an unclosed style";
    }
  }
  return open.empty() ? "" : "<" + open.back() + "> is never closed";
}

class analysis_report : public tools_test {
 protected:
  void SetUp() override {
    tools_test::SetUp();
    games = pgn_read_games(
        "[Event \"One\"]\n[White \"<b>Ann & \\\"Co\\\"</b>\"]\n[Black \"Ben\"]\n\n"
        "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n"
        "[Event \"Two\"]\n\n1. d4 d5 2. c4 e6 *\n\n"
        "[Event \"Three\"]\n\n1. f3 e5 2. g4 Qh7 *\n");
    ASSERT_EQ(games.size(), 3u);
    for (const pgn_game& game : games) {
      game_analysis analysis;
      game_line_read(game, analysis.line);
      analysis.start_has_eval = true;
      for (size_t ply = 0; ply < analysis.line.moves.size(); ply++) {
        move_verdict verdict;
        verdict.mover = ply % 2 == 0 ? WHITE : BLACK;
        verdict.has_eval = true;
        verdict.white_expected = 0.5 + 0.05 * static_cast<double>(ply % 3);
        analysis.verdicts.push_back(verdict);
      }
      analyses.push_back(analysis);
    }
    analyses[0].verdicts[5].nag = NAG_BLUNDER;
    analyses[0].verdicts[5].white_expected = 1.0;
    analyses[0].verdicts[2].nag = NAG_MISTAKE;
    analyses[0].verdicts[1].nag = NAG_INACCURACY;
    analyses[0].sides[BLACK] = side_summary{0, 0, 1, 3, 1000};
  }

  std::vector<pgn_game> games;
  std::vector<game_analysis> analyses;
};

TEST_F(analysis_report, WellFormedPageWithOneGraphPerGame) {
  const std::string html = analysis_report_html(games, analyses, "Quorvel test");
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
  EXPECT_EQ(nesting_problem(html), "");
  EXPECT_EQ(occurrences(html, "<svg"), 3);
  EXPECT_EQ(occurrences(html, "</svg>"), 3);
  EXPECT_EQ(occurrences(html, "<section class=\"game\">"), 3);
  EXPECT_EQ(occurrences(html, "<table class=\"summary\">"), 3);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  // Self-contained: no script, nothing loaded from elsewhere (the SVG namespace is a name).
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("src="), std::string::npos);
  EXPECT_EQ(html.find("href="), std::string::npos);
  EXPECT_EQ(html.find("url("), std::string::npos);
  EXPECT_EQ(html.find("@import"), std::string::npos);
  EXPECT_EQ(occurrences(html, "http"), 3);
  EXPECT_EQ(occurrences(html, "http://www.w3.org/2000/svg"), 3);
  // The game that could not be read whole says so.
  EXPECT_NE(html.find("Analysed up to where it could not be read: move 2... Qh7 is illegal here"), std::string::npos);
}

TEST_F(analysis_report, GraphMarksAndLabelsMistakesAndBlunders) {
  const std::string svg = analysis_report_graph(analyses[0]);
  // The blunder and the mistake labelled with their moves, the inaccuracy only dotted.
  EXPECT_NE(svg.find(">3... Nf6?\?</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">2. Qh5?</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find(">1... e5?!</text>"), std::string::npos);
  EXPECT_NE(svg.find("<title>1... e5?!</title>"), std::string::npos);
  // A point for the start and one per move: 8 on the curve.
  const size_t points = svg.find("<polyline points=\"");
  ASSERT_NE(points, std::string::npos);
  const std::string list = svg.substr(points + 18, svg.find('"', points + 18) - points - 18);
  EXPECT_EQ(occurrences(list, ","), 8) << list;
  // The vertical axis from 0 to 1, the moves along the bottom.
  for (const char* tick : {">0.00</text>", ">0.50</text>", ">1.00</text>", ">1</text>", ">4</text>", ">move</text>"}) {
    EXPECT_NE(svg.find(tick), std::string::npos) << tick;
  }
}

TEST_F(analysis_report, TagsAndSummaryWithTextEscaped) {
  const std::string html = analysis_report_html(games, analyses, "Quorvel <test>");
  EXPECT_NE(html.find("&lt;b&gt;Ann &amp; &quot;Co&quot;&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<b>Ann"), std::string::npos);
  EXPECT_NE(html.find("Quorvel &lt;test&gt;"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"name\">Event</td><td>One</td>"), std::string::npos);
  EXPECT_NE(html.find("<tr><td>Black: Ben</td><td class=\"number\">0</td><td class=\"number\">0</td>"
                      "<td class=\"number\">1</td><td class=\"number\">333</td><td class=\"number\">3</td></tr>"),
            std::string::npos)
      << html;
  EXPECT_EQ(html_escape("a<b>&'\""), "a&lt;b&gt;&amp;&#39;&quot;");
}

}  // namespace
