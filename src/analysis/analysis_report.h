// The analysis report: one self-contained HTML page (no script, nothing fetched) with,
// for every game, its tags, a graph of White's expected score over the moves (an inline
// SVG, mistakes and blunders marked and labelled with their move) and the summary table.
#pragma once

#include <string>
#include <vector>

#include "analysis/analyse.h"
#include "analysis/pgn.h"

// The page for the games and their analyses (analyses[i] of games[i]).
std::string analysis_report_html(const std::vector<pgn_game>& games, const std::vector<game_analysis>& analyses,
                                 const std::string& annotator);
// The graph of one game, as an <svg> element.
std::string analysis_report_graph(const game_analysis& analysis);
// Text with &, <, >, " and ' written as HTML entities.
std::string html_escape(const std::string& text);
