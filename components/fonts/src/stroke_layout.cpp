// Single-line text in the built-in stroke font.
#include <algorithm>
#include <cmath>
#include <optional>

#include "fonts/stroke_font.hpp"

namespace fonts::stroke_font {

namespace {

constexpr double kUnderlineY = -0.2;  // times the height
constexpr double kOverlineY = 1.2;
constexpr double kTrailingGap = 1.6 / 6.0;  // letter spacing after the last glyph, per height unit

double sane_height(double h) { return h > 0.0 && std::isfinite(h) ? h : 1.0; }
double sane_width_factor(double w) { return std::isfinite(w) && std::fabs(w) > 1e-6 ? w : 1.0; }

// A decoration (underline or overline) run: open from its start x until a character without it.
struct Run {
  std::optional<double> start;
  double y = 0.0;
  void step(TextLayout& layout, bool on, double pen_x) {
    if (on && !start) start = pen_x;
    if (!on && start) close(layout, pen_x);
  }
  void close(TextLayout& layout, double end_x) {
    if (start) layout.strokes.push_back({{*start, y}, {end_x, y}});
    start.reset();
  }
};

}  // namespace

// Right-to-left and Thai lines are shaped in outline faces, and characters the stroke font lacks
// are drawn from fallback outline glyphs; both join when the glyph outlines are built. Until then
// every line takes this path and such characters are drawn as the missing box.
TextLayout layout_text(std::string_view text, double height, double width_factor, double oblique,
                       Direction /*direction*/) {
  const double h = sane_height(height), w = sane_width_factor(width_factor);
  const double unit = h / 6.0, gap = 1.6 * unit * w;
  const double t = std::tan(oblique);
  const double slant = std::isnan(t) ? 0.0 : std::clamp(t, -10.0, 10.0);
  TextLayout out;
  double pen = 0.0, trailing = gap;
  Run under{{}, kUnderlineY * h}, over{{}, kOverlineY * h};
  for (const TextChar& tc : decode_text(text)) {
    const char32_t c = tc.code_point;
    if (is_zero_width(c)) continue;
    const double a = advance(c, h, 1.0);
    if (auto g = glyph(c)) {
      place_glyph_strokes(out, *g, pen, unit, w, slant);
    } else if (!is_white_space(c)) {
      push_missing_box(out, pen, h, unit * w);
    }
    trailing = gap;
    under.step(out, tc.underline, pen);
    over.step(out, tc.overline, pen);
    pen += a * w;
  }
  out.width = std::max(pen - trailing, 0.0);
  under.close(out, out.width);
  over.close(out, out.width);
  return out;
}

double text_width(std::string_view text, double height, double width_factor) {
  double sum = 0.0;
  for (const TextChar& tc : decode_text(text)) sum += advance(tc.code_point, height, width_factor);
  // The last visible character is a stroke glyph, white space or the box: its letter spacing is
  // not part of the width.
  return std::max(sum - kTrailingGap * height * width_factor, 0.0);
}

}  // namespace fonts::stroke_font
