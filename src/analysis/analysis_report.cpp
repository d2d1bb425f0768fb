// The HTML report of an analysis: per game its tags, the expected-score graph and the
// marks.
#include "analysis/analysis_report.h"

#include <cstdio>

#include "board/notation.h"

namespace {

// The graph's frame, in SVG units: the plot lies inside the margins.
constexpr int GRAPH_WIDTH = 860;
constexpr int GRAPH_HEIGHT = 330;
constexpr int MARGIN_LEFT = 56;
constexpr int MARGIN_RIGHT = 16;
// Above the plot: the key, then two rows for the labels of mistakes and blunders.
constexpr int MARGIN_TOP = 64;
constexpr int LABEL_ROWS[2] = {36, 52};
// About how wide a label's character is, in SVG units (11-pixel bold text).
constexpr double LABEL_CHAR_WIDTH = 6.8;
constexpr int MARGIN_BOTTOM = 40;
constexpr int PLOT_WIDTH = GRAPH_WIDTH - MARGIN_LEFT - MARGIN_RIGHT;
constexpr int PLOT_HEIGHT = GRAPH_HEIGHT - MARGIN_TOP - MARGIN_BOTTOM;

const char* const PAGE_STYLE = R"(
body { font-family: "DejaVu Sans", Helvetica, Arial, sans-serif; margin: 24px auto; max-width: 920px;
       color: #1d1d1f; background: #f4f4f2; }
h1 { font-size: 24px; margin: 0 0 4px; }
p.generator { color: #666; margin: 0 0 20px; }
section.game { background: #fff; border: 1px solid #d8d8d4; border-radius: 6px; padding: 16px 20px; margin: 0 0 24px; }
section.game h2 { font-size: 19px; margin: 0 0 10px; }
table { border-collapse: collapse; margin: 8px 0 12px; }
table.tags td { padding: 1px 14px 1px 0; font-size: 13px; }
table.tags td.name { color: #666; }
table.summary th, table.summary td { border: 1px solid #d0d0cc; padding: 4px 12px; font-size: 14px; }
table.summary th { background: #ecece8; }
table.summary td.number { text-align: right; }
p.problem { color: #a11; font-weight: bold; }
svg.graph { display: block; margin: 8px 0; }
svg .axis-label { font-size: 12px; fill: #444; }
svg .tick { font-size: 11px; fill: #555; }
svg .mark-label { font-size: 11px; font-weight: bold; }
)";

std::string number_text(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.1f", value);
  return text;
}

double x_of(int ply, int plies) {
  return MARGIN_LEFT + (plies > 0 ? static_cast<double>(ply) * PLOT_WIDTH / plies : 0.0);
}

double y_of(double white_expected) { return MARGIN_TOP + (1.0 - white_expected) * PLOT_HEIGHT; }

// The move numbers between ticks of the horizontal axis: about ten ticks at most.
int tick_step(int moves) {
  static const int STEPS[] = {1, 2, 5, 10, 20, 25, 50, 100};
  for (int step : STEPS) {
    if (moves / step <= 10) return step;
  }
  return 200;
}

std::string side_title(const pgn_game& game, int side) {
  const std::string name = pgn_tag_value(game, side == WHITE ? "White" : "Black");
  return name.empty() || name == "?" ? (side == WHITE ? "White" : "Black") : name;
}

std::string tags_table(const pgn_game& game) {
  std::string html = "<table class=\"tags\">\n";
  for (const pgn_tag& tag : game.tags) {
    html += "<tr><td class=\"name\">" + html_escape(tag.name) + "</td><td>" + html_escape(tag.value) +
            "</td></tr>\n";
  }
  return html + "</table>\n";
}

std::string summary_table(const pgn_game& game, const game_analysis& analysis) {
  std::string html =
      "<table class=\"summary\">\n<tr><th>Side</th><th>Inaccuracies (?!)</th><th>Mistakes (?)</th>"
      "<th>Blunders (?\?)</th><th>Average centipawn loss</th><th>Moves judged</th></tr>\n";
  for (int side = WHITE; side <= BLACK; side++) {
    const side_summary& summary = analysis.sides[side];
    char loss[32];
    snprintf(loss, sizeof loss, "%.0f", side_average_loss(summary));
    html += "<tr><td>" + std::string(side == WHITE ? "White: " : "Black: ") + html_escape(side_title(game, side)) +
            "</td><td class=\"number\">" + std::to_string(summary.inaccuracies) + "</td><td class=\"number\">" +
            std::to_string(summary.mistakes) + "</td><td class=\"number\">" + std::to_string(summary.blunders) +
            "</td><td class=\"number\">" + loss + "</td><td class=\"number\">" + std::to_string(summary.judged) +
            "</td></tr>\n";
  }
  return html + "</table>\n";
}

}  // namespace

std::string html_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string analysis_report_graph(const game_analysis& analysis) {
  const game_line& line = analysis.line;
  const int plies = static_cast<int>(analysis.verdicts.size());
  std::string svg = "<svg class=\"graph\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(GRAPH_WIDTH) + "\" height=\"" + std::to_string(GRAPH_HEIGHT) +
                    "\" viewBox=\"0 0 " + std::to_string(GRAPH_WIDTH) + " " + std::to_string(GRAPH_HEIGHT) +
                    "\" role=\"img\">\n<title>White's expected score after each move</title>\n";
  // White's share lies light below the curve, Black's dark above it.
  svg += "<rect x=\"" + std::to_string(MARGIN_LEFT) + "\" y=\"" + std::to_string(MARGIN_TOP) + "\" width=\"" +
         std::to_string(PLOT_WIDTH) + "\" height=\"" + std::to_string(PLOT_HEIGHT) +
         "\" fill=\"#404040\" stroke=\"#888\"/>\n";
  // The points: the start position, then the position after each move with a value.
  std::string points;
  double first_x = -1.0;
  double last_x = 0.0;
  auto add_point = [&](int ply, double expected) {
    const double x = x_of(ply, plies);
    if (first_x < 0.0) first_x = x;
    last_x = x;
    points += number_text(x) + "," + number_text(y_of(expected)) + " ";
  };
  if (analysis.start_has_eval) add_point(0, analysis.start_white_expected);
  for (int ply = 0; ply < plies; ply++) {
    const move_verdict& verdict = analysis.verdicts[static_cast<size_t>(ply)];
    if (verdict.has_eval || verdict.decided) add_point(ply + 1, verdict.white_expected);
  }
  if (!points.empty()) {
    const std::string bottom = number_text(y_of(0.0));
    svg += "<polygon points=\"" + number_text(first_x) + "," + bottom + " " + points + number_text(last_x) + "," +
           bottom + "\" fill=\"#f6f6f2\"/>\n";
    svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"#d08a00\" stroke-width=\"2\"/>\n";
  }
  // The horizontal lines and the vertical axis's ticks.
  for (int quarter = 0; quarter <= 4; quarter++) {
    const double value = quarter / 4.0;
    const std::string y = number_text(y_of(value));
    svg += "<line x1=\"" + std::to_string(MARGIN_LEFT) + "\" y1=\"" + y + "\" x2=\"" +
           std::to_string(MARGIN_LEFT + PLOT_WIDTH) + "\" y2=\"" + y + "\" stroke=\"#9a9a9a\" stroke-width=\"" +
           (quarter == 2 ? "1.2" : "0.6") + "\" stroke-dasharray=\"" + (quarter == 2 ? "none" : "3,3") + "\"/>\n";
    char label[16];
    snprintf(label, sizeof label, "%.2f", value);
    svg += "<text class=\"tick\" x=\"" + std::to_string(MARGIN_LEFT - 6) + "\" y=\"" + number_text(y_of(value) + 4) +
           "\" text-anchor=\"end\">" + label + "</text>\n";
  }
  // The horizontal axis: move numbers at the ply where White's move of that number ends.
  const int last_number = notation_move_number(line.start_number, line.start_side, plies);
  const int step = tick_step(last_number - line.start_number + 1);
  // The first move is numbered too, unless the first multiple of the step is close.
  const int first_multiple = (line.start_number + step - 1) / step * step;
  const bool number_start = first_multiple - line.start_number > step / 2;
  for (int number = line.start_number; number <= last_number; number++) {
    if (number % step != 0 && !(number == line.start_number && number_start)) continue;
    const int ply = 2 * (number - line.start_number) + (line.start_side == WHITE ? 1 : 0);
    if (ply > plies) break;
    const std::string x = number_text(x_of(ply, plies));
    svg += "<line x1=\"" + x + "\" y1=\"" + number_text(y_of(0.0)) + "\" x2=\"" + x + "\" y2=\"" +
           number_text(y_of(0.0) + 5) + "\" stroke=\"#555\"/>\n";
    svg += "<text class=\"tick\" x=\"" + x + "\" y=\"" + number_text(y_of(0.0) + 17) +
           "\" text-anchor=\"middle\">" + std::to_string(number) + "</text>\n";
  }
  svg += "<text class=\"axis-label\" x=\"" + std::to_string(MARGIN_LEFT + PLOT_WIDTH / 2) + "\" y=\"" +
         std::to_string(GRAPH_HEIGHT - 6) + "\" text-anchor=\"middle\">move</text>\n";
  svg += "<text class=\"axis-label\" transform=\"translate(14," + std::to_string(MARGIN_TOP + PLOT_HEIGHT / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">White's expected score</text>\n";
  // Mistakes and blunders: a dot on the curve and the move in a row above the plot,
  // joined to the dot by a dashed line, so that no label hides the curve; a label goes
  // in the first row where it clears the labels before it. Inaccuracies: a smaller dot.
  double row_end[2] = {0.0, 0.0};
  for (int ply = 0; ply < plies; ply++) {
    const move_verdict& verdict = analysis.verdicts[static_cast<size_t>(ply)];
    if (verdict.nag == 0 || !(verdict.has_eval || verdict.decided)) continue;
    const double x = x_of(ply + 1, plies);
    const double y = y_of(verdict.white_expected);
    const bool blunder = verdict.nag == NAG_BLUNDER;
    const char* colour = blunder ? "#d62728" : (verdict.nag == NAG_MISTAKE ? "#ef7d00" : "#e3c000");
    const std::string label = game_move_label(line, ply) + (blunder ? "??" : (verdict.nag == NAG_MISTAKE ? "?" : "?!"));
    const std::string dot = "<circle cx=\"" + number_text(x) + "\" cy=\"" + number_text(y) + "\" r=\"" +
                            (verdict.nag == NAG_INACCURACY ? "3" : "5") + "\" fill=\"" + colour +
                            "\" stroke=\"#fff\" stroke-width=\"1\"><title>" + html_escape(label) + "</title></circle>\n";
    if (verdict.nag == NAG_INACCURACY) {
      svg += dot;
      continue;
    }
    const double width = LABEL_CHAR_WIDTH * static_cast<double>(label.size());
    double left = x - width / 2;
    if (left < MARGIN_LEFT) left = MARGIN_LEFT;
    if (left + width > MARGIN_LEFT + PLOT_WIDTH) left = MARGIN_LEFT + PLOT_WIDTH - width;
    int row = left >= row_end[0] + 6 ? 0 : (left >= row_end[1] + 6 ? 1 : (row_end[0] <= row_end[1] ? 0 : 1));
    row_end[row] = left + width;
    svg += "<line x1=\"" + number_text(x) + "\" y1=\"" + std::to_string(LABEL_ROWS[row] + 3) + "\" x2=\"" +
           number_text(x) + "\" y2=\"" + number_text(y) + "\" stroke=\"" + colour +
           "\" stroke-width=\"1\" stroke-dasharray=\"2,2\"/>\n";
    svg += dot;
    svg += "<text class=\"mark-label\" x=\"" + number_text(left) + "\" y=\"" + std::to_string(LABEL_ROWS[row]) +
           "\" fill=\"" + colour + "\">" + html_escape(label) + "</text>\n";
  }
  // The key, above the plot.
  svg += "<circle cx=\"" + std::to_string(MARGIN_LEFT + 6) + "\" cy=\"14\" r=\"5\" fill=\"#d62728\"/>"
         "<text class=\"tick\" x=\"" + std::to_string(MARGIN_LEFT + 16) + "\" y=\"18\">blunder (?\?)</text>\n";
  svg += "<circle cx=\"" + std::to_string(MARGIN_LEFT + 116) + "\" cy=\"14\" r=\"5\" fill=\"#ef7d00\"/>"
         "<text class=\"tick\" x=\"" + std::to_string(MARGIN_LEFT + 126) + "\" y=\"18\">mistake (?)</text>\n";
  svg += "<circle cx=\"" + std::to_string(MARGIN_LEFT + 220) + "\" cy=\"14\" r=\"3\" fill=\"#e3c000\"/>"
         "<text class=\"tick\" x=\"" + std::to_string(MARGIN_LEFT + 230) + "\" y=\"18\">inaccuracy (?!)</text>\n";
  svg += "<text class=\"tick\" x=\"" + std::to_string(MARGIN_LEFT + PLOT_WIDTH) +
         "\" y=\"18\" text-anchor=\"end\">1 = White wins, 0 = Black wins</text>\n";
  return svg + "</svg>\n";
}

std::string analysis_report_html(const std::vector<pgn_game>& games, const std::vector<game_analysis>& analyses,
                                 const std::string& annotator) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Game analysis by " + html_escape(annotator) + "</title>\n<style>" + PAGE_STYLE +
      "</style>\n</head>\n<body>\n<h1>Game analysis</h1>\n<p class=\"generator\">By " + html_escape(annotator) +
      ". The graph shows White's expected score after each move, from the engine's evaluation through its "
      "win/draw/loss model.</p>\n";
  for (size_t i = 0; i < games.size() && i < analyses.size(); i++) {
    const pgn_game& game = games[i];
    const game_analysis& analysis = analyses[i];
    html += "<section class=\"game\">\n<h2>Game " + std::to_string(game.number) + ": " +
            html_escape(side_title(game, WHITE)) + " &ndash; " + html_escape(side_title(game, BLACK)) + " " +
            html_escape(game.result) + "</h2>\n";
    html += tags_table(game);
    if (!analysis.line.problem.empty()) {
      html += "<p class=\"problem\">Analysed up to where it could not be read: " +
              html_escape(analysis.line.problem) + ".</p>\n";
    }
    html += analysis_report_graph(analysis);
    html += summary_table(game, analysis);
    html += "</section>\n";
  }
  return html + "</body>\n</html>\n";
}
