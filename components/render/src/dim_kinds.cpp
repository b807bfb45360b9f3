// One builder per dimension kind: the kind's lines, arrowheads, measured value and text placement.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "render/dim_graphics.hpp"

namespace render::dim {

using geom::Vec2;

namespace {

constexpr double kPi = std::numbers::pi;

Vec2 xy(const geom::Vec3& p) { return {p.x, p.y}; }
Vec2 unit(Vec2 v, Vec2 fallback = {1.0, 0.0}) {
  const double l = v.length();
  return l > 1e-12 && std::isfinite(l) ? v / l : fallback;
}
Vec2 polar(double a) { return {std::cos(a), std::sin(a)}; }
Vec2 left(Vec2 v) { return {-v.y, v.x}; }
double angle_of(Vec2 v) { return std::atan2(v.y, v.x); }
// An angle in [0, 2π).
double norm_angle(double a) {
  a = std::fmod(a, 2 * kPi);
  return a < 0 ? a + 2 * kPi : a;
}
// The angle of a line turned so its text reads left to right or upwards.
double readable(double a) {
  a = norm_angle(a);
  if (a > kPi / 2 + 1e-9 && a <= 3 * kPi / 2 + 1e-9) a -= kPi;
  if (a > kPi) a -= 2 * kPi;
  return a;
}

// The override text with "<>" standing for the measured text; a single blank suppresses the text.
std::string dimension_text(const doc::Dimension& d, const std::string& measured) {
  if (d.text.empty()) return measured;
  if (d.text == " ") return {};
  std::string out = d.text;
  if (const auto at = out.find("<>"); at != std::string::npos) out.replace(at, 2, measured);
  return out;
}

std::string inspection_or(const doc::Dimension& d, std::string text) {
  const auto& ins = d.marks.inspect;
  if (!ins) return text;
  std::string out;
  for (const std::string* part : {&ins->label, static_cast<const std::string*>(&text), &ins->rate}) {
    if (part->empty()) continue;
    if (!out.empty()) out += "  ";
    out += *part;
  }
  return out;
}

struct TextBox {
  double w = 0.0, h = 0.0;
};

// Half the length a line along `u` through the text centre runs inside the gapped text box.
double half_chord(const DimContext& c, TextBox box, double angle, Vec2 u) {
  if (box.w <= 0.0) return 0.0;
  const double hw = box.w / 2 + c.text_gap, hh = box.h / 2 + c.text_gap;
  const double ax = std::fabs(u.dot(polar(angle))), ay = std::fabs(u.dot(left(polar(angle))));
  const double inf = std::numeric_limits<double>::infinity();
  return std::min(ax > 1e-12 ? hw / ax : inf, ay > 1e-12 ? hh / ay : inf);
}

// A dimension line pushed with the stretch under the text cut out when the text sits on it.
void push_dim_line(DimGraphics& g, Polyline line, Vec2 text_pos, double cut) {
  const std::size_t first = g.lines.size();
  g.push_line(std::move(line));
  if (!(cut > 0.0) || g.lines.size() == first) return;
  DimGraphics part;
  part.push_line(std::move(g.lines.back()));
  g.lines.pop_back();
  g.line_kinds.pop_back();
  part.cut_gap(text_pos, cut, 0);
  for (auto& pl : part.lines) g.push_line(std::move(pl));
}

bool text_on_line(const DimContext& c) { return c.style->text_above == 0; }

// An arc about `centre` from angle a0 over `sweep`, in steps of at most 5 degrees.
Polyline arc_points(Vec2 centre, double r, double a0, double sweep) {
  const auto n = static_cast<std::size_t>(std::clamp(std::ceil(std::fabs(sweep) / (kPi / 36)), 1.0, 720.0));
  Polyline out;
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) out.push_back(centre + polar(a0 + sweep * static_cast<double>(i) / n) * r);
  return out;
}

// Lines, arrowheads and text of a dimension arc (angular and arc length kinds) from a0 over sweep.
void arc_dimension(const DimContext& c, DimGraphics& g, double& angle, Vec2& pos, Vec2 centre, double r, double a0,
                   double sweep) {
  const TextBox box = [&] {
    auto [w, h] = c.measure_text(g.raw_text);
    return TextBox{w, h};
  }();
  const double mid = a0 + sweep / 2;
  const double tangent = readable(mid - kPi / 2);
  angle = c.style->text_inside_horizontal && text_on_line(c) ? 0.0 : tangent;
  if (!c.dimension->user_text_pos) {
    const double lift = text_on_line(c) ? 0.0 : box.h / 2 + c.text_gap;
    pos = centre + polar(mid) * (r + lift);
  }
  const Vec2 start = centre + polar(a0) * r, end = centre + polar(a0 + sweep) * r;
  const double s1 = r > 1e-12 ? c.draw_arrow(g, c.arrow1, start, -left(polar(a0))) / r : 0.0;
  const double s2 = r > 1e-12 ? c.draw_arrow(g, c.arrow2, end, left(polar(a0 + sweep))) / r : 0.0;
  const bool on_arc = std::fabs((pos - centre).length() - r) < box.h / 2;
  push_dim_line(g, arc_points(centre, r, a0 + s1, sweep - s1 - s2), pos,
                on_arc ? half_chord(c, box, angle, left(unit(pos - centre))) : 0.0);
}

}  // namespace

