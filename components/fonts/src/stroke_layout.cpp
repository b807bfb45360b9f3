// Single-line text in the built-in stroke font.
#include <algorithm>
#include <cmath>
#include <optional>

#include "fonts/glyph.hpp"
#include "fonts/outline_text.hpp"
#include "fonts/shaped.hpp"
#include "fonts/stroke_font.hpp"
#include "text_params.hpp"

namespace fonts::stroke_font {

namespace {

constexpr double kUnderlineY = -0.2;  // times the height
constexpr double kOverlineY = 1.2;
constexpr double kTrailingGap = 1.6 / 6.0;  // letter spacing after the last glyph, per height unit
constexpr double kWideLift = 0.12;          // wide East-Asian fallback glyphs sit this much higher
constexpr std::uint64_t kOutlineBudget = 8'000'000;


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

TextLayout layout_text(std::string_view text, double height, double width_factor, double oblique,
                       Direction direction) {
  const double h = sane_height(height), w = sane_width_factor(width_factor);
  // Right-to-left and Thai lines are shaped; a line the shaper refuses is laid out here.
  if (direction == Direction::RightToLeft || needs_shaping(text)) {
    if (auto shaped = layout_shaped(std::nullopt, text, h, w, oblique, direction)) return std::move(*shaped);
  }
  const double unit = h / 6.0, gap = 1.6 * unit * w;
  const double slant = slant_of(oblique);
  TextLayout out;
  double pen = 0.0, trailing = gap;
  std::uint64_t budget = kOutlineBudget;
  Run under{{}, kUnderlineY * h}, over{{}, kOverlineY * h};
  for (const TextChar& tc : decode_text(text)) {
    const char32_t c = tc.code_point;
    if (is_zero_width(c)) continue;
    double a = 0.0;
    if (auto g = glyph(c)) {
      place_glyph_strokes(out, *g, pen, unit, w, slant);
      a = (g->advance + 1.6) / 6.0 * h;  // glyph advance and letter spacing
      trailing = gap;
    } else if (is_white_space(c)) {
      a = 2.0 / 3.0 * h;
      trailing = gap;
    } else if (auto outline = fallback_glyph(c)) {
      const GlyphOutline& o = **outline;
      const double lift = is_wide_cjk(c) ? kWideLift * h : 0.0;
      const double k = h / wide_glyph_scale(c, o);
      if (o.point_count <= budget) {
        budget -= o.point_count;
        auto contours = place_glyph_contours(o, pen, lift, k, w, slant);
        if (!contours.empty())
          out.push_glyph(std::move(contours), GlyphPlacement::new_(o, c, {pen + slant * lift, lift}, k, w, slant));
      }
      a = k * o.advance;
      trailing = 0.0;
    } else {
      push_missing_box(out, pen, h, unit * w);
      a = (4.0 + 1.6) / 6.0 * h;
      trailing = gap;
    }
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
  if (needs_shaping(text)) {
    if (auto shaped = layout_shaped(std::nullopt, text, sane_height(height), sane_width_factor(width_factor), 0.0,
                                    Direction::Automatic))
      return shaped->width;
  }
  double sum = 0.0;
  std::optional<char32_t> last;
  for (const TextChar& tc : decode_text(text)) {
    sum += advance(tc.code_point, height, width_factor);
    if (!is_zero_width(tc.code_point)) last = tc.code_point;
  }
  // A last character drawn from a fallback outline glyph has no letter spacing to leave out.
  const bool outline_last = last && !glyph(*last) && !is_white_space(*last) && fallback_glyph(*last);
  if (outline_last) return std::max(sum, 0.0);
  return std::max(sum - kTrailingGap * height * width_factor, 0.0);
}

}  // namespace fonts::stroke_font
