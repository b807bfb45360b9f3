#include "doc/entity/curves.hpp"

#include <cmath>

#include "doc/entity/helix.hpp"
#include "doc/entity/mline.hpp"
#include "doc/entity_geometry.hpp"
#include "geom/angle.hpp"
#include "geom/polyline.hpp"

namespace doc::curves {

namespace {
using Curves = std::vector<geom::Curve>;

void add_line(Curves& out, Vec2 a, Vec2 b) { out.emplace_back(geom::Segment{geom::Line{a, b}}); }

void add_segments(Curves& out, const std::vector<geom::Segment>& segs) {
  for (const auto& s : segs) out.emplace_back(s);
}

void add_consecutive(Curves& out, const std::vector<Vec3>& pts) {
  for (std::size_t i = 1; i < pts.size(); ++i) add_line(out, pts[i - 1].xy(), pts[i].xy());
}

void add_loops(Curves& out, const std::vector<HatchLoop>& loops) {
  for (const auto& l : loops) add_segments(out, geom::polyline::segments(l.vertices, true));
}

// Exact equality; a NaN coordinate makes two points differ.
bool same_point(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void add_face_edges(Curves& out, const Face3d& f) {
  for (int k = 0; k < 4; ++k) {
    const Vec3& a = f.corners[static_cast<std::size_t>(k)];
    const Vec3& b = f.corners[static_cast<std::size_t>((k + 1) % 4)];
    if ((f.hidden_edges >> k) & 1u) continue;
    if (same_point(a, b)) continue;
    add_line(out, a.xy(), b.xy());
  }
}

geom::Curve ray(const RayLine& r, bool one_sided) {
  Vec2 dir = r.dir.xy();
  const double len = dir.length();
  dir = len > 1e-9 ? dir / len : Vec2{};
  return geom::Ray{r.base.xy(), dir, one_sided};
}

geom::Curve point(const Vec3& p) { return geom::Point{p.xy()}; }

struct Decompose {
  Curves& out;

  void operator()(const Line& l) const { add_line(out, l.a.xy(), l.b.xy()); }
  void operator()(const Point& p) const { out.push_back(point(p.p)); }
  void operator()(const Circle& c) const { out.emplace_back(geom::Circle{c.center.xy(), std::fabs(c.radius)}); }
  void operator()(const Arc& a) const {
    geom::ArcSegment seg;
    seg.center = a.center.xy();
    seg.radius = std::fabs(a.radius);
    seg.start = geom::normalize_angle(a.start);
    seg.end = geom::normalize_angle(a.end);
    seg.ccw = true;
    out.emplace_back(geom::Segment{seg});
  }
  void operator()(const Ellipse& e) const {
    out.emplace_back(geom::Ellipse{e.center.xy(), e.major.xy(), e.ratio, e.start, e.end});
  }
  void operator()(const LwPolyline& pl) const { add_segments(out, geom::polyline::segments(pl.vertices, pl.closed)); }
  void operator()(const Polyline3d& pl) const {
    add_consecutive(out, pl.points);
    if (pl.closed && !pl.points.empty()) add_line(out, pl.points.back().xy(), pl.points.front().xy());
  }
  void operator()(const Spline& s) const { out.emplace_back(s); }
  void operator()(const Helix& h) const { out.emplace_back(helix_spline(h)); }
  void operator()(const Ray& r) const { out.push_back(ray(r, true)); }
  void operator()(const XLine& r) const { out.push_back(ray(r, false)); }
  void operator()(const Text& t) const { out.push_back(point(t.insert)); }
  void operator()(const MText& t) const { out.push_back(point(t.insert)); }
  void operator()(const Attrib& a) const { out.push_back(point(a.text.insert)); }
  void operator()(const Insert& i) const { out.push_back(point(i.insert)); }
  void operator()(const Dimension& d) const { out.push_back(point(d.defpt)); }
  void operator()(const MLine& ml) const { add_segments(out, mline::curves(ml)); }
  void operator()(const Leader& l) const { add_consecutive(out, l.vertices); }
  void operator()(const MLeader& ml) const {
    for (const auto& line : ml.leaders) add_consecutive(out, line);
    if (ml.block) out.push_back(point(ml.block->insert));
  }
  void operator()(const Hatch& h) const { add_loops(out, h.loops); }
  void solid(const Solid& s) const {
    const auto& c = s.corners;
    out.emplace_back(geom::Polygon{{c[0].xy(), c[1].xy(), c[3].xy(), c[2].xy()}});
  }
  void operator()(const Solid& s) const { solid(s); }
  void operator()(const Trace& s) const { solid(s); }
  void operator()(const Face3d& f) const { add_face_edges(out, f); }
  void operator()(const PolyfaceMesh& pm) const {
    for (const auto& face : pm.faces) {
      if (auto f = polyface_face(pm.vertices, face)) add_face_edges(out, *f);
    }
  }
  void operator()(const Region& r) const { add_loops(out, r.loops); }
  void operator()(const Viewport& v) const {
    const double cx = v.center.x, cy = v.center.y, hw = v.width / 2, hh = v.height / 2;
    const double x0 = std::fmin(cx - hw, cx + hw), x1 = std::fmax(cx - hw, cx + hw);
    const double y0 = std::fmin(cy - hh, cy + hh), y1 = std::fmax(cy - hh, cy + hh);
    const Vec2 c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int k = 0; k < 4; ++k) add_line(out, c[k], c[(k + 1) % 4]);
  }
  void operator()(const Image& im) const { out.push_back(point(im.insert)); }
  void operator()(const Wipeout& w) const {
    if (w.boundary.size() < 2) return;
    auto pts = w.boundary;
    const Vec2 first = pts.front(), last = pts.back();
    if (!(first.x == last.x && first.y == last.y)) pts.push_back(first);
    for (std::size_t i = 1; i < pts.size(); ++i) add_line(out, pts[i - 1], pts[i]);
  }
  void operator()(const Table& t) const { out.push_back(point(t.insert)); }
  void operator()(const Tolerance& t) const { out.push_back(point(t.insert)); }
  void operator()(const Unknown&) const {}
};
}  // namespace

std::vector<geom::Curve> entity_curves(const EntityKind& kind) {
  Curves out;
  std::visit(Decompose{out}, kind);
  return out;
}

}  // namespace doc::curves