void linear_graphics(const DimContext& c, DimGraphics& g, double& angle, Vec2& pos) {
  const doc::Dimension& d = *c.dimension;
  const doc::DimStyle& s = *c.style;
  const Vec2 p13 = xy(d.p13), p14 = xy(d.p14), def = xy(d.defpt);
  const Vec2 dir = d.kind.type == doc::DimKind::Type::Aligned ? unit(p14 - p13) : polar(d.kind.rotation);
  // Extension lines run square to the dimension line, or at the oblique angle when one is set.
  Vec2 ext = left(dir);
  if (d.marks.oblique && std::isfinite(*d.marks.oblique)) {
    const Vec2 o = polar(*d.marks.oblique);
    if (std::fabs(o.cross(dir)) > 1e-9) ext = o;
  }
  auto on_line = [&](Vec2 p) {
    const double den = ext.cross(dir);
    const double t = std::fabs(den) > 1e-12 ? (def - p).cross(dir) / den : 0.0;
    return p + ext * t;
  };
  const Vec2 d1 = on_line(p13), d2 = on_line(p14);
  g.measurement = (d2 - d1).length();
  g.raw_text = inspection_or(d, dimension_text(d, format_length_text(g.measurement, s)));
  if (!s.suppress_ext1) g.push_extension_line(extension_line(p13, d1, s, c.scale), false);
  if (!s.suppress_ext2) g.push_extension_line(extension_line(p14, d2, s, c.scale), true);

  const Vec2 u = unit(d2 - d1, dir);
  const auto [w, h] = c.measure_text(g.raw_text);
  const TextBox box{w, h};
  const double line_angle = readable(angle_of(u));
  angle = s.text_inside_horizontal && text_on_line(c) ? 0.0 : line_angle;
  if (!d.user_text_pos) {
    const Vec2 mid = Vec2::midpoint(d1, d2);
    pos = text_on_line(c) ? mid : mid + left(polar(angle)) * (h / 2 + c.text_gap);
  }
  // Arrowheads go inside when the text and both arrowheads fit between the extension lines.
  const double len = (d2 - d1).length();
  const bool inside = s.text_inside || len >= w + 2 * c.text_gap + 2 * c.arrow_size;
  const Vec2 out1 = inside ? -u : u, out2 = inside ? u : -u;
  const double s1 = c.draw_arrow(g, c.arrow1, d1, out1), s2 = c.draw_arrow(g, c.arrow2, d2, out2);
  const double extend = c.use_ticks ? s.dim_line_extend * c.scale : 0.0;
  Polyline line = inside ? Polyline{d1 + u * s1 - u * extend, d2 - u * s2 + u * extend} : Polyline{d1, d2};
  const bool on_it = std::fabs((pos - d1).cross(u)) < h / 2;
  push_dim_line(g, std::move(line), pos, on_it && text_on_line(c) ? half_chord(c, box, angle, u) : 0.0);
  if (!inside) {
    g.push_line({d1 - u * (2 * c.arrow_size), d1});
    g.push_line({d2, d2 + u * (2 * c.arrow_size)});
  }
  if (d.marks.jog_line) {
    const Vec2 jp = xy(*d.marks.jog_line);
    const Vec2 j = d1 + u * (jp - d1).dot(u), n = left(u);
    const double th = c.text_height;
    g.cut_gap(j, 0.75 * th, 0);
    g.push_line({j - u * (0.75 * th), j - u * (0.25 * th) + n * (0.5 * th), j + u * (0.25 * th) - n * (0.5 * th),
                 j + u * (0.75 * th)});
  }
}

