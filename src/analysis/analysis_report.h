// The analysis report: one self-contained HTML page (no script, nothing fetched) with,
// for every game, its tags, a graph of White's expected score over the moves (an inline
// SVG, mistakes and blunders marked and labelled with their move) and the summary table.
#pragma once

#include <string>
#include <vector>

#include "analysis/analyse.h"
#include "analysis/pgn.h"

// A mark's label above the graph: the mark's place along the plot, where a line joins
// the label to the mark's dot, and the label's text box.
struct report_label_box {
  double x = 0.0;
  double left = 0.0;
  double right = 0.0;
  int row = -1;  // 0 the row next to the plot, 1 the one above it...; -1: left out
};

// Lays the labels out in rows above the plot, in order of `xs` (rising), each of
// widths[i] wide and centred on xs[i] as far as the plot's edges let it: a label goes
// in the first row, from the plot up, where its box keeps a gap from every box before
// it in that row, its line down to the plot crosses no box in a row below, and no line
// from a row above crosses its box; failing that, in the first row where its box keeps
// the gap (a line may then pass behind a label). A label with no room in any of `rows`
// rows is left out (row -1): the dot stays, and the list under the graph names the move.
std::vector<report_label_box> analysis_report_labels(const std::vector<double>& xs, const std::vector<double>& widths,
                                                     double plot_left, double plot_right, int rows);
// About how wide a label is drawn, in SVG units (11-pixel bold DejaVu Sans; the label
// is drawn to that width whatever font the browser has).
double analysis_report_label_width(const std::string& label);
// One game's part of the page: its title, tags, graph, marks and summary.
std::string analysis_report_section(const pgn_game& game, const game_analysis& analysis);
// The page around the games' sections, in their order.
std::string analysis_report_page(const std::vector<std::string>& sections, const std::string& annotator);
// The page for the games and their analyses (analyses[i] of games[i]).
std::string analysis_report_html(const std::vector<pgn_game>& games, const std::vector<game_analysis>& analyses,
                                 const std::string& annotator);
// The graph of one game, as an <svg> element: a plot at least 788 units wide, and wider
// for a long game (5 a ply), to scroll sideways.
std::string analysis_report_graph(const game_analysis& analysis);
// Text with &, <, >, " and ' written as HTML entities, and made UTF-8 (pgn_text_utf8).
std::string html_escape(const std::string& text);
