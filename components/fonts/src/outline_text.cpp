#include "fonts/outline_text.hpp"

#include <algorithm>
#include <cmath>

#include "fonts/shaped.hpp"
#include "fonts/stroke_font.hpp"
#include "freetype.hpp"
#include "text_params.hpp"

namespace fonts {

namespace {

constexpr std::uint64_t kPointBudget = 8'000'000;


bool face_opens(const FaceRef& face) {
  if (!face.data) return false;
  const ft::Library lib;
  return ft::Face(lib, *face.data, face.index).face != nullptr;
}

}  // namespace

std::optional<GlyphPlacement> GlyphPlacement::new_(const GlyphOutline& g, char32_t c, geom::Vec2 origin, double s,
                                                   double w, double t) {
  const double e = 1000.0 * s;
  if (g.glyph_id >= 65'536 || !g.found || !g.face || !std::isfinite(e) || e <= 0.0) return std::nullopt;
  GlyphPlacement p;
  p.font = g.face->data;
  p.face_index = static_cast<std::int32_t>(g.face->index);
  p.origin = origin;
  p.x_axis = {w * e, 0.0};
  p.y_axis = {t * e, e};
  p.code_point = c;
  p.glyph_id = static_cast<std::uint16_t>(g.glyph_id);
  return p;
}

std::vector<std::vector<geom::Vec2>> text_decorations(const std::vector<CharExtent>& extents, double height) {
  std::vector<std::vector<geom::Vec2>> out;
  auto runs = [&](bool CharExtent::*flag, double y) {
    for (std::size_t i = 0; i < extents.size();) {
      if (!(extents[i].*flag)) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j + 1 < extents.size() && extents[j + 1].*flag) ++j;
      out.push_back({{extents[i].start, y}, {extents[j].end, y}});
      i = j + 1;
    }
  };
  runs(&CharExtent::underline, -0.2 * height);
  runs(&CharExtent::overline, 1.2 * height);
  return out;
}

std::vector<std::vector<geom::Vec2>> place_glyph_contours(const GlyphOutline& g, double ox, double oy, double s,
                                                          double w, double t) {
  std::vector<std::vector<geom::Vec2>> out;
  out.reserve(g.contours.size());
  for (const auto& contour : g.contours) {
    std::vector<geom::Vec2> placed;
    placed.reserve(contour.size());
    for (const geom::Vec2 p : contour) {
      const double y = oy + s * p.y;
      placed.push_back({ox + s * w * p.x + t * y, y});
    }
    out.push_back(std::move(placed));
  }
  return out;
}

double wide_glyph_scale(char32_t c, const GlyphOutline& g) { return is_wide_cjk(c) ? 1000.0 : g.cap_height; }

// Right-to-left and Thai lines are shaped with this face as the primary one; a line the shaper
// refuses is laid out left to right in logical order.
std::optional<double> text_width(const FaceRef& face, std::string_view text, double height, double width_factor) {
  if (!face_opens(face)) return std::nullopt;
  if (needs_shaping(text)) {
    if (auto shaped = layout_shaped(face, text, height, width_factor, 0.0, Direction::Automatic)) return shaped->width;
  }
  const double w = sane_width_factor(width_factor);
  double sum = 0.0;
  for (const TextChar& tc : decode_text(text)) {
    if (stroke_font::is_zero_width(tc.code_point)) continue;
    const GlyphOutlinePtr g = glyph_with_fallback(face, tc.code_point);
    sum += g->advance * height / g->cap_height * w;
  }
  return sum;
}

std::optional<TextLayout> layout_outline_text(const FaceRef& face, std::string_view text, double height,
                                              double width_factor, double oblique, Direction direction) {
  if (!face_opens(face)) return std::nullopt;
  if (direction == Direction::RightToLeft || needs_shaping(text)) {
    if (auto shaped = layout_shaped(face, text, height, width_factor, oblique, direction)) return shaped;
  }
  const double h = sane_height(height);
  const double w = sane_width_factor(width_factor);
  const double t = slant_of(oblique);
  TextLayout out;
  std::vector<CharExtent> extents;
  double pen = 0.0;
  std::uint64_t budget = kPointBudget;
  for (const TextChar& tc : decode_text(text)) {
    const char32_t c = tc.code_point;
    if (stroke_font::is_zero_width(c)) continue;
    const GlyphOutlinePtr g = glyph_with_fallback(face, c);
    const double s = h / g->cap_height;
    if (!is_white_space(c) && budget >= g->point_count) {
      out.push_glyph(place_glyph_contours(*g, pen, 0.0, s, w, t), GlyphPlacement::new_(*g, c, {pen, 0.0}, s, w, t));
      budget -= g->point_count;
    }
    const double advance = g->advance * s * w;
    extents.push_back({pen, pen + advance, tc.underline, tc.overline});
    pen += advance;
  }
  for (auto& seg : text_decorations(extents, h)) out.strokes.push_back(std::move(seg));
  out.width = pen;
  return out;
}

}  // namespace fonts
