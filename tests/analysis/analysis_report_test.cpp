// The HTML report: a well-formed page that needs nothing from elsewhere, one graph per
// game with its marks labelled, the tags and summary of every game, and text escaped.
#include <gtest/gtest.h>

#include <cstring>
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
    analyses[0].sides[BLACK] = side_summary{0, 0, 1, 3, 1000, 100.0 + 100.0 + 40.0};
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
  EXPECT_NE(svg.find("<title>1... e5?!, +0.00</title>"), std::string::npos) << svg;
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
                      "<td class=\"number\">1</td><td class=\"number\">333</td><td class=\"number\">80%</td>"
                      "<td class=\"number\">3</td></tr>"),
            std::string::npos)
      << html;
  EXPECT_EQ(html_escape("a<b>&'\""), "a&lt;b&gt;&amp;&#39;&quot;");
  // Each side's mistakes and blunders listed under the graph, open as there are few.
  EXPECT_NE(html.find("<details class=\"marks\" open><summary>Mistakes and blunders (2)</summary>\n"
                      "<p class=\"marks\">White: <span class=\"mistake\">2. Qh5?</span></p>\n"
                      "<p class=\"marks\">Black: <span class=\"blunder\">3... Nf6?\?</span></p>\n</details>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<summary>Mistakes and blunders (0)</summary>\n<p class=\"marks\">White: none</p>"),
            std::string::npos);
}

// The page is UTF-8 whatever the bytes it was given: UTF-8 kept, Latin-1 made UTF-8.
TEST_F(analysis_report, TextIsUtf8WhateverItWasGiven) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"M\xC3\xBCller", "M\xC3\xBCller"},
      {"M\xFCller", "M\xC3\xBCller"},
      {"M\xFCller & M\xC3\xBCller", "M\xC3\xBCller &amp; M\xC3\xBCller"},
      {"\xC3", "\xC3\x83"},
  };
  for (const auto& c : cases) {
    games[0].tags[1].value = c.name;
    const std::string html = analysis_report_html(games, analyses, "Quorvel test");
    EXPECT_EQ(pgn_text_utf8(html), html) << c.name;  // nothing in it that is no UTF-8
    EXPECT_NE(html.find(std::string("<td>") + c.shown + "</td>"), std::string::npos) << c.name;
    EXPECT_NE(html.find(std::string("<h2>Game 1: ") + c.shown + " &ndash; Ben"), std::string::npos) << c.name;
  }
}

// The labels of marks on plies next to each other never overlap: each in its row, no
// line from a label crossing another's box, all within the plot.
TEST(analysis_report_labels, NeverOverlapOnConsecutivePlies) {
  const struct {
    int marks;
    double spacing;  // between consecutive plies
    double width;
  } cases[] = {{2, 2.9, 70.0}, {3, 5.0, 60.0}, {8, 5.0, 75.0}, {30, 2.9, 80.0}, {40, 12.0, 50.0}};
  const double plot_left = 56.0;
  const double plot_right = 844.0;
  for (const auto& c : cases) {
    std::vector<double> xs;
    std::vector<double> widths;
    for (int i = 0; i < c.marks; i++) {
      xs.push_back(plot_left + 1.0 + c.spacing * i);
      widths.push_back(c.width + (i % 3) * 9.0);
    }
    const std::vector<report_label_box> boxes = analysis_report_labels(xs, widths, plot_left, plot_right, 6);
    ASSERT_EQ(boxes.size(), xs.size());
    int shown = 0;
    for (size_t i = 0; i < boxes.size(); i++) {
      const report_label_box& a = boxes[i];
      EXPECT_EQ(a.x, xs[i]);
      EXPECT_LT(a.row, 6);
      if (a.row < 0) continue;
      shown++;
      EXPECT_GE(a.left, plot_left);
      EXPECT_LE(a.right, plot_right);
      EXPECT_NEAR(a.right - a.left, widths[i], 1e-9);
      for (size_t j = 0; j < boxes.size(); j++) {
        const report_label_box& b = boxes[j];
        if (j == i || b.row < 0) continue;
        if (a.row == b.row) {
          EXPECT_TRUE(a.right < b.left || b.right < a.left) << c.marks << ": " << i << ", " << j;
        }
      }
    }
    // Two marks side by side are both labelled, one above the other; and a crowd
    // fills the rows.
    EXPECT_EQ(boxes[0].row, 0);
    EXPECT_EQ(boxes[1].row, 1);
    EXPECT_GE(shown, c.marks < 6 ? c.marks : 6) << c.marks;
  }
  // Far apart, all in the row next to the plot.
  const std::vector<report_label_box> apart =
      analysis_report_labels({100.0, 300.0, 500.0, 840.0}, {70.0, 70.0, 70.0, 70.0}, plot_left, plot_right, 6);
  for (const report_label_box& box : apart) EXPECT_EQ(box.row, 0);
  EXPECT_EQ(apart[3].right, plot_right);  // held within the plot
  // Where a row above has room clear of the lines, the label goes there rather than
  // across a line: the third label's line would cross the second's box in row 1.
  const std::vector<report_label_box> stacked =
      analysis_report_labels({100.0, 104.0, 170.0}, {60.0, 60.0, 60.0}, plot_left, plot_right, 6);
  EXPECT_EQ(stacked[0].row, 0);
  EXPECT_EQ(stacked[1].row, 1);
  EXPECT_EQ(stacked[2].row, 0);
  EXPECT_TRUE(stacked[1].x < stacked[2].left || stacked[1].x > stacked[2].right);
}

