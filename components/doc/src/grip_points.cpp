#include "doc/grip_points.hpp"

#include <cmath>

#include "doc/table_fragments.hpp"
#include "geom/angle.hpp"
#include "geom/polyline.hpp"

namespace doc {

namespace {

// The segments a polyline keeps: those whose ends differ or that bulge. Each entry is the index
// of the vertex that starts it.
std::vector<std::size_t> kept_segments(const LwPolyline& pl) {
  std::vector<std::size_t> out;
  const std::size_t n = pl.vertices.size();
  if (n < 2) return out;
  const std::size_t segs = pl.closed ? n : n - 1;
  for (std::size_t k = 0; k < segs; ++k) {
    const auto& a = pl.vertices[k];
    const auto& b = pl.vertices[(k + 1) % n];
    if ((b.p - a.p).length() <= 1e-9 && std::fabs(a.bulge) < 1e-12) continue;
    out.push_back(k);
  }
  return out;
}

Vec2 segment_midpoint(const LwPolyline& pl, std::size_t k) {
  const auto& a = pl.vertices[k];
  const auto& b = pl.vertices[(k + 1) % pl.vertices.size()];
  if (auto arc = geom::bulge::arc(a.p, b.p, a.bulge))
    return geom::Arc::point_at_angle(*arc, arc->start + geom::Arc::sweep(*arc) / 2);
  return Vec2::midpoint(a.p, b.p);
}

void add_points(std::vector<Vec2>& out, const std::vector<Vec3>& pts) {
  for (const auto& p : pts) out.push_back(p.xy());
}

Vec2 loops_center(const std::vector<HatchLoop>& loops, bool vertices_only) {
  geom::Extents box;
  for (const auto& l : loops) {
    if (vertices_only) {
      for (const auto& v : l.vertices) box.include_point(v.p);
    } else {
      box = geom::Extents::united(box, geom::polyline::bounds(l.vertices, true));
    }
  }
  if (box.is_empty()) return {0, 0};
  return Vec2::midpoint(box.min, box.max);
}

}  // namespace

Vec2 text_grip_point(const Text& t) {
  const bool plain = t.halign == HAlign::Left && t.valign == VAlign::Baseline;
  if (plain || t.halign == HAlign::Aligned || t.halign == HAlign::Fit || !t.align_pt) return t.insert.xy();
  return t.align_pt->xy();
}

std::optional<PolylineGripRole> polyline_grip_role(const LwPolyline& pl, std::size_t grip) {
  const auto kept = kept_segments(pl);
  std::size_t g = 0;
  for (std::size_t i = 0; i < pl.vertices.size(); ++i) {
    if (g++ == grip) return PolylineGripRole{false, i};
    if (i < kept.size() && g++ == grip) return PolylineGripRole{true, kept[i]};
  }
  return std::nullopt;
}

std::vector<Vec2> grip_points(const EntityKind& kind) {
  std::vector<Vec2> out;
  std::visit(
      overloaded{
          [&](const Line& l) { out = {l.a.xy(), Vec2::midpoint(l.a.xy(), l.b.xy()), l.b.xy()}; },
          [&](const Point& p) { out = {p.p.xy()}; },
          [&](const Circle& c) {
            const Vec2 o = c.center.xy();
            const double r = c.radius;
            out = {o, o + Vec2{r, 0}, o + Vec2{0, r}, o - Vec2{r, 0}, o - Vec2{0, r}};
          },
          [&](const Arc& a) {
            const geom::Arc arc{a.center.xy(), std::fabs(a.radius), geom::normalize_angle(a.start),
                                geom::normalize_angle(a.end)};
            const double sweep = geom::sweep_of(arc.start, arc.end);
            const double mid = arc.start + (sweep <= 1e-9 ? geom::kPi : sweep / 2);
            out = {geom::Arc::point_at_angle(arc, arc.start), geom::Arc::point_at_angle(arc, mid),
                   geom::Arc::point_at_angle(arc, arc.end), arc.center};
          },
          [&](const Ellipse& e) {
            const Vec2 c = e.center.xy(), m = e.major.xy();
            const Vec2 minor = Vec2{-m.y, m.x} * e.ratio;
            out = {c, c + m, c + minor, c - m, c - minor};
          },
          [&](const LwPolyline& pl) {
            const auto kept = kept_segments(pl);
            for (std::size_t i = 0; i < pl.vertices.size(); ++i) {
              out.push_back(pl.vertices[i].p);
              if (i < kept.size()) out.push_back(segment_midpoint(pl, kept[i]));
            }
          },
          [&](const Polyline3d& pl) { add_points(out, pl.points); },
          [&](const Leader& l) { add_points(out, l.vertices); },
          [&](const PolyfaceMesh& pm) { add_points(out, pm.vertices); },
          [&](const Spline& s) { out = s.fit.empty() ? s.control : s.fit; },
          [&](const Helix& h) {
            const Vec2 c = h.center.xy();
            double T = geom::kTwoPi * h.turns;
            if (!h.ccw) T = -T;
            const double s = h.start_angle;
            out = {c, c + Vec2{std::cos(s), std::sin(s)} * h.base_radius,
                   c + Vec2{std::cos(s + T), std::sin(s + T)} * h.top_radius};
          },
          [&](const Ray& r) { out = {r.base.xy(), r.base.xy() + r.dir.xy()}; },
          [&](const XLine& r) { out = {r.base.xy(), r.base.xy() + r.dir.xy()}; },
          [&](const Text& t) { out = {text_grip_point(t)}; },
          [&](const Attrib& a) { out = {text_grip_point(a.text)}; },
          [&](const MText& t) { out = {t.insert.xy()}; },
          [&](const Insert& i) {
            out.push_back(i.insert.xy());
            for (const auto& a : i.attribs) out.push_back(text_grip_point(a.text));
          },
          [&](const Dimension& d) { out = {d.p13.xy(), d.p14.xy(), d.defpt.xy(), d.text_mid.xy()}; },
          [&](const MLine& ml) {
            for (const auto& v : ml.vertices) out.push_back(v.p.xy());
          },
          [&](const MLeader& ml) {
            for (const auto& line : ml.leaders) add_points(out, line);
            out.push_back(ml.landing.xy());
          },
          [&](const Hatch& h) { out = {loops_center(h.loops, true)}; },
          [&](const Solid& s) {
            for (const auto& c : s.corners) out.push_back(c.xy());
          },
          [&](const Trace& s) {
            for (const auto& c : s.corners) out.push_back(c.xy());
          },
          [&](const Face3d& f) {
            for (const auto& c : f.corners) out.push_back(c.xy());
          },
          [&](const Region& r) { out = {loops_center(r.loops, false)}; },
          [&](const Viewport& v) {
            const double x0 = std::fmin(v.center.x - v.width / 2, v.center.x + v.width / 2);
            const double x1 = std::fmax(v.center.x - v.width / 2, v.center.x + v.width / 2);
            const double y0 = std::fmin(v.center.y - v.height / 2, v.center.y + v.height / 2);
            const double y1 = std::fmax(v.center.y - v.height / 2, v.center.y + v.height / 2);
            out = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
          },
          [&](const Image& im) { out = {im.insert.xy()}; },
          [&](const Wipeout& w) {
            out = w.boundary;
            if (out.size() >= 2 && out.back().x == out.front().x && out.back().y == out.front().y) out.pop_back();
          },
          [&](const Table& t) { out = table_grip_points(t); },
          [&](const Tolerance& t) { out = {t.insert.xy()}; },
          [](const Unknown&) {},
      },
      kind);
  return out;
}

}  // namespace doc

namespace doc {

bool move_vertex(Wipeout& w, std::size_t index, double x, double y) {
  auto& b = w.boundary;
  const bool closed = b.size() >= 2 && b.back().x == b.front().x && b.back().y == b.front().y;
  const std::size_t distinct = closed ? b.size() - 1 : b.size();
  if (index >= distinct || !std::isfinite(x) || !std::isfinite(y)) return false;
  b[index] = {x, y};
  if (closed && index == 0) b.back() = b.front();
  if (!closed && b.size() >= 2 && b.back().x == b.front().x && b.back().y == b.front().y) b.push_back(b.front());
  return true;
}

}  // namespace doc