void angular_graphics(const DimContext& c, DimGraphics& g, double& angle, Vec2& pos) {
  const doc::Dimension& d = *c.dimension;
  Vec2 vertex, arc_at, e1, e2, ray1, ray2;
  if (d.kind.type == doc::DimKind::Type::Angular3P) {
    vertex = xy(d.p15), arc_at = xy(d.defpt), e1 = xy(d.p13), e2 = xy(d.p14);
    ray1 = unit(e1 - vertex), ray2 = unit(e2 - vertex);
  } else {
    // Two lines p13-p14 and p15-defpt meeting at their intersection; p16 lies on the arc.
    const Vec2 a = xy(d.p13), b = xy(d.p14), p = xy(d.p15), q = xy(d.defpt);
    const Vec2 r = b - a, s = q - p;
    const double den = r.cross(s);
    arc_at = xy(d.p16);
    if (std::fabs(den) < 1e-12) {
      g.raw_text = dimension_text(d, format_angle_text(0.0, c.style->angular_unit, c.style->angular_decimals,
                                                       c.style->angular_zero_suppression));
      return;
    }
    vertex = a + r * ((p - a).cross(s) / den);
    // Of the four angles the lines make, the one holding the arc point is dimensioned.
    const Vec2 w = arc_at - vertex, u1 = unit(r), u2 = unit(s);
    ray1 = u1, ray2 = u2;
    for (const double k1 : {1.0, -1.0}) {
      for (const double k2 : {1.0, -1.0}) {
        const Vec2 c1 = u1 * k1, c2 = u2 * k2;
        const double turn = c1.cross(c2);
        if (turn * c1.cross(w) >= 0 && turn * w.cross(c2) >= 0) ray1 = c1, ray2 = c2;
      }
    }
    // Each extension line starts at the end of its line furthest out along the ray.
    auto far_end = [&](Vec2 ray, Vec2 x, Vec2 y) {
      const Vec2 best = (x - vertex).dot(ray) >= (y - vertex).dot(ray) ? x : y;
      return (best - vertex).dot(ray) > 0 ? best : vertex;
    };
    e1 = far_end(ray1, a, b);
    e2 = far_end(ray2, p, q);
  }
  const double r = (arc_at - vertex).length();
  double a0 = angle_of(ray1), a1 = angle_of(ray2);
  double sweep = norm_angle(a1 - a0);
  if (norm_angle(angle_of(arc_at - vertex) - a0) > sweep + 1e-12) {
    std::swap(a0, a1), std::swap(e1, e2);
    sweep = norm_angle(a1 - a0);
  }
  if (sweep <= 1e-9) sweep = 2 * kPi;
  g.measurement = sweep;
  const doc::DimStyle& s = *c.style;
  g.raw_text = inspection_or(
      d, dimension_text(d, format_angle_text(sweep, s.angular_unit, s.angular_decimals, s.angular_zero_suppression)));
  if (!s.suppress_ext1) g.push_extension_line(extension_line(e1, vertex + polar(a0) * r, s, c.scale), false);
  if (!s.suppress_ext2) g.push_extension_line(extension_line(e2, vertex + polar(a0 + sweep) * r, s, c.scale), true);
  arc_dimension(c, g, angle, pos, vertex, r, a0, sweep);
}

