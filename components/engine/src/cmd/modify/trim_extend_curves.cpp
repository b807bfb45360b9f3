#include "trim_extend_curves.hpp"

#include <algorithm>
#include <cmath>

#include "geom/angle.hpp"
#include "geom/ellipse.hpp"
#include "engine/cmd/modify/spline_param.hpp"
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

namespace {

// The edge's signed distance function of a point: across a line, or from a circle.
double signed_side(const geom::PathSegment& edge, Vec2 q) {
  if (const auto* a = edge.arc()) return (q - a->center).length() - a->radius;
  const auto& l = *edge.line();
  const Vec2 d = l.end - l.start;
  return d.cross(q - l.start) / std::max(d.length(), 1e-300);
}

// Parameters where the spline crosses the edges: chords of 512 equal parameter steps, refined by
// bisection where the edge's side changes.
std::vector<double> spline_crossings(const geom::Spline& s, double t0, double t1,
                                     const std::vector<geom::PathSegment>& edges, bool extend_edges) {
  constexpr int kSteps = 512;
  std::vector<double> out;
  auto at = [&](double t) { return geom::Spline::point_at(s, t, t0, t1); };
  for (int k = 0; k < kSteps; ++k) {
    const double ta = t0 + (t1 - t0) * k / kSteps, tb = t0 + (t1 - t0) * (k + 1) / kSteps;
    const Vec2 a = at(ta), b = at(tb);
    const geom::PathSegment chord = geom::Line{a, b};
    for (const auto& edge : edges)
      for (const Vec2 x : geom::curves::intersections(chord, edge, extend_edges)) {
        if ((geom::PathSegment::closest_point(chord, x) - x).length() > kEps * std::max(1.0, x.length())) continue;
        const double len2 = (b - a).length_sq();
        const double f = len2 <= 1e-18 ? 0.0 : std::clamp((x - a).dot(b - a) / len2, 0.0, 1.0);
        double t = ta + f * (tb - ta);
        double lo = ta, hi = tb, flo = signed_side(edge, a), fhi = signed_side(edge, b);
        if (std::isfinite(flo) && std::isfinite(fhi) && flo * fhi <= 0) {
          for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2, fm = signed_side(edge, at(mid));
            if (flo * fm <= 0) hi = mid;
            else lo = mid, flo = fm;
          }
          t = (lo + hi) / 2;
        }
        out.push_back(t);
      }
  }
  return out;
}

CommandError message(const char* text) { return CommandError::message(text); }

}  // namespace

CmdResult<std::vector<doc::EntityKind>> trim_spline(const doc::Spline& s, Vec2 pick,
                                                    const std::vector<geom::PathSegment>& edges, bool extend_edges) {
  if (!spline_param::valid(s)) return std::unexpected(message("Invalid spline."));
  const auto [t0, t1] = spline_param::domain(s);
  const double span = t1 - t0;
  std::vector<double> found = spline_crossings(s, t0, t1, edges, extend_edges), cuts;
  std::erase_if(found, [&](double t) { return !(t > t0 + 1e-9 * span && t < t1 - 1e-9 * span); });
  std::sort(found.begin(), found.end());
  for (double t : found)
    if (cuts.empty() || t - cuts.back() > 1e-9) cuts.push_back(t);
  const double g = spline_param::nearest(s, pick);
  auto piece = [&](double a, double b) -> std::optional<doc::Spline> {
    auto part = geom::Spline::trimmed(s, a, b);
    if (part) part->closed = false;
    return part;
  };
  std::vector<doc::EntityKind> out;
  if (!s.closed) {
    double lo = t0, hi = t1;
    for (double c : cuts) {
      if (c < g) lo = c;
      if (c > g && hi == t1) hi = c;
    }
    if (lo == t0 && hi == t1) return std::unexpected(message("Object does not intersect a cutting edge."));
    if (t0 < lo)
      if (auto p = piece(t0, lo)) out.push_back(std::move(*p));
    if (hi < t1)
      if (auto p = piece(hi, t1)) out.push_back(std::move(*p));
    return out;
  }
  if (cuts.size() < 2)
    return std::unexpected(message("Spline must intersect cutting edges at two or more points."));
  std::optional<doc::Spline> result;
  if (g > cuts.front() && g < cuts.back()) {
    double lo = cuts.front(), hi = cuts.back();
    for (double c : cuts) {
      if (c < g) lo = c;
      if (c > g && hi == cuts.back()) hi = c;
    }
    auto tail = piece(hi, t1), head = piece(t0, lo);
    if (tail && head) result = geom::Spline::joined(*tail, *head);
  } else {
    result = piece(cuts.front(), cuts.back());
  }
  if (!result) return std::unexpected(message("Cannot trim that spline."));
  result->closed = false;
  out.push_back(std::move(*result));
  return out;
}

CmdResult<doc::EntityKind> extend_spline(const doc::Spline& s, Vec2 pick, const std::vector<geom::PathSegment>& edges,
                                         bool extend_edges) {
  if (s.closed) return std::unexpected(message("Cannot extend a closed spline."));
  if (!spline_param::valid(s)) return std::unexpected(message("Invalid spline."));
  const auto [t0, t1] = spline_param::domain(s);
  const Vec2 start = geom::Spline::point_at(s, t0), end = geom::Spline::point_at(s, t1);
  const bool at_end = (end - pick).length() <= (start - pick).length();
  const Vec2 q = at_end ? end : start;
  const Vec2 tangent = geom::Spline::unit_tangent_at(s, at_end ? t1 : t0) * (at_end ? 1.0 : -1.0);
  if (!(tangent.length() > 0)) return std::unexpected(message("The spline has no direction at that end."));
  const geom::PathSegment ray = geom::Line{q, q + tangent * 1e8};
  std::optional<double> reach;
  for (const auto& edge : edges)
    for (const Vec2 x : geom::curves::intersections(ray, edge, extend_edges)) {
      if ((geom::PathSegment::closest_point(ray, x) - x).length() > kEps * std::max(1.0, x.length())) continue;
      const double j = (x - q).dot(tangent);
      if (j > 1e-9 && (!reach || j < *reach)) reach = j;
    }
  if (!reach) return std::unexpected(message("Object does not intersect an edge."));
  auto longer = geom::Spline::extended(s, at_end, *reach);
  if (!longer) return std::unexpected(message("Cannot extend that spline."));
  return doc::EntityKind{std::move(*longer)};
}

}  // namespace engine::trimextend