// The label boxes drawn in a game's graph (x, y and the width each text is drawn to).
struct drawn_label {
  double left, right, baseline;
};

std::vector<drawn_label> drawn_labels(const std::string& svg) {
  std::vector<drawn_label> labels;
  for (size_t at = svg.find("<text class=\"mark-label\""); at != std::string::npos;
       at = svg.find("<text class=\"mark-label\"", at + 1)) {
    auto attribute = [&](const char* name) {
      const size_t found = svg.find(std::string(" ") + name + "=\"", at);
      return std::stod(svg.substr(found + strlen(name) + 3));
    };
    const double left = attribute("x");
    labels.push_back({left, left + attribute("textLength"), attribute("y")});
  }
  return labels;
}

// A long game's graph grows wide enough for its moves, numbered at a readable step, and
// its labels never overlap, however many of its moves are marked.
TEST(analysis_report_graph, LongGamesWidenAndKeepLabelsApart) {
  const struct {
    int moves;
    int width;
  } cases[] = {{40, 860}, {131, 1382}, {600, 6072}};
  for (const auto& c : cases) {
    game_analysis analysis;
    analysis.line.start_fen = "";
    analysis.start_has_eval = true;
    for (int ply = 0; ply < 2 * c.moves; ply++) {
      analysis.line.sans.push_back(ply % 2 == 0 ? "Nf3" : "Nf6");
      move_verdict verdict;
      verdict.mover = ply % 2 == 0 ? WHITE : BLACK;
      verdict.has_eval = true;
      verdict.eval = ply % 2 == 0 ? 300 : -300;
      verdict.white_expected = ply % 2 == 0 ? 0.9 : 0.1;
      // Runs of blunders on consecutive plies, and some mistakes.
      verdict.nag = ply % 10 < 6 ? NAG_BLUNDER : (ply % 10 == 7 ? NAG_MISTAKE : 0);
      analysis.verdicts.push_back(verdict);
    }
    const std::string svg = analysis_report_graph(analysis);
    EXPECT_EQ(svg.find(" width=\"" + std::to_string(c.width) + ".0\""), svg.find(" width=")) << c.moves;
    // The move numbers along the bottom at least 56 units apart.
    std::vector<double> ticks;
    const std::string tick = "<text class=\"tick\" x=\"";
    for (size_t at = svg.find(tick); at != std::string::npos; at = svg.find(tick, at + 1)) {
      const std::string element = svg.substr(at, svg.find('>', at) - at);
      if (element.find("text-anchor=\"middle\"") != std::string::npos) {
        ticks.push_back(std::stod(svg.substr(at + tick.size())));
      }
    }
    ASSERT_GE(ticks.size(), 3u) << c.moves;
    for (size_t i = 1; i < ticks.size(); i++) EXPECT_GE(ticks[i] - ticks[i - 1], 56.0 - 0.1) << c.moves;
    const std::vector<drawn_label> labels = drawn_labels(svg);
    EXPECT_GE(labels.size(), static_cast<size_t>(c.moves / 10)) << c.moves;
    for (size_t i = 0; i < labels.size(); i++) {
      for (size_t j = i + 1; j < labels.size(); j++) {
        const bool same_row = labels[i].baseline == labels[j].baseline;
        EXPECT_TRUE(!same_row || labels[i].right < labels[j].left || labels[j].right < labels[i].left)
            << c.moves << ": " << i << ", " << j;
      }
    }
  }
}

}  // namespace
