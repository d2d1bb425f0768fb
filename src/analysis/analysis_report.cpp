// The HTML report of an analysis: per game its tags, the expected-score graph and the
// marks.
#include "analysis/analysis_report.h"

#include <cstdio>

#include "analysis/annotate_pgn.h"
#include "board/notation.h"
#include "board/values.h"

namespace {

// The graph's frame, in SVG units: the plot lies inside the margins, at least
// PLOT_WIDTH_MIN wide and PLY_WIDTH a ply for a longer game.
constexpr int PLOT_WIDTH_MIN = 788;
constexpr double PLY_WIDTH = 5.0;
constexpr int MARGIN_LEFT = 56;
constexpr int MARGIN_RIGHT = 16;
constexpr int PLOT_HEIGHT = 226;
constexpr int MARGIN_BOTTOM = 40;
// Above the plot: the key, then the rows of the labels of mistakes and blunders, as
// many as they need up to LABEL_ROWS, a gap above the plot.
constexpr int KEY_HEIGHT = 28;
constexpr int LABEL_ROW_HEIGHT = 16;
constexpr int LABEL_ROWS = 6;
constexpr int LABEL_ABOVE_PLOT = 8;
// The room kept between two labels of a row, and between a label and a line.
constexpr double LABEL_GAP = 5.0;
// The list of mistakes and blunders under the graph is open up to this many.
constexpr int MARKS_SHOWN_OPEN = 30;
// The horizontal axis's numbered moves are at least this far apart.
constexpr double TICK_SPACING_MIN = 56.0;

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
div.graph { overflow-x: auto; margin: 8px 0; }
svg.graph { display: block; }
svg .axis-label { font-size: 12px; fill: #444; }
svg .tick { font-size: 11px; fill: #555; }
svg .mark-label { font-family: "DejaVu Sans", Helvetica, Arial, sans-serif; font-size: 11px; font-weight: bold; }
details.marks { font-size: 13px; margin: 2px 0 8px; }
details.marks summary { cursor: pointer; color: #444; }
p.marks { margin: 2px 0 2px 16px; }
p.marks .blunder { color: #c01f20; font-weight: bold; }
p.marks .mistake { color: #c46400; font-weight: bold; }
)";

std::string number_text(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Where a game's graph lies: the plot's left edge, width and top, and the plies along it.
struct graph_frame {
  double plot_width = PLOT_WIDTH_MIN;
  double plot_top = 0.0;
  int plies = 0;
  double x_of(int ply) const { return MARGIN_LEFT + (plies > 0 ? ply * plot_width / plies : 0.0); }
  double y_of(double white_expected) const { return plot_top + (1.0 - white_expected) * PLOT_HEIGHT; }
  double plot_right() const { return MARGIN_LEFT + plot_width; }
  double width() const { return plot_right() + MARGIN_RIGHT; }
  double height() const { return plot_top + PLOT_HEIGHT + MARGIN_BOTTOM; }
  // The baseline of a row of labels.
  double row_baseline(int row) const { return plot_top - LABEL_ABOVE_PLOT - 3 - row * LABEL_ROW_HEIGHT; }
};

// The move numbers between ticks of the horizontal axis: numbers at least
// TICK_SPACING_MIN apart.
int tick_step(double move_width) {
  static const int STEPS[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 500};
  for (int step : STEPS) {
    if (step * move_width >= TICK_SPACING_MIN) return step;
  }
  return 1000;
}

const char* mark_marks(int nag) { return nag == NAG_BLUNDER ? "??" : (nag == NAG_MISTAKE ? "?" : "?!"); }

const char* mark_colour(int nag) {
  return nag == NAG_BLUNDER ? "#d62728" : (nag == NAG_MISTAKE ? "#ef7d00" : "#e3c000");
}

// The evaluation as a person reads it, White's view: "+1.20", "White mates in 3",
// "Black has a won ending".
std::string eval_for_people(int white_value) {
  const std::string winner = white_value > 0 ? "White" : "Black";
  if (score_is_mate(white_value)) {
    std::string moves = annotate_eval_text(white_value).substr(1);
    if (moves[0] == '-') moves.erase(0, 1);
    return winner + " mates in " + moves;
  }
  if (score_is_decisive(white_value)) return winner + " has a won ending";
  const std::string pawns = annotate_eval_text(white_value);
  return pawns[0] == '-' ? pawns : "+" + pawns;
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
      "<th>Blunders (?\?)</th><th>Average centipawn loss</th><th>Accuracy</th><th>Moves judged</th></tr>\n";
  for (int side = WHITE; side <= BLACK; side++) {
    const side_summary& summary = analysis.sides[side];
    char loss[32];
    snprintf(loss, sizeof loss, "%.0f", side_average_loss(summary));
    char accuracy[32];
    snprintf(accuracy, sizeof accuracy, "%.0f%%", side_accuracy(summary));
    html += "<tr><td>" + std::string(side == WHITE ? "White: " : "Black: ") + html_escape(side_title(game, side)) +
            "</td><td class=\"number\">" + std::to_string(summary.inaccuracies) + "</td><td class=\"number\">" +
            std::to_string(summary.mistakes) + "</td><td class=\"number\">" + std::to_string(summary.blunders) +
            "</td><td class=\"number\">" + loss + "</td><td class=\"number\">" + accuracy +
            "</td><td class=\"number\">" + std::to_string(summary.judged) + "</td></tr>\n";
  }
  return html + "</table>\n";
}

// Each side's mistakes and blunders in words, under the graph: every one is named
// here, labelled above the graph or not. The list is shown open when it is short, and
// folded (a click opens it) when it is long.
std::string marks_list(const game_analysis& analysis) {
  std::string sides;
  int count = 0;
  for (int side = WHITE; side <= BLACK; side++) {
    std::string marks;
    for (size_t ply = 0; ply < analysis.verdicts.size(); ply++) {
      const move_verdict& verdict = analysis.verdicts[ply];
      if (verdict.mover != side || (verdict.nag != NAG_MISTAKE && verdict.nag != NAG_BLUNDER)) continue;
      count++;
      if (!marks.empty()) marks += ", ";
      marks += std::string("<span class=\"") + (verdict.nag == NAG_BLUNDER ? "blunder" : "mistake") + "\">" +
               html_escape(game_move_label(analysis.line, static_cast<int>(ply)) + mark_marks(verdict.nag)) +
               "</span>";
    }
    sides += std::string("<p class=\"marks\">") + (side == WHITE ? "White" : "Black") + ": " +
             (marks.empty() ? "none" : marks) + "</p>\n";
  }
  return std::string("<details class=\"marks\"") + (count <= MARKS_SHOWN_OPEN ? " open" : "") +
         "><summary>Mistakes and blunders (" + std::to_string(count) + ")</summary>\n" + sides + "</details>\n";
}

// The dot of a marked move, its title naming the move and the evaluation after it.
std::string mark_dot(const graph_frame& frame, int ply, const move_verdict& verdict, const std::string& label) {
  const std::string title = label + (verdict.has_eval ? ", " + eval_for_people(verdict.eval) : std::string());
  return "<circle cx=\"" + number_text(frame.x_of(ply + 1)) + "\" cy=\"" +
         number_text(frame.y_of(verdict.white_expected)) + "\" r=\"" + (verdict.nag == NAG_INACCURACY ? "3" : "5") +
         "\" fill=\"" + mark_colour(verdict.nag) + "\" stroke=\"#fff\" stroke-width=\"1\"><title>" + html_escape(title) +
         "</title></circle>\n";
}

// The curve of White's expected score, White's share light below it.
std::string graph_curve(const graph_frame& frame, const game_analysis& analysis) {
  std::string points;
  double first_x = -1.0;
  double last_x = 0.0;
  auto add_point = [&](int ply, double expected) {
    const double x = frame.x_of(ply);
    if (first_x < 0.0) first_x = x;
    last_x = x;
    points += number_text(x) + "," + number_text(frame.y_of(expected)) + " ";
  };
  if (analysis.start_has_eval) add_point(0, analysis.start_white_expected);
  for (int ply = 0; ply < frame.plies; ply++) {
    const move_verdict& verdict = analysis.verdicts[static_cast<size_t>(ply)];
    if (verdict.has_eval || verdict.decided) add_point(ply + 1, verdict.white_expected);
  }
  if (points.empty()) return "";
  const std::string bottom = number_text(frame.y_of(0.0));
  return "<polygon points=\"" + number_text(first_x) + "," + bottom + " " + points + number_text(last_x) + "," + bottom +
         "\" fill=\"#f6f6f2\"/>\n<polyline points=\"" + points +
         "\" fill=\"none\" stroke=\"#d08a00\" stroke-width=\"2\"/>\n";
}

// The horizontal lines with the vertical axis's ticks, and the moves along the bottom
// (numbered at the ply where White's move of that number ends).
std::string graph_axes(const graph_frame& frame, const game_line& line) {
  std::string svg;
  const std::string left = std::to_string(MARGIN_LEFT);
  for (int quarter = 0; quarter <= 4; quarter++) {
    const double value = quarter / 4.0;
    const std::string y = number_text(frame.y_of(value));
    svg += "<line x1=\"" + left + "\" y1=\"" + y + "\" x2=\"" + number_text(frame.plot_right()) + "\" y2=\"" + y +
           "\" stroke=\"#9a9a9a\" stroke-width=\"" + (quarter == 2 ? "1.2" : "0.6") + "\" stroke-dasharray=\"" +
           (quarter == 2 ? "none" : "3,3") + "\"/>\n";
    char label[16];
    snprintf(label, sizeof label, "%.2f", value);
    svg += "<text class=\"tick\" x=\"" + std::to_string(MARGIN_LEFT - 6) + "\" y=\"" +
           number_text(frame.y_of(value) + 4) + "\" text-anchor=\"end\">" + label + "</text>\n";
  }
  const int last_number = notation_move_number(line.start_number, line.start_side, frame.plies);
  const int step = tick_step(frame.plies > 0 ? 2.0 * frame.plot_width / frame.plies : frame.plot_width);
  // The first move is numbered too, unless the first multiple of the step is close.
  const int first_multiple = (line.start_number + step - 1) / step * step;
  const bool number_start = first_multiple - line.start_number > step / 2;
  const std::string bottom = number_text(frame.y_of(0.0));
  for (int number = line.start_number; number <= last_number; number++) {
    if (number % step != 0 && !(number == line.start_number && number_start)) continue;
    const int ply = 2 * (number - line.start_number) + (line.start_side == WHITE ? 1 : 0);
    if (ply > frame.plies) break;
    const std::string x = number_text(frame.x_of(ply));
    svg += "<line x1=\"" + x + "\" y1=\"" + bottom + "\" x2=\"" + x + "\" y2=\"" + number_text(frame.y_of(0.0) + 5) +
           "\" stroke=\"#555\"/>\n";
    svg += "<text class=\"tick\" x=\"" + x + "\" y=\"" + number_text(frame.y_of(0.0) + 17) +
           "\" text-anchor=\"middle\">" + std::to_string(number) + "</text>\n";
  }
  svg += "<text class=\"axis-label\" x=\"" + number_text(MARGIN_LEFT + 394) + "\" y=\"" +
         number_text(frame.height() - 6) + "\" text-anchor=\"middle\">move</text>\n";
  svg += "<text class=\"axis-label\" transform=\"translate(14," + number_text(frame.plot_top + PLOT_HEIGHT / 2.0) +
         ") rotate(-90)\" text-anchor=\"middle\">White's expected score</text>\n";
  return svg;
}

// The key, at the top left, where a wide graph shows it before any scrolling.
std::string graph_key() {
  auto entry = [](int x, const char* colour, int radius, const char* text) {
    return "<circle cx=\"" + std::to_string(MARGIN_LEFT + x + 6) + "\" cy=\"14\" r=\"" + std::to_string(radius) +
           "\" fill=\"" + colour + "\"/><text class=\"tick\" x=\"" + std::to_string(MARGIN_LEFT + x + 16) +
           "\" y=\"18\">" + text + "</text>\n";
  };
  return entry(0, "#d62728", 5, "blunder (?\?)") + entry(110, "#ef7d00", 5, "mistake (?)") +
         entry(214, "#e3c000", 3, "inaccuracy (?!)") + "<text class=\"tick\" x=\"" + std::to_string(MARGIN_LEFT + 360) +
         "\" y=\"18\">1 = White wins, 0 = Black wins</text>\n";
}

}  // namespace

std::string html_escape(const std::string& text) {
  std::string out;
  for (char c : pgn_text_utf8(text)) {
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

double analysis_report_label_width(const std::string& label) {
  // DejaVu Sans Bold's advances at 11 pixels, a little over.
  double width = 0.0;
  for (char c : label) {
    if (c >= '0' && c <= '9') {
      width += 7.7;
    } else if (c == '.' || c == ' ') {
      width += 4.2;
    } else if (c == '?' || c == '!') {
      width += 6.5;
    } else if (c == '-' || c == 'f') {
      width += 4.9;
    } else if (c >= 'A' && c <= 'Z') {
      width += 9.4;
    } else if (c == '+' || c == '#' || c == '=') {
      width += 9.3;
    } else {
      width += 8.0;
    }
  }
  return width;
}

std::vector<report_label_box> analysis_report_labels(const std::vector<double>& xs, const std::vector<double>& widths,
                                                     double plot_left, double plot_right, int rows) {
  std::vector<report_label_box> boxes;
  auto apart = [](double left, double right, double other_left, double other_right) {
    return right + LABEL_GAP <= other_left || other_right + LABEL_GAP <= left;
  };
  for (size_t i = 0; i < xs.size() && i < widths.size(); i++) {
    report_label_box box;
    box.x = xs[i];
    box.left = xs[i] - widths[i] / 2;
    if (box.left + widths[i] > plot_right) box.left = plot_right - widths[i];
    if (box.left < plot_left) box.left = plot_left;
    box.right = box.left + widths[i];
    // First a row where no line crosses a label, else one where the label has room.
    for (int pass = 0; pass < 2 && box.row < 0; pass++) {
      const bool lines_clear = pass == 0;
      for (int row = 0; row < rows && box.row < 0; row++) {
        bool room = true;
        for (const report_label_box& placed : boxes) {
          if (placed.row < 0) continue;
          if (placed.row == row) room &= apart(box.left, box.right, placed.left, placed.right);
          if (!lines_clear) continue;
          // Its line down crosses the rows below; a line from above crosses its row.
          if (placed.row < row) room &= apart(box.x, box.x, placed.left, placed.right);
          if (placed.row > row) room &= apart(placed.x, placed.x, box.left, box.right);
        }
        if (room) box.row = row;
      }
    }
    boxes.push_back(box);
  }
  return boxes;
}

std::string analysis_report_graph(const game_analysis& analysis) {
  const game_line& line = analysis.line;
  graph_frame frame;
  frame.plies = static_cast<int>(analysis.verdicts.size());
  if (frame.plies * PLY_WIDTH > frame.plot_width) frame.plot_width = frame.plies * PLY_WIDTH;
  // The labels of mistakes and blunders, laid out in rows before the plot's top is known.
  std::vector<int> labelled;
  std::vector<std::string> labels;
  std::vector<double> xs;
  std::vector<double> widths;
  for (int ply = 0; ply < frame.plies; ply++) {
    const move_verdict& verdict = analysis.verdicts[static_cast<size_t>(ply)];
    if (verdict.nag == 0 || verdict.nag == NAG_INACCURACY || !(verdict.has_eval || verdict.decided)) continue;
    labelled.push_back(ply);
    labels.push_back(game_move_label(line, ply) + mark_marks(verdict.nag));
    xs.push_back(frame.x_of(ply + 1));
    widths.push_back(analysis_report_label_width(labels.back()));
  }
  const std::vector<report_label_box> boxes =
      analysis_report_labels(xs, widths, MARGIN_LEFT, frame.plot_right(), LABEL_ROWS);
  int rows = 0;
  for (const report_label_box& box : boxes) rows = box.row + 1 > rows ? box.row + 1 : rows;
  frame.plot_top = KEY_HEIGHT + rows * LABEL_ROW_HEIGHT + LABEL_ABOVE_PLOT;

  const std::string width = number_text(frame.width());
  const std::string height = number_text(frame.height());
  std::string svg = "<svg class=\"graph\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" +
                    height + "\" viewBox=\"0 0 " + width + " " + height +
                    "\" role=\"img\">\n<title>White's expected score after each move</title>\n";
  // White's share lies light below the curve, Black's dark above it.
  svg += "<rect x=\"" + std::to_string(MARGIN_LEFT) + "\" y=\"" + number_text(frame.plot_top) + "\" width=\"" +
         number_text(frame.plot_width) + "\" height=\"" + std::to_string(PLOT_HEIGHT) +
         "\" fill=\"#404040\" stroke=\"#888\"/>\n";
  svg += graph_curve(frame, analysis);
  svg += graph_axes(frame, line);
  // Inaccuracies: a small dot. Mistakes and blunders: a dot on the curve and the move
  // in a row above the plot, joined to the dot by a dashed line, so that no label hides
  // the curve; the labels are drawn last, each on a white ground, so that a line passing
  // behind one leaves it readable. A label without room is left out (its dot stays, and
  // the list under the graph names it).
  std::string dots;
  std::string texts;
  for (int ply = 0; ply < frame.plies; ply++) {
    const move_verdict& verdict = analysis.verdicts[static_cast<size_t>(ply)];
    if (verdict.nag == NAG_INACCURACY && (verdict.has_eval || verdict.decided)) {
      dots += mark_dot(frame, ply, verdict, game_move_label(line, ply) + mark_marks(verdict.nag));
    }
  }
  for (size_t i = 0; i < labelled.size(); i++) {
    const int ply = labelled[i];
    const move_verdict& verdict = analysis.verdicts[static_cast<size_t>(ply)];
    const report_label_box& box = boxes[i];
    const char* colour = mark_colour(verdict.nag);
    dots += mark_dot(frame, ply, verdict, labels[i]);
    if (box.row < 0) continue;
    const double baseline = frame.row_baseline(box.row);
    svg += "<line x1=\"" + number_text(box.x) + "\" y1=\"" + number_text(baseline + 3) + "\" x2=\"" +
           number_text(box.x) + "\" y2=\"" + number_text(frame.y_of(verdict.white_expected)) + "\" stroke=\"" + colour +
           "\" stroke-width=\"1\" stroke-dasharray=\"2,2\"/>\n";
    texts += "<rect x=\"" + number_text(box.left - 2) + "\" y=\"" + number_text(baseline - 10) + "\" width=\"" +
             number_text(box.right - box.left + 4) + "\" height=\"13\" fill=\"#fff\"/>";
    texts += "<text class=\"mark-label\" x=\"" + number_text(box.left) + "\" y=\"" + number_text(baseline) +
             "\" textLength=\"" + number_text(box.right - box.left) + "\" fill=\"" + colour + "\">" +
             html_escape(labels[i]) + "</text>\n";
  }
  svg += dots + texts;
  svg += graph_key();
  return svg + "</svg>\n";
}

std::string analysis_report_section(const pgn_game& game, const game_analysis& analysis) {
  std::string html = "<section class=\"game\">\n<h2>Game " + std::to_string(game.number) + ": " +
                     html_escape(side_title(game, WHITE)) + " &ndash; " + html_escape(side_title(game, BLACK)) + " " +
                     html_escape(game.result) + "</h2>\n";
  html += tags_table(game);
  if (!analysis.line.problem.empty()) {
    html += "<p class=\"problem\">Analysed up to where it could not be read: " +
            html_escape(analysis.line.problem) + ".</p>\n";
  }
  html += "<div class=\"graph\">\n" + analysis_report_graph(analysis) + "</div>\n";
  html += marks_list(analysis);
  html += summary_table(game, analysis);
  return html + "</section>\n";
}

std::string analysis_report_page(const std::vector<std::string>& sections, const std::string& annotator) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Game analysis by " + html_escape(annotator) + "</title>\n<style>" + PAGE_STYLE +
      "</style>\n</head>\n<body>\n<h1>Game analysis</h1>\n<p class=\"generator\">By " + html_escape(annotator) +
      ". The graph shows White's expected score after each move, from the engine's evaluation on a curve of "
      "how players convert an advantage.</p>\n";
  for (const std::string& section : sections) html += section;
  return html + "</body>\n</html>\n";
}

std::string analysis_report_html(const std::vector<pgn_game>& games, const std::vector<game_analysis>& analyses,
                                 const std::string& annotator) {
  std::vector<std::string> sections;
  for (size_t i = 0; i < games.size() && i < analyses.size(); i++) {
    sections.push_back(analysis_report_section(games[i], analyses[i]));
  }
  return analysis_report_page(sections, annotator);
}
