#include "doc/entity/mline.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <numbers>
#include <numeric>

namespace doc::mline {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool total_less(double a, double b) { return std::strong_order(a, b) == std::strong_ordering::less; }

Vec2 at_or(const std::vector<Vec2>& v, std::size_t i) { return i < v.size() ? v[i] : Vec2{1.0, 0.0}; }

double angle_in_turn(Vec2 v) {
  double a = std::atan2(v.y, v.x);
  if (!std::isfinite(a)) return 0.0;
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

// The cap vector at an open end: the direction turned by the cap angle, scaled to reach the offset line.
Vec2 end_miter(Vec2 d, double alpha) {
  const double s = std::sin(alpha), c = std::cos(alpha);
  if (std::fabs(s) < 1e-6) return {-d.y, d.x};
  return {(c * d.x - s * d.y) / s, (c * d.y + s * d.x) / s};
}

}  // namespace

MLine new_(const MLineStyle& style, const std::vector<Vec2>& points, bool closed, MLineJustification justification,
           double scale) {
  MLine m;
  m.style = style.name;
  m.def = style;
  m.scale = scale;
  m.justification = justification;
  m.closed = closed;
  m.vertices.reserve(points.size());
  for (Vec2 p : points) m.vertices.push_back({Vec3::from_xy(p), {}});
  return m;
}

std::vector<double> element_offsets(const MLine& m) {
  const auto& els = m.def.elements;
  const double s = std::isfinite(m.scale) ? m.scale : 1.0;
  double base = 0.0;
  if (m.justification == MLineJustification::Top) {
    base = -1e12;
    for (const auto& e : els) {
      if (!std::isnan(e.offset)) base = std::max(base, e.offset);
    }
  } else if (m.justification == MLineJustification::Bottom) {
    base = 1e12;
    for (const auto& e : els) {
      if (!std::isnan(e.offset)) base = std::min(base, e.offset);
    }
  }
  std::vector<double> out;
  out.reserve(els.size());
  for (const auto& e : els) out.push_back((e.offset - base) * s);
  return out;
}

std::vector<Vec2> segment_directions(const MLine& m) {
  const std::size_t n = m.vertices.size();
  if (n < 2) return {};
  const std::size_t count = m.closed ? n : n - 1;
  std::vector<Vec2> dirs;
  dirs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Vec2 d = m.vertices[(i + 1) % n].p.xy() - m.vertices[i].p.xy();
    const double len = d.length();
    dirs.push_back(len > 1e-9 ? d / len : Vec2{});
  }
  return dirs;
}

std::vector<Vec2> miters(const MLine& m) {
  const std::size_t n = m.vertices.size();
  const std::vector<Vec2> dirs = segment_directions(m);
  const std::size_t count = dirs.size();
  auto nonzero = [](Vec2 d) { return d.x != 0.0 || d.y != 0.0; };

  // Zero-length segments take the nearest real direction before (forward fill) or after (backward fill).
  std::vector<Vec2> fwd(count, Vec2{1.0, 0.0}), bwd(count, Vec2{1.0, 0.0});
  const auto first = std::find_if(dirs.begin(), dirs.end(), nonzero);
  if (first != dirs.end()) {
    const auto last = std::find_if(dirs.rbegin(), dirs.rend(), nonzero);
    Vec2 cur = *last;
    for (std::size_t j = 0; j < count; ++j) {
      if (nonzero(dirs[j])) cur = dirs[j];
      fwd[j] = cur;
    }
    cur = *first;
    for (std::size_t j = count; j-- > 0;) {
      if (nonzero(dirs[j])) cur = dirs[j];
      bwd[j] = cur;
    }
  }

  std::vector<Vec2> out(n, Vec2{0.0, 1.0});
  if (count == 0) return out;
  for (std::size_t i = 0; i < n; ++i) {
    if (!m.closed && i == 0) {
      out[i] = end_miter(at_or(bwd, 0), m.def.start_caps.angle);
    } else if (!m.closed && i == n - 1) {
      out[i] = end_miter(at_or(fwd, i - 1), std::numbers::pi - m.def.end_caps.angle);
    } else {
      const Vec2 a = at_or(fwd, (i + count - 1) % count);
      const Vec2 b = at_or(bwd, i % count);
      const Vec2 w = a + b;
      const double t = w.length();
      if (t > 1e-9) {
        const Vec2 u = Vec2{-w.y, w.x} / t;
        const double c = std::max(a.x * u.y - a.y * u.x, 0.05);
        out[i] = u / c;
      } else {
        out[i] = {-a.y, a.x};
      }
    }
  }
  return out;
}

