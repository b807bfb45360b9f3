// The geometry of polyline editing: fitted arcs, spline curves, reversal, conversion and breaks.
#include <cmath>
#include <numbers>

#include "engine/cmd/arrays/path_walk.hpp"
#include "engine/cmd/pedit/pedit.hpp"
#include "engine/ops.hpp"

namespace engine::pedit {

namespace {

using geom::PolyVertex;
using geom::Vec2;

double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

Vec2 unit_or(Vec2 v, Vec2 fallback) {
  const double n = v.length();
  return n > 1e-12 && std::isfinite(n) ? Vec2{v.x / n, v.y / n} : fallback;
}

double bulge_between(Vec2 tangent, Vec2 chord, bool negate) {
  if (chord.length() < 1e-9 || tangent.length() == 0) return 0.0;
  const double angle = std::atan2(cross(tangent, chord), dot(tangent, chord));
  const double b = (negate ? -1 : 1) * std::tan(angle / 2);
  return std::isfinite(b) ? b : 0.0;
}

}  // namespace

geom::Vec2 default_tangent(std::size_t i, const std::vector<PolyVertex>& v, bool closed) {
  const std::size_t n = v.size();
  Vec2 d;
  if (closed) {
    d = v[(i + 1) % n].p - v[(i + n - 1) % n].p;
  } else if (i == 0) {
    d = v[1].p - v[0].p;
  } else if (i + 1 >= n) {
    d = v[n - 1].p - v[n - 2].p;
  } else {
    d = v[i + 1].p - v[i - 1].p;
  }
  if (d.length() <= 1e-9) return {1, 0};
  return unit_or(d, {1, 0});
}

geom::Vec2 fit_tangent(std::size_t i, const std::vector<PolyVertex>& v, bool closed,
                       const std::vector<std::optional<Vec2>>& tangents) {
  if (i < tangents.size() && tangents[i]) return *tangents[i];
  const std::size_t n = v.size();
  if (closed || (i > 0 && i + 1 < n)) return default_tangent(i, v, closed);
  // An open end: the neighbour's tangent mirrored about the end chord.
  const bool first = i == 0;
  const Vec2 b = default_tangent(first ? 1 : n - 2, v, closed);
  const Vec2 f = unit_or(first ? v[1].p - v[0].p : v[n - 1].p - v[n - 2].p, {1, 0});
  const double k = 2 * dot(b, f);
  const Vec2 m{k * f.x - b.x, k * f.y - b.y};
  return m.length() < 1e-12 ? f : unit_or(m, f);
}

std::vector<PolyVertex> fit_curve(const std::vector<PolyVertex>& v, bool closed,
                                  const std::vector<std::optional<Vec2>>& tangents) {
  const std::size_t n = v.size();
  if (n <= 2) {
    std::vector<PolyVertex> out = v;
    for (auto& x : out) x.bulge = 0;
    return out;
  }
  std::vector<PolyVertex> out;
  out.reserve(2 * n);
  const std::size_t spans = closed ? n : n - 1;
  for (std::size_t i = 0; i < spans; ++i) {
    const PolyVertex& a = v[i];
    const PolyVertex& b = v[(i + 1) % n];
    const Vec2 t0 = fit_tangent(i, v, closed, tangents);
    const Vec2 t1 = fit_tangent((i + 1) % n, v, closed, tangents);
    const Vec2 d = b.p - a.p;
    const double t = 2 * (1 - dot(t0, t1));
    const double vv = dot(d, Vec2{t0.x + t1.x, t0.y + t1.y});
    const double dd = dot(d, d);
    double w;
    if (std::abs(t) < 1e-12) {
      const double dt1 = dot(d, t1);
      w = std::abs(dt1) < 1e-12 ? std::sqrt(dd) / 2 : dd / (4 * dt1);
    } else {
      w = (std::sqrt(std::max(t * dd + vv * vv, 0.0)) - vv) / t;
    }
    const Vec2 j{(a.p.x + b.p.x + w * (t0.x - t1.x)) / 2, (a.p.y + b.p.y + w * (t0.y - t1.y)) / 2};
    out.push_back(PolyVertex{a.p, bulge_between(t0, j - a.p, false), a.start_width, a.end_width});
    out.push_back(PolyVertex{j, bulge_between(Vec2{-t1.x, -t1.y}, j - b.p, true), a.end_width, a.end_width});
  }
  if (!closed) out.push_back(PolyVertex{v[n - 1].p, 0, 0, 0});
  return out;
}

std::vector<PolyVertex> spline_curve(const std::vector<PolyVertex>& v, bool closed, std::int64_t segments) {
  const std::size_t n = v.size();
  if (n <= 2) return v;
  const std::size_t s = static_cast<std::size_t>(std::clamp<std::int64_t>(segments, 1, 64));
  const std::size_t m = n > kMaxVertices ? 1 : std::min(s, std::max<std::size_t>(1, kMaxVertices / n));
  std::vector<PolyVertex> out;
  if (closed) {
    out.reserve(n * m);
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 p0 = v[(i + n - 1) % n].p, p1 = v[i].p, p2 = v[(i + 1) % n].p, p3 = v[(i + 2) % n].p;
      for (std::size_t j = 0; j < m; ++j) {
        const double t = static_cast<double>(j) / static_cast<double>(m);
        const double b0 = (1 - t) * (1 - t) * (1 - t) / 6;
        const double b1 = (3 * t * t * t - 6 * t * t + 4) / 6;
        const double b2 = (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6;
        const double b3 = t * t * t / 6;
        out.push_back(PolyVertex{{b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y}});
      }
    }
    return out;
  }
  std::vector<Vec2> control;
  control.reserve(n);
  for (const auto& x : v) control.push_back(x.p);
  const geom::Spline spline = geom::Spline::clamped_uniform(control, std::min<std::uint64_t>(3, n - 1));
  const std::size_t count = std::min(m * (n - 1), kMaxVertices);
  out.reserve(count + 1);
  for (std::size_t k = 0; k <= count; ++k)
    out.push_back(PolyVertex{geom::Spline::point_at(spline, static_cast<double>(k) / static_cast<double>(count))});
  return out;
}

doc::LwPolyline reversed(doc::LwPolyline pl) {
  const auto& old = pl.vertices;
  const std::size_t n = old.size();
  if (n <= 1) return pl;
  std::vector<PolyVertex> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    out[k].p = old[n - 1 - k].p;
    if (!pl.closed && k == n - 1) continue;
    const PolyVertex& seg = old[(2 * n - 2 - k) % n];
    out[k].bulge = -seg.bulge;
    out[k].start_width = seg.end_width;
    out[k].end_width = seg.start_width;
  }
  pl.vertices = std::move(out);
  return pl;
}

