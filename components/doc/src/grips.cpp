#include "doc/grips.hpp"

#include <cmath>
#include <numbers>

#include "doc/extents.hpp"
#include "doc/table_fragments.hpp"
#include "geom/angle.hpp"
#include "geom/polyline.hpp"

namespace doc {

namespace {
using geom::Extents;
constexpr double kHalfMax = 8.988465674311579e307;

double mid(double a, double b) {
  return std::fabs(a) <= kHalfMax && std::fabs(b) <= kHalfMax ? (a + b) / 2 : a / 2 + b / 2;
}

double axis_centre(double lo, double hi) {
  const bool same_sign = (lo >= 0) == (hi >= 0);
  return same_sign ? (hi - lo) / 2 + lo : hi / 2 + lo / 2;
}

Vec2 box_centre(const Extents& box) {
  if (box.is_empty()) return {};
  return {axis_centre(box.min.x, box.max.x), axis_centre(box.min.y, box.max.y)};
}

// The point halfway along an arc's sweep; opposite the start for a sweep that vanishes.
double mid_angle(double start, double end) {
  const double v = geom::normalize_angle(end - start);
  return v <= 1e-9 ? start + std::numbers::pi : start + v / 2;
}

Vec2 on_circle(Vec2 c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

std::vector<Vec2> arc_grips(const Arc& a) {
  const double s = geom::normalize_angle(a.start), e = geom::normalize_angle(a.end);
  const double r = std::fabs(a.radius);
  const Vec2 c = a.center.xy();
  return {on_circle(c, r, s), on_circle(c, r, mid_angle(s, e)), on_circle(c, r, e), c};
}

std::vector<Vec2> lw_polyline_grips(const LwPolyline& pl) {
  const auto segs = geom::polyline::segments(pl.vertices, pl.closed);
  std::vector<Vec2> out;
  out.reserve(pl.vertices.size() + segs.size());
  for (std::size_t k = 0; k < pl.vertices.size(); ++k) {
    out.push_back(pl.vertices[k].p);
    if (k >= segs.size()) continue;
    if (const auto* line = segs[k].line()) {
      out.push_back(grip_midpoint(line->start, line->end));
    } else {
      const auto& arc = *segs[k].arc();
      out.push_back(on_circle(arc.center, arc.radius, mid_angle(arc.start, arc.end)));
    }
  }
  return out;
}

std::vector<Vec2> points_of(const std::vector<Vec3>& pts) {
  std::vector<Vec2> out;
  out.reserve(pts.size());
  for (const auto& p : pts) out.push_back(p.xy());
  return out;
}

std::vector<Vec2> helix_grips(const Helix& h) {
  const Vec2 c = h.center.xy();
  const double a = h.start_angle;
  const double sweep = 2 * std::numbers::pi * h.turns;
  const double b = h.ccw ? a + sweep : a - sweep;
  return {c, on_circle(c, h.base_radius, a), on_circle(c, h.top_radius, b)};
}

std::vector<Vec2> insert_grips(const Insert& ins) {
  std::vector<Vec2> out{ins.insert.xy()};
  for (const auto& a : ins.attribs) out.push_back(extents::text_anchor(a.text));
  return out;
}

std::vector<Vec2> mleader_grips(const MLeader& ml) {
  std::vector<Vec2> out;
  for (const auto& line : ml.leaders) {
    for (const auto& p : line) out.push_back(p.xy());
  }
  out.push_back(ml.landing.xy());
  return out;
}

std::vector<Vec2> hatch_grips(const Hatch& h) {
  Extents box;
  for (const auto& loop : h.loops) {
    for (const auto& v : loop.vertices) box.include_point(v.p);
  }
  return {box_centre(box)};
}

std::vector<Vec2> region_grips(const Region& r) {
  Extents box;
  for (const auto& loop : r.loops) box = Extents::united(box, geom::polyline::bounds(loop.vertices, true));
  return {box_centre(box)};
}

std::vector<Vec2> viewport_grips(const Viewport& v) {
  const double cx = v.center.x, cy = v.center.y;
  const double x0 = std::fmin(cx - v.width / 2, cx + v.width / 2), x1 = std::fmax(cx - v.width / 2, cx + v.width / 2);
  const double y0 = std::fmin(cy - v.height / 2, cy + v.height / 2),
               y1 = std::fmax(cy - v.height / 2, cy + v.height / 2);
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

template <std::size_t N>
std::vector<Vec2> corners(const std::array<Vec3, N>& c) {
  return {c[0].xy(), c[1].xy(), c[2].xy(), c[3].xy()};
}
}  // namespace

Vec2 grip_midpoint(Vec2 a, Vec2 b) { return {mid(a.x, b.x), mid(a.y, b.y)}; }

std::vector<Vec2> grip_points(const EntityKind& kind) {
  return std::visit(
      overloaded{
          [](const Line& l) -> std::vector<Vec2> {
            return {l.a.xy(), grip_midpoint(l.a.xy(), l.b.xy()), l.b.xy()};
          },
          [](const Point& p) -> std::vector<Vec2> { return {p.p.xy()}; },
          [](const Circle& c) -> std::vector<Vec2> {
            const Vec2 o = c.center.xy();
            const double r = c.radius;
            return {o, o + Vec2{r, 0}, o + Vec2{0, r}, o - Vec2{r, 0}, o - Vec2{0, r}};
          },
          [](const Arc& a) { return arc_grips(a); },
          [](const Ellipse& e) -> std::vector<Vec2> {
            const Vec2 o = e.center.xy(), major = e.major.xy();
            const Vec2 minor = Vec2{-major.y, major.x} * e.ratio;
            return {o, o + major, o + minor, o - major, o - minor};
          },
          [](const LwPolyline& pl) { return lw_polyline_grips(pl); },
          [](const Polyline3d& pl) { return points_of(pl.points); },
          [](const Spline& s) { return s.fit.empty() ? s.control : s.fit; },
          [](const Helix& h) { return helix_grips(h); },
          [](const Ray& r) -> std::vector<Vec2> { return {r.base.xy(), r.base.xy() + r.dir.xy()}; },
          [](const XLine& r) -> std::vector<Vec2> { return {r.base.xy(), r.base.xy() + r.dir.xy()}; },
          [](const Text& t) -> std::vector<Vec2> { return {extents::text_anchor(t)}; },
          [](const MText& m) -> std::vector<Vec2> { return {m.insert.xy()}; },
          [](const Attrib& a) -> std::vector<Vec2> { return {extents::text_anchor(a.text)}; },
          [](const Insert& i) { return insert_grips(i); },
          [](const Dimension& d) -> std::vector<Vec2> {
            return {d.p13.xy(), d.p14.xy(), d.defpt.xy(), d.text_mid.xy()};
          },
          [](const MLine& m) {
            std::vector<Vec2> out;
            out.reserve(m.vertices.size());
            for (const auto& v : m.vertices) out.push_back(v.p.xy());
            return out;
          },
          [](const Leader& l) { return points_of(l.vertices); },
          [](const MLeader& m) { return mleader_grips(m); },
          [](const Hatch& h) { return hatch_grips(h); },
          [](const Solid& s) { return corners(s.corners); },
          [](const Trace& s) { return corners(s.corners); },
          [](const Face3d& f) { return corners(f.corners); },
          [](const PolyfaceMesh& m) { return points_of(m.vertices); },
          [](const Region& r) { return region_grips(r); },
          [](const Viewport& v) { return viewport_grips(v); },
          [](const Image& im) -> std::vector<Vec2> { return {im.insert.xy()}; },
          [](const Wipeout& w) {
            return std::vector<Vec2>(w.boundary.begin(),
                                     w.boundary.begin() + static_cast<std::ptrdiff_t>(
                                                              Wipeout::distinct_vertex_count(w.boundary)));
          },
          [](const Table& t) { return table_grip_points(t); },
          [](const Tolerance& t) -> std::vector<Vec2> { return {t.insert.xy()}; },
          [](const Unknown&) { return std::vector<Vec2>{}; },
      },
      kind);
}

}  // namespace doc