void arc_length_graphics(const DimContext& c, DimGraphics& g, double& angle, Vec2& pos) {
  const doc::Dimension& d = *c.dimension;
  const doc::DimStyle& s = *c.style;
  const Vec2 centre = xy(d.p15), arc_at = xy(d.defpt);
  Vec2 e1 = xy(d.p13), e2 = xy(d.p14);
  double a0 = angle_of(e1 - centre), sweep = norm_angle(angle_of(e2 - centre) - a0);
  if (norm_angle(angle_of(arc_at - centre) - a0) > sweep + 1e-12) {
    std::swap(e1, e2);
    a0 = angle_of(e1 - centre);
    sweep = norm_angle(angle_of(e2 - centre) - a0);
  }
  if (sweep <= 1e-9) sweep = 2 * kPi;
  const double r = (arc_at - centre).length();
  g.measurement = (e1 - centre).length() * sweep;
  std::string value = format_length_text(g.measurement, s);
  if (s.arc_symbol == 0) value = "\u2312" + value;
  g.raw_text = inspection_or(d, dimension_text(d, value));
  if (!s.suppress_ext1) g.push_extension_line(extension_line(e1, centre + polar(a0) * r, s, c.scale), false);
  if (!s.suppress_ext2) g.push_extension_line(extension_line(e2, centre + polar(a0 + sweep) * r, s, c.scale), true);
  arc_dimension(c, g, angle, pos, centre, r, a0, sweep);
  if (s.arc_symbol == 1 && !g.raw_text.empty()) {
    // The arc symbol: a half circle above the text.
    const auto [w, h] = c.measure_text(g.raw_text);
    const double rs = 0.35 * c.text_height;
    const Vec2 at = pos + left(polar(angle)) * (h / 2 + 0.5 * c.text_gap);
    Polyline sym;
    for (int i = 0; i <= 12; ++i) sym.push_back(at + polar(angle + kPi * i / 12) * rs);
    g.push_text_line(std::move(sym));
  }
}

void radial_graphics(const DimContext& c, DimGraphics& g, double& angle, Vec2& pos) {
  const doc::Dimension& d = *c.dimension;
  const doc::DimStyle& s = *c.style;
  const bool diameter = d.kind.type == doc::DimKind::Type::Diameter;
  const Vec2 chord = xy(d.p15), far = xy(d.defpt);
  const Vec2 centre = diameter ? Vec2::midpoint(chord, far) : far;
  const double r = (chord - centre).length();
  g.measurement = diameter ? 2 * r : r;
  g.raw_text = inspection_or(d, dimension_text(d, (diameter ? "%%c" : "R") + format_length_text(g.measurement, s)));
  const Vec2 u = unit(chord - centre);
  const auto [w, h] = c.measure_text(g.raw_text);
  const bool outside = (pos - centre).length() > r;
  angle = (outside ? s.text_outside_horizontal : s.text_inside_horizontal) ? 0.0 : readable(angle_of(u));
  if (outside) {
    // Arrowhead inside the curve pointing out at it, leader out to the text.
    const double s2 = c.draw_arrow(g, c.arrow2, chord, u);
    if (diameter) {
      const double s1 = c.draw_arrow(g, c.arrow1, far, -u);
      g.push_line({far - u * s1, chord - u * s2});
    }
    const Vec2 tdir = polar(angle);
    const double side = (chord - pos).dot(tdir) >= 0 ? 1.0 : -1.0;
    const Vec2 attach = pos + tdir * (side * (w / 2 + c.text_gap));
    g.push_line({chord, attach});
  } else {
    const double s2 = c.draw_arrow(g, c.arrow2, chord, u);
    const Vec2 from = diameter ? far - u * c.draw_arrow(g, c.arrow1, far, -u) : centre;
    const bool on_it = std::fabs((pos - centre).cross(u)) < h / 2;
    push_dim_line(g, {from, chord - u * s2}, pos,
                  on_it && text_on_line(c) ? half_chord(c, TextBox{w, h}, angle, u) : 0.0);
  }
  const double cm = s.center_mark * c.scale;
  if (std::isfinite(cm) && cm != 0.0) {
    const double a = std::fabs(cm);
    g.push_line({centre - Vec2{a, 0}, centre + Vec2{a, 0}});
    g.push_line({centre - Vec2{0, a}, centre + Vec2{0, a}});
    if (cm < 0 && r > 2 * a) {
      for (const Vec2 axis : {Vec2{1, 0}, Vec2{0, 1}}) {
        g.push_line({centre + axis * (2 * a), centre + axis * (r + a)});
        g.push_line({centre - axis * (2 * a), centre - axis * (r + a)});
      }
    }
  }
}

