#include "trim_extend_curves.hpp"

#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"
#include "geom/ellipse.hpp"
#include "geom/intersect.hpp"

namespace engine::trimextend {

using geom::Vec2;

namespace {

constexpr double kEps = 1e-9;

double norm(double a) { return geom::normalize_angle(a); }

geom::Ellipse whole(const doc::Ellipse& e) { return {e.center.xy(), e.major.xy(), e.ratio, 0.0, geom::kTwoPi}; }

bool is_full(const doc::Ellipse& e) {
  const double s = norm(e.end - e.start);
  return s <= kEps || s >= geom::kTwoPi - kEps;
}

// Parameters where the whole ellipse meets the edges (the edges extended when asked).
std::vector<double> crossings(const doc::Ellipse& e, const std::vector<geom::PathSegment>& edges, bool extend_edges) {
  const geom::Ellipse g = whole(e);
  std::vector<Vec2> pts;
  geom::Ellipse::tessellate(g, 1e-7 * std::max(1.0, e.major.xy().length()), pts);
  std::vector<double> out;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const geom::PathSegment chord = geom::Line{pts[i - 1], pts[i]};
    for (const auto& edge : edges)
      for (const Vec2 p : geom::curves::intersections(chord, edge, extend_edges)) {
        if ((geom::PathSegment::closest_point(chord, p) - p).length() > kEps * std::max(1.0, p.length())) continue;
        const double t = norm(geom::Ellipse::param_of_point(g, p));
        if (std::none_of(out.begin(), out.end(), [&](double x) { return std::fabs(x - t) <= 1e-7; })) out.push_back(t);
      }
  }
  return out;
}

doc::Ellipse with_params(const doc::Ellipse& e, double s, double t) {
  doc::Ellipse out = e;
  out.start = norm(s);
  out.end = norm(t);
  return out;
}

}  // namespace

CmdResult<std::vector<doc::EntityKind>> trim_ellipse(const doc::Ellipse& e, Vec2 pick,
                                                     const std::vector<geom::PathSegment>& edges, bool extend_edges) {
  const auto cuts = crossings(e, edges, extend_edges);
  const double at = norm(geom::Ellipse::param_of_point(whole(e), pick));
  if (is_full(e)) {
    if (cuts.size() < 2)
      return std::unexpected(CommandError::message("Ellipse must intersect cutting edges at two or more points."));
    double after = geom::kTwoPi, before = geom::kTwoPi, hi = 0, lo = 0;
    for (const double c : cuts) {
      const double fwd = norm(c - at), back = norm(at - c);
      if (fwd <= kEps || back <= kEps) return std::unexpected(CommandError::message("The pick is on the cut: nothing to trim."));
      if (fwd < after) after = fwd, hi = c;
      if (back < before) before = back, lo = c;
    }
    return std::vector<doc::EntityKind>{with_params(e, hi, lo)};
  }
  const double sweep = norm(e.end - e.start);
  std::vector<double> inside;
  for (const double c : cuts)
    if (const double r = norm(c - e.start); r > kEps && r < sweep - kEps) inside.push_back(r);
  if (inside.empty()) return std::unexpected(CommandError::message("Object does not intersect a cutting edge."));
  double rp = norm(at - e.start);
  if (rp > sweep) rp = rp > sweep + (geom::kTwoPi - sweep) / 2 ? 0.0 : sweep;
  std::optional<double> lo, hi;
  for (const double r : inside) {
    if (std::fabs(r - rp) <= kEps) return std::unexpected(CommandError::message("The pick is on the cut: nothing to trim."));
    if (r < rp && (!lo || r > *lo)) lo = r;
    if (r > rp && (!hi || r < *hi)) hi = r;
  }
  std::vector<doc::EntityKind> out;
  if (lo) out.push_back(with_params(e, e.start, e.start + *lo));
  if (hi) out.push_back(with_params(e, e.start + *hi, e.end));
  return out;
}

CmdResult<doc::EntityKind> extend_ellipse(const doc::Ellipse& e, Vec2 pick, const std::vector<geom::PathSegment>& edges,
                                          bool extend_edges) {
  if (is_full(e)) return std::unexpected(CommandError::message("Cannot extend a closed ellipse."));
  const geom::Ellipse g{e.center.xy(), e.major.xy(), e.ratio, e.start, e.end};
  const bool at_end = (geom::Ellipse::point_at(g, e.end) - pick).length() <= (geom::Ellipse::point_at(g, e.start) - pick).length();
  const double gap = geom::kTwoPi - norm(e.end - e.start);
  std::optional<double> best;
  for (const double c : crossings(e, edges, extend_edges)) {
    const double delta = at_end ? norm(c - e.end) : norm(e.start - c);
    if (delta > kEps && delta < gap - kEps && (!best || delta < *best)) best = delta;
  }
  if (!best) return std::unexpected(CommandError::message("Object does not intersect an edge."));
  return at_end ? with_params(e, e.start, e.end + *best) : with_params(e, e.start - *best, e.end);
}

}  // namespace engine::trimextend