MLineGeometry geometry(const MLine& m) {
  MLineGeometry g;
  const std::size_t n = m.vertices.size();
  if (n < 2) return g;
  for (const auto& v : m.vertices) {
    if (!std::isfinite(v.p.x) || !std::isfinite(v.p.y)) return g;
  }
  const std::vector<Vec2> mit = miters(m);
  const std::vector<double> offs = element_offsets(m);
  const std::size_t elements = offs.size();
  auto point = [&](std::size_t e, std::size_t i) { return m.vertices[i].p.xy() + mit[i] * offs[e]; };

  const std::size_t count = m.closed ? n : n - 1;
  struct Interval {
    double lo, hi;
  };
  for (std::size_t j = 0; j < count; ++j) {
    for (std::size_t e = 0; e < elements; ++e) {
      const Vec2 a = point(e, j), b = point(e, (j + 1) % n);
      const double len = (b - a).length();
      if (!(len > 1e-12)) continue;
      std::vector<Interval> cuts;
      for (const auto& c : m.vertices[j].cuts) {
        if (c.element != e || !std::isfinite(c.start) || !std::isfinite(c.end)) continue;
        const double lo = std::max(std::min(c.start, c.end), 0.0);
        const double hi = std::min(std::max(c.start, c.end), len);
        if (lo < hi) cuts.push_back({lo, hi});
      }
      std::stable_sort(cuts.begin(), cuts.end(), [](const Interval& x, const Interval& y) { return total_less(x.lo, y.lo); });
      const Vec2 step = (b - a) / len;
      auto emit = [&](double s0, double s1) { g.segments.push_back({a + step * s0, e, a + step * s1}); };
      double v = 0.0;
      for (const auto& c : cuts) {
        if (c.lo > v + 1e-12) emit(v, c.lo);
        v = std::max(v, c.hi);
      }
      if (len > v + 1e-12) emit(v, len);
    }
  }
  if (elements == 0) return g;

  // Elements from the largest offset to the smallest: S[0] is the outer left line, S[k] the outer right one.
  std::vector<std::size_t> order(elements);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return total_less(offs[y], offs[x]); });
  const std::size_t k = elements - 1;
  auto sorted_point = [&](std::size_t e, std::size_t i) { return point(order[e], i); };

  auto cap = [&](const MLineCaps& caps, std::size_t i, bool at_start) {
    if (caps.line && k >= 1) g.caps.push_back(geom::Line{sorted_point(0, i), sorted_point(k, i)});
    for (std::size_t o = 0; o < (k + 1) / 2; ++o) {
      if (o == 0 ? !caps.outer_arc : !caps.inner_arcs) continue;
      const Vec2 p = sorted_point(o, i), q = sorted_point(k - o, i);
      const double r = std::hypot(q.x * 0.5 - p.x * 0.5, q.y * 0.5 - p.y * 0.5);
      if (!(r > 1e-12)) continue;
      const Vec2 c = Vec2::midpoint(p, q);
      const double ap = angle_in_turn(p - c), aq = angle_in_turn(q - c);
      geom::ArcSegment arc;
      arc.center = c;
      arc.radius = r;
      arc.start = at_start ? ap : aq;
      arc.end = at_start ? aq : ap;
      arc.ccw = at_start;
      g.caps.push_back(arc);
    }
  };
  if (!m.closed) {
    if (!m.no_start_caps) cap(m.def.start_caps, 0, true);
    if (!m.no_end_caps) cap(m.def.end_caps, n - 1, false);
  }
  if (m.def.joints && k >= 1) {
    const std::size_t from = m.closed ? 0 : 1;
    const std::size_t to = m.closed ? n : n - 1;
    for (std::size_t i = from; i < to; ++i) g.caps.push_back(geom::Line{sorted_point(0, i), sorted_point(k, i)});
  }
  if (m.def.fill) {
    std::vector<Vec2> left, right;
    for (std::size_t i = 0; i < n; ++i) {
      left.push_back(sorted_point(0, i));
      right.push_back(sorted_point(k, i));
    }
    if (m.closed) {
      g.fill.push_back(std::move(left));
      g.fill.push_back(std::move(right));
    } else {
      left.insert(left.end(), right.rbegin(), right.rend());
      g.fill.push_back(std::move(left));
    }
  }
  return g;
}

std::vector<geom::Segment> curves(const MLine& m) {
  MLineGeometry g = geometry(m);
  std::vector<geom::Segment> out;
  out.reserve(g.segments.size() + g.caps.size());
  for (const auto& s : g.segments) out.push_back(geom::Line{s.start, s.end});
  for (auto& c : g.caps) out.push_back(std::move(c));
  return out;
}

}  // namespace doc::mline