void jogged_radius_graphics(const DimContext& c, DimGraphics& g, double& angle, Vec2& /*pos*/) {
  const doc::Dimension& d = *c.dimension;
  const doc::DimStyle& s = *c.style;
  const Vec2 centre = xy(d.defpt), chord = xy(d.p15);
  const Vec2 shown = xy(d.marks.jogged->center), jog = xy(d.marks.jogged->jog);
  g.measurement = (chord - centre).length();
  g.raw_text = inspection_or(d, dimension_text(d, "R" + format_length_text(g.measurement, s)));
  const Vec2 u = unit(chord - centre);
  double jog_deg = std::isfinite(s.jog_angle) ? std::clamp(s.jog_angle, 5.0, 90.0) : 45.0;
  // The line leaves the shown centre parallel to the radius, crosses over at the jog angle and
  // runs on along the true radius to the arrowhead.
  const Vec2 a = shown + u * (jog - shown).dot(u);
  const Vec2 on_radius = centre + u * (jog - centre).dot(u);
  const double across = (on_radius - a).length();
  const Vec2 b = on_radius + u * (across / std::tan(jog_deg * kPi / 180.0));
  const double s2 = c.draw_arrow(g, c.arrow2, chord, u);
  g.push_line({shown, a, b, chord - u * s2});
  angle = s.text_outside_horizontal ? 0.0 : readable(angle_of(u));
}

void ordinate_graphics(const DimContext& c, DimGraphics& g, double& angle, Vec2& pos, bool x_type) {
  const doc::Dimension& d = *c.dimension;
  const doc::DimStyle& s = *c.style;
  const Vec2 origin = xy(d.defpt), feature = xy(d.p13), end = xy(d.p14);
  g.measurement = x_type ? std::fabs(feature.x - origin.x) : std::fabs(feature.y - origin.y);
  g.raw_text = inspection_or(d, dimension_text(d, format_length_text(g.measurement, s)));
  // The leader leaves the feature along the measured axis' normal and jogs over to its end point.
  const Vec2 axis = x_type ? Vec2{0, 1} : Vec2{1, 0};
  const double along = (end - feature).dot(axis);
  const Vec2 v = axis * (along < 0 ? -1.0 : 1.0);
  const Vec2 across = (end - feature) - axis * along;
  const double knee = 2 * c.arrow_size;
  const Vec2 start = feature + v * (s.ext_offset * c.scale);
  Polyline leader{start};
  if (across.length() > 1e-9 && std::fabs(along) > 2 * knee) {
    leader.push_back(end - across - v * (2 * knee));
    leader.push_back(end - v * knee);
  }
  leader.push_back(end);
  g.push_extension(std::move(leader));
  angle = x_type ? kPi / 2 : 0.0;
  if (!d.user_text_pos) {
    const auto [w, h] = c.measure_text(g.raw_text);
    pos = end + v * (w / 2 + c.text_gap);
  }
}

}  // namespace render::dim
