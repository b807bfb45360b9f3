#include "geom/polyline.hpp"

#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"

namespace geom::polyline {

namespace {

// The vertex pairs of the polyline's segments, in order.
template <class F>
void for_each_pair(const std::vector<PolyVertex>& v, bool closed, F&& f) {
  const std::size_t n = v.size();
  if (n == 0) return;
  for (std::size_t i = 0; i + 1 < n; ++i) f(i, i + 1);
  if (closed) f(n - 1, 0);
}

// Signed sweep of a bulge arc: positive counter-clockwise.
double signed_sweep(const ArcSegment& a) {
  const double s = Arc::sweep(a);
  return a.ccw ? s : -s;
}

}  // namespace

BulgePolyline from_points(const std::vector<Vec2>& points, bool closed) {
  BulgePolyline pl;
  pl.closed = closed;
  pl.vertices.reserve(points.size());
  for (Vec2 p : points) pl.vertices.push_back(PolyVertex{p, 0.0, 0.0, 0.0});
  return pl;
}

std::vector<PathSegment> segments(const std::vector<PolyVertex>& v, bool closed) {
  std::vector<PathSegment> out;
  out.reserve(v.size());
  for_each_pair(v, closed, [&](std::size_t i, std::size_t j) {
    const Vec2 a = v[i].p, b = v[j].p;
    const double chord = (a - b).length();
    if (chord <= 1e-9 && std::fabs(v[i].bulge) < 1e-12) return;
    if (auto arc = bulge::arc(a, b, v[i].bulge)) {
      out.emplace_back(*arc);
    } else {
      out.emplace_back(Line{a, b});
    }
  });
  return out;
}

std::vector<PathSegment> segments(const BulgePolyline& pl) { return segments(pl.vertices, pl.closed); }

std::vector<Vec2> tessellate(const BulgePolyline& pl, double tol, std::size_t& budget) {
  std::vector<Vec2> out;
  std::vector<Vec2> pts;
  for (const PathSegment& s : segments(pl)) {
    pts.clear();
    if (budget > 0) {
      PathSegment::tessellate(s, tol, pts);
      budget -= std::min(budget, pts.size());
    } else {
      pts.push_back(PathSegment::start_point(s));
      pts.push_back(PathSegment::end_point(s));
    }
    std::size_t first = 0;
    if (!out.empty() && !pts.empty() && (pts.front() - out.back()).length() <= 1e-9) first = 1;
    out.insert(out.end(), pts.begin() + static_cast<std::ptrdiff_t>(first), pts.end());
  }
  if (out.empty() && !pl.vertices.empty()) out.push_back(pl.vertices.front().p);
  return out;
}

std::vector<Vec2> tessellate(const std::vector<PolyVertex>& vertices, bool closed, double tol, std::size_t budget) {
  BulgePolyline pl{vertices, closed};
  return tessellate(pl, tol, budget);
}

double length(const std::vector<PolyVertex>& vertices, bool closed) {
  double sum = 0.0;
  for (const PathSegment& s : segments(vertices, closed)) sum += PathSegment::length(s);
  return sum;
}

double length(const BulgePolyline& pl) { return length(pl.vertices, pl.closed); }

double area(const std::vector<PolyVertex>& v, bool closed) {
  const std::size_t n = v.size();
  if (n == 0) return 0.0;
  const Vec2 p0 = v[0].p;
  double twice = 0.0;
  auto arc_term = [&](std::size_t i, std::size_t j) {
    if (auto a = bulge::arc(v[i].p, v[j].p, v[i].bulge)) {
      const double th = signed_sweep(*a);
      twice += a->radius * a->radius * (th - std::sin(th));
    }
  };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    twice += (v[i].p - p0).cross(v[i + 1].p - p0);
    arc_term(i, i + 1);
  }
  if (closed) arc_term(n - 1, 0);
  return twice * 0.5;
}

double signed_area(const BulgePolyline& pl) { return area(pl.vertices, pl.closed); }

Extents bounds(const std::vector<PolyVertex>& vertices, bool closed) {
  Extents box;
  for (const PolyVertex& v : vertices) box.include_point(v.p);
  for (const PathSegment& s : segments(vertices, closed)) {
    Extents sb;
    if (const ArcSegment* a = s.arc()) {
      sb = Arc::bounds(*a);
    } else {
      const Line& l = *s.line();
      sb.min = {std::fmin(l.start.x, l.end.x), std::fmin(l.start.y, l.end.y)};
      sb.max = {std::fmax(l.start.x, l.end.x), std::fmax(l.start.y, l.end.y)};
    }
    if (sb.is_empty()) continue;
    box = box.is_empty() ? sb : Extents::united(box, sb);
  }
  return box;
}

Extents bounds(const BulgePolyline& pl) { return bounds(pl.vertices, pl.closed); }

std::optional<Vec2> centroid(const BulgePolyline& pl) {
  const auto& v = pl.vertices;
  const std::size_t n = v.size();
  if (n == 0) return std::nullopt;
  const Vec2 c = v[0].p;
  double area_sum = 0.0;
  Vec2 moment;
  auto arc_term = [&](std::size_t i, std::size_t j) {
    const auto a = bulge::arc(v[i].p, v[j].p, v[i].bulge);
    if (!a) return;
    const double r = a->radius;
    const double th = Arc::sweep(*a);
    double As = r * r * (th - std::sin(th)) / 2.0;
    if (!(As > 0.0)) return;
    const double m = sweep_of(a->start, a->end) <= 1e-9 ? kPi : a->start + th / 2.0;
    const Vec2 w{r * std::cos(m), r * std::sin(m)};
    const double wl = w.length();
    const Vec2 u = wl > 1e-9 ? w / wl : Vec2{};
    const double s = std::sin(th / 2.0);
    const double d = 4.0 * r * s * s * s / (3.0 * (th - std::sin(th)));
    if (!a->ccw) As = -As;
    area_sum += As;
    moment += (u * d + (a->center - c)) * As;
  };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Vec2 a = v[i].p - c, b = v[i + 1].p - c;
    const double At = a.cross(b) / 2.0;
    area_sum += At;
    moment += (a + b) * (At / 3.0);
    arc_term(i, i + 1);
  }
  if (pl.closed) arc_term(n - 1, 0);
  double L = 0.0;
  for (const PolyVertex& pv : v) L = std::max(L, (pv.p - c).length());
  if (std::isfinite(area_sum) && std::fabs(area_sum) > 1e-12 * L * L) return c + moment / area_sum;
  return std::nullopt;
}

}  // namespace geom::polyline