std::optional<doc::LwPolyline> polyline_from_entity(const doc::EntityKind& kind) {
  if (const auto* pl = std::get_if<doc::LwPolyline>(&kind)) return *pl;
  doc::LwPolyline out;
  if (const auto* l = std::get_if<doc::Line>(&kind)) {
    out.vertices = {PolyVertex{{l->a.x, l->a.y}}, PolyVertex{{l->b.x, l->b.y}}};
    return out;
  }
  if (const auto* a = std::get_if<doc::Arc>(&kind)) {
    double sweep = std::fmod(a->end - a->start, 2 * std::numbers::pi);
    if (sweep <= 0) sweep += 2 * std::numbers::pi;
    const Vec2 c{a->center.x, a->center.y};
    const Vec2 s{c.x + a->radius * std::cos(a->start), c.y + a->radius * std::sin(a->start)};
    const Vec2 e{c.x + a->radius * std::cos(a->end), c.y + a->radius * std::sin(a->end)};
    out.vertices = {PolyVertex{s, std::tan(sweep / 4)}, PolyVertex{e}};
    if (!s.is_finite() || !e.is_finite()) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

std::vector<PolyVertex> segments_to_polyline(const EntityPath& path) {
  std::vector<PolyVertex> out;
  for (const auto& piece : path.segments) {
    PolyVertex v{geom::PathSegment::start_point(piece)};
    if (const auto* a = piece.arc()) v.bulge = (a->ccw ? 1 : -1) * std::tan(pathwalk::arc_sweep(*a) / 4);
    out.push_back(v);
  }
  if (!path.closed && !path.segments.empty()) out.push_back(PolyVertex{geom::PathSegment::end_point(path.segments.back())});
  return out;
}

std::expected<std::vector<doc::LwPolyline>, std::string> break_pieces(const doc::LwPolyline& pl, std::size_t lo,
                                                                      std::size_t hi) {
  const auto& v = pl.vertices;
  const std::size_t n = v.size();
  std::vector<std::vector<PolyVertex>> parts;
  if (pl.closed) {
    std::vector<PolyVertex> one(v.begin() + static_cast<std::ptrdiff_t>(hi), v.end());
    one.insert(one.end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(lo) + 1);
    parts.push_back(std::move(one));
  } else {
    if (lo == hi && (lo == 0 || lo + 1 == n)) return std::unexpected(std::string("Cannot break a polyline at its end vertex."));
    parts.emplace_back(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(lo) + 1);
    parts.emplace_back(v.begin() + static_cast<std::ptrdiff_t>(hi), v.end());
  }
  std::vector<doc::LwPolyline> out;
  for (auto& part : parts) {
    if (part.size() < 2) continue;
    part.back().bulge = 0;
    part.back().start_width = part.back().end_width = 0;
    doc::LwPolyline piece = pl;
    piece.vertices = std::move(part);
    piece.closed = false;
    out.push_back(std::move(piece));
  }
  if (out.empty()) return std::unexpected(std::string("Breaking there would remove the whole polyline."));
  return out;
}

std::vector<doc::Handle> json_handles(const Json& array) {
  std::vector<doc::Handle> out;
  if (!array.is_array()) return out;
  for (const auto& e : array) {
    if (e.is_string()) {
      std::string_view t = e.get_ref<const std::string&>();
      while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
      while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
      if (auto h = doc::Handle::parse_hex(t)) out.push_back(*h);
    } else if (auto n = ops::whole_value(e)) {
      out.push_back(doc::Handle{*n});
    }
  }
  return out;
}

}  // namespace engine::pedit
