#include "engine/select.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/entity/curves.hpp"
#include "doc/extents.hpp"
#include "doc/text_util.hpp"
#include "geom/curve.hpp"

namespace engine {

namespace {

constexpr std::size_t kSamples = 256;

const doc::EntityStore* space_store(const doc::Drawing& d, const std::optional<std::string>& layout) {
  if (!layout) return &d.model;
  for (const auto& l : d.layouts)
    if (doc::iequals(l.name, *layout)) return &l.entities;
  return nullptr;
}

bool excluded(const doc::Entity& e, const std::vector<std::string>& layers) {
  for (const auto& l : layers)
    if (doc::iequals(l, e.common.layer)) return true;
  return false;
}

// The curve as a run of points close enough for picking at tolerance `tol`.
void curve_points(const geom::Curve& c, double tol, std::vector<geom::Vec2>& out, bool& closed) {
  closed = false;
  out.clear();
  if (const auto* s = std::get_if<geom::Segment>(&c)) {
    geom::PathSegment::tessellate(*s, tol, out);
  } else if (const auto* ci = std::get_if<geom::Circle>(&c)) {
    geom::Circle::tessellate(*ci, tol, out);
    closed = true;
  } else if (const auto* el = std::get_if<geom::Ellipse>(&c)) {
    geom::Ellipse::tessellate(*el, tol, out);
  } else if (const auto* sp = std::get_if<geom::Spline>(&c)) {
    const std::size_t p = sp->degree;
    if (sp->knots.size() < p + 2 || sp->control.size() <= p) return;
    const double lo = sp->knots[p];
    const double hi = sp->knots[sp->knots.size() - p - 1];
    for (std::size_t i = 0; i <= kSamples; ++i)
      out.push_back(geom::Curve::point_at(c, lo + (hi - lo) * static_cast<double>(i) / kSamples));
  } else if (const auto* pt = std::get_if<geom::Point>(&c)) {
    out.push_back(pt->p);
  } else if (const auto* poly = std::get_if<geom::Polygon>(&c)) {
    out = poly->points;
    closed = true;
  } else if (const auto* ray = std::get_if<geom::Ray>(&c)) {
    // Long enough to reach any pick in a drawing of sane size.
    constexpr double kReach = 1e12;
    out.push_back(ray->one_sided ? ray->base : ray->base - ray->dir * kReach);
    out.push_back(ray->base + ray->dir * kReach);
  }
}

double distance_to_run(const std::vector<geom::Vec2>& pts, bool closed, geom::Vec2 p) {
  if (pts.size() == 1) return (pts[0] - p).length();
  double best = std::numeric_limits<double>::infinity();
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
    const geom::Vec2 a = pts[i];
    const geom::Vec2 b = pts[(i + 1) % n];
    best = std::fmin(best, (geom::PathSegment::closest_point(a, b, p) - p).length());
  }
  return best;
}

bool segment_touches_box(geom::Vec2 a, geom::Vec2 b, geom::Vec2 lo, geom::Vec2 hi) {
  // Clip the segment against the box (Liang-Barsky).
  double t0 = 0.0, t1 = 1.0;
  const geom::Vec2 d = b - a;
  const double p[4] = {-d.x, d.x, -d.y, d.y};
  const double q[4] = {a.x - lo.x, hi.x - a.x, a.y - lo.y, hi.y - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::fmax(t0, r);
    else t1 = std::fmin(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

bool run_touches_box(const std::vector<geom::Vec2>& pts, bool closed, geom::Vec2 lo, geom::Vec2 hi) {
  const std::size_t n = pts.size();
  if (n == 1) return pts[0].x >= lo.x && pts[0].x <= hi.x && pts[0].y >= lo.y && pts[0].y <= hi.y;
  for (std::size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
    if (segment_touches_box(pts[i], pts[(i + 1) % n], lo, hi)) return true;
  return false;
}

double cross(geom::Vec2 a, geom::Vec2 b) { return a.x * b.y - a.y * b.x; }

bool segments_meet(geom::Vec2 a, geom::Vec2 b, geom::Vec2 c, geom::Vec2 d) {
  const geom::Vec2 r = b - a, s = d - c;
  const double den = cross(r, s);
  if (std::abs(den) <= 1e-14 * r.length() * s.length()) {
    // Parallel: they meet only when collinear and overlapping.
    if (std::abs(cross(c - a, r)) > 1e-9 * std::fmax(r.length(), 1.0)) return false;
    const double rr = r.dot(r);
    if (rr == 0.0) return (a - c).length() <= 1e-9;
    const double t0 = (c - a).dot(r) / rr, t1 = (d - a).dot(r) / rr;
    return std::fmax(t0, t1) >= 0.0 && std::fmin(t0, t1) <= 1.0;
  }
  const double t = cross(c - a, s) / den;
  const double u = cross(c - a, r) / den;
  constexpr double kSlack = 1e-9;
  return t >= -kSlack && t <= 1 + kSlack && u >= -kSlack && u <= 1 + kSlack;
}

bool runs_meet(const std::vector<geom::Vec2>& a, bool a_closed, const std::vector<geom::Vec2>& b, bool b_closed) {
  const std::size_t na = a.size(), nb = b.size();
  if (na == 1 && nb >= 2) {
    for (std::size_t j = 0; j + 1 < nb + (b_closed ? 1 : 0); ++j)
      if (segments_meet(a[0], a[0], b[j], b[(j + 1) % nb])) return true;
    return false;
  }
  for (std::size_t i = 0; i + 1 < na + (a_closed ? 1 : 0); ++i)
    for (std::size_t j = 0; j + 1 < nb + (b_closed ? 1 : 0); ++j)
      if (segments_meet(a[i], a[(i + 1) % na], b[j], b[(j + 1) % nb])) return true;
  return false;
}

bool inside_polygon(const std::vector<geom::Vec2>& poly, geom::Vec2 p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  }
  return in;
}

// Calls `test` with each shown object of the space and its curves as point runs; keeps those it accepts.
template <class Test>
std::vector<doc::Handle> collect(const doc::Drawing& drawing, const std::optional<std::string>& layout,
                                 const std::vector<std::string>& exclude_layers, double tol, Test test) {
  std::vector<doc::Handle> out;
  const doc::EntityStore* store = space_store(drawing, layout);
  if (!store) return out;
  std::vector<std::pair<std::vector<geom::Vec2>, bool>> runs;
  for (const auto& e : *store) {
    if (!drawing.entity_shown(*e) || excluded(*e, exclude_layers)) continue;
    runs.clear();
    for (const auto& c : doc::curves::entity_curves(e->kind)) {
      std::pair<std::vector<geom::Vec2>, bool> run;
      curve_points(c, tol, run.first, run.second);
      if (!run.first.empty()) runs.push_back(std::move(run));
    }
    if (!runs.empty() && test(runs)) out.push_back(e->handle);
  }
  return out;
}

double tolerance_for(const std::vector<geom::Vec2>& pts) {
  geom::Extents box;
  for (auto p : pts) box.include_point(p);
  return box.is_empty() ? 1e-9 : std::fmax(std::fmax(box.max.x - box.min.x, box.max.y - box.min.y) * 1e-3, 1e-9);
}

}  // namespace

std::optional<doc::Handle> pick_entity_at(const doc::Drawing& drawing, const std::optional<std::string>& layout,
                                          const std::vector<std::string>& exclude_layers, geom::Vec2 point,
                                          double half) {
  const doc::EntityStore* store = space_store(drawing, layout);
  if (!store || !point.is_finite() || !(half >= 0)) return std::nullopt;
  std::optional<doc::Handle> best;
  double best_distance = half;
  std::vector<geom::Vec2> pts;
  const double tol = std::fmax(half * 0.1, 1e-9);
  for (const auto& e : *store) {
    if (!drawing.entity_shown(*e) || excluded(*e, exclude_layers)) continue;
    const geom::Extents box = doc::extents::entity_extents(drawing, *e);
    if (box.is_empty() || point.x < box.min.x - half || point.x > box.max.x + half || point.y < box.min.y - half ||
        point.y > box.max.y + half)
      continue;
    const auto curves = doc::curves::entity_curves(e->kind);
    // Objects drawn as text or blocks are picked anywhere on their box.
    const bool box_pick =
        curves.empty() || (std::holds_alternative<geom::Point>(curves.front()) && box.max.x > box.min.x);
    double d = box_pick ? 0.0 : std::numeric_limits<double>::infinity();
    for (const auto& c : curves) {
      bool closed = false;
      curve_points(c, tol, pts, closed);
      if (!pts.empty()) d = std::fmin(d, distance_to_run(pts, closed, point));
    }
    // Later objects lie on top: they win ties.
    if (d <= best_distance) {
      best_distance = d;
      best = e->handle;
    }
  }
  return best;
}

namespace select {

std::vector<doc::Handle> by_window(const doc::Drawing& drawing, const std::optional<std::string>& layout,
                                   const std::vector<std::string>& exclude_layers, geom::Vec2 min, geom::Vec2 max,
                                   bool crossing) {
  std::vector<doc::Handle> out;
  const doc::EntityStore* store = space_store(drawing, layout);
  if (!store) return out;
  std::vector<geom::Vec2> pts;
  const double tol = std::fmax(std::fmax(max.x - min.x, max.y - min.y) * 1e-3, 1e-9);
  for (const auto& e : *store) {
    if (!drawing.entity_shown(*e) || excluded(*e, exclude_layers)) continue;
    const geom::Extents box = doc::extents::entity_extents(drawing, *e);
    if (box.is_empty()) continue;
    const bool inside = box.min.x >= min.x && box.max.x <= max.x && box.min.y >= min.y && box.max.y <= max.y;
    bool hit = inside;
    if (!hit && crossing && box.min.x <= max.x && box.max.x >= min.x && box.min.y <= max.y && box.max.y >= min.y) {
      const auto curves = doc::curves::entity_curves(e->kind);
      if (curves.empty() || std::holds_alternative<geom::Point>(curves.front())) hit = true;
      for (const auto& c : curves) {
        if (hit) break;
        bool closed = false;
        curve_points(c, tol, pts, closed);
        hit = !pts.empty() && run_touches_box(pts, closed, min, max);
      }
    }
    if (hit) out.push_back(e->handle);
  }
  return out;
}

std::vector<doc::Handle> by_fence(const doc::Drawing& drawing, const std::optional<std::string>& layout,
                                  const std::vector<std::string>& exclude_layers, const std::vector<geom::Vec2>& points) {
  if (points.size() < 2) return {};
  return collect(drawing, layout, exclude_layers, tolerance_for(points), [&](const auto& runs) {
    return std::any_of(runs.begin(), runs.end(), [&](const auto& r) { return runs_meet(r.first, r.second, points, false); });
  });
}

std::vector<doc::Handle> by_polygon(const doc::Drawing& drawing, const std::optional<std::string>& layout,
                                    const std::vector<std::string>& exclude_layers,
                                    const std::vector<geom::Vec2>& polygon, bool crossing) {
  if (polygon.size() < 3) return {};
  return collect(drawing, layout, exclude_layers, tolerance_for(polygon), [&](const auto& runs) {
    bool all_inside = true;
    for (const auto& [pts, closed] : runs) {
      const bool touches = runs_meet(pts, closed, polygon, true);
      const bool any_in = std::any_of(pts.begin(), pts.end(), [&](geom::Vec2 p) { return inside_polygon(polygon, p); });
      if (crossing && (touches || any_in)) return true;
      if (touches || !std::all_of(pts.begin(), pts.end(), [&](geom::Vec2 p) { return inside_polygon(polygon, p); }))
        all_inside = false;
    }
    return !crossing && all_inside;
  });
}

}  // namespace select
}  // namespace engine
