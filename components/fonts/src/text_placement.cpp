#include "fonts/text_placement.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "fonts/glyph.hpp"
#include "fonts/outline_text.hpp"
#include "fonts/stroke_font.hpp"
#include "text_params.hpp"

namespace fonts::text_placement {

namespace {

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// Descent below the baseline: the outline face's own, else a third of the height.
double descent(const FontFace& face, double h) {
  if (const auto* o = std::get_if<OutlineFace>(&face))
    if (auto r = descent_ratio(o->face)) return h * *r;
  return h / 3.0;
}

double midpoint(double a, double b) {
  const double half_max = std::numeric_limits<double>::max() / 2;
  return std::fabs(a) > half_max || std::fabs(b) > half_max ? a / 2 + b / 2 : (a + b) / 2;
}

geom::Vec2 rotate(geom::Vec2 v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

}  // namespace

TextLayout layout_in_face(const FontFace& face, std::string_view text, double height, double width_factor,
                          double oblique) {
  if (const auto* s = std::get_if<ShxFaceRef>(&face)) return shx::layout_text(*s->face, text, height, width_factor, oblique);
  if (const auto* o = std::get_if<OutlineFace>(&face)) {
    if (auto l = layout_outline_text(o->face, text, height, width_factor, oblique, Direction::LeftToRight)) return *l;
  }
  return stroke_font::layout_text(text, height, width_factor, oblique, Direction::LeftToRight);
}

geom::Vec2 alignment_offset(const FontFace& face, const TextLayout& layout, double height, HAlign h, VAlign v) {
  const double w = layout.width;
  double dx = -w;
  if (h == HAlign::Left || h == HAlign::Aligned || h == HAlign::Fit) dx = 0.0;
  else if (h == HAlign::Center || h == HAlign::Middle) dx = -w / 2;
  double dy = 0.0;
  if (h == HAlign::Middle) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    auto see = [&](geom::Vec2 p) {
      if (std::isfinite(p.y)) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
    };
    for (const auto& line : layout.strokes)
      for (auto p : line) see(p);
    for (const auto& fill : layout.fills)
      for (const auto& contour : fill)
        for (auto p : contour) see(p);
    dy = lo <= hi ? -midpoint(lo, hi) : -height / 2;
  } else if (v == VAlign::Baseline) {
    dy = 0.0;
  } else if (v == VAlign::Middle) {
    dy = -height / 2;
  } else if (v == VAlign::Top) {
    dy = -height;
  } else {
    dy = descent(face, height);
  }
  return {dx, dy};
}

PlacedText layout_text_entity(const FontFace& face, std::string_view text, const TextPlacement& p) {
  double h = sane_height(p.height), w = p.width_factor;
  double angle = finite_or_zero(p.rotation);
  const bool stretched = p.halign == HAlign::Aligned || p.halign == HAlign::Fit;
  if (stretched && p.alignment_point) {
    const geom::Vec2 d = *p.alignment_point - p.insertion_point;
    angle = std::atan2(d.y, d.x);
    if (!std::isfinite(angle)) angle = 0.0;
    if (angle < 0) angle += 2 * std::numbers::pi;
    const double dist = std::hypot(d.x, d.y);
    const double w0 = layout_in_face(face, text, h, w, p.oblique).width;
    if (dist > 1e-12 && w0 > 1e-12) {
      if (p.halign == HAlign::Aligned) h *= dist / w0;
      else w *= dist / w0;
    }
  }
  PlacedText out;
  out.layout = layout_in_face(face, text, h, w, p.oblique);
  const bool at_insertion = (p.halign == HAlign::Left && p.valign == VAlign::Baseline) || stretched;
  const geom::Vec2 anchor = at_insertion || !p.alignment_point ? p.insertion_point : *p.alignment_point;
  const geom::Vec2 off = alignment_offset(face, out.layout, h, p.halign, p.valign);
  const double mx = p.backwards ? -1.0 : 1.0, my = p.upside_down ? -1.0 : 1.0;
  auto place = [&](geom::Vec2 q) { return anchor + rotate({(q.x + off.x) * mx, (q.y + off.y) * my}, angle); };
  auto orient = [&](geom::Vec2 v) { return rotate({v.x * mx, v.y * my}, angle); };
  for (auto& line : out.layout.strokes)
    for (auto& q : line) q = place(q);
  for (auto& fill : out.layout.fills)
    for (auto& contour : fill)
      for (auto& q : contour) q = place(q);
  for (auto& g : out.layout.glyphs) {
    g.origin = place(g.origin);
    g.x_axis = orient(g.x_axis);
    g.y_axis = orient(g.y_axis);
  }
  const double e = descent(face, h), width = out.layout.width;
  const double inf = std::numeric_limits<double>::infinity();
  out.min = {inf, inf};
  out.max = {-inf, -inf};
  for (const geom::Vec2 corner : {geom::Vec2{0, -e}, geom::Vec2{width, -e}, geom::Vec2{width, h}, geom::Vec2{0, h}}) {
    const geom::Vec2 q = place(corner);
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
    out.min = {std::min(out.min.x, q.x), std::min(out.min.y, q.y)};
    out.max = {std::max(out.max.x, q.x), std::max(out.max.y, q.y)};
  }
  return out;
}

geom::Vec2 start_point(const FontFace& face, std::string_view text, const TextPlacement& p) {
  const double h = sane_height(p.height);
  const double angle = finite_or_zero(p.rotation);
  if (p.halign == HAlign::Aligned || p.halign == HAlign::Fit) return p.insertion_point;
  const bool aligned = p.halign != HAlign::Left || p.valign != VAlign::Baseline;
  const geom::Vec2 anchor = p.alignment_point && aligned ? *p.alignment_point : p.insertion_point;
  const TextLayout l = layout_in_face(face, text, h, p.width_factor, p.oblique);
  geom::Vec2 off = alignment_offset(face, l, h, p.halign, p.valign);
  if (p.backwards) off.x = -off.x;
  if (p.upside_down) off.y = -off.y;
  return anchor + rotate(off, angle);
}

}  // namespace fonts::text_placement
