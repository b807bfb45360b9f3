// Resolving deferred tangent and perpendicular ends of lines.
#include "engine/cmd/deferred_line.hpp"

#include <cmath>
#include <limits>

#include "geom/angle.hpp"
#include "geom/circle.hpp"

namespace engine::cmd {

namespace {

using geom::Vec2;

struct Round {
  Vec2 center;
  double radius;
};

std::optional<Round> round_of(const DeferredCurve& c) {
  if (const auto* ci = std::get_if<DeferredCircle>(&c)) return Round{ci->center, std::fabs(ci->radius)};
  if (const auto* a = std::get_if<DeferredArc>(&c)) return Round{a->center, std::fabs(a->radius)};
  return std::nullopt;
}

// Whether the point's direction from the arc's centre lies in its sweep; circles and lines take every point.
bool on_object(const DeferredCurve& c, Vec2 p) {
  const auto* a = std::get_if<DeferredArc>(&c);
  if (!a || std::fabs(a->end - a->start) < 1e-12) return true;
  double sweep = geom::normalize_angle(a->end - a->start);
  if (sweep <= 1e-9) sweep = geom::kTwoPi;
  const double at = geom::normalize_angle(std::atan2(p.y - a->center.y, p.x - a->center.x) - a->start);
  return at <= sweep + 1e-12 || geom::kTwoPi - at < 1e-12;
}

Vec2 unit(Vec2 v) {
  const double len = v.length();
  return len > 1e-9 ? v / len : Vec2{};
}

Vec2 foot(const DeferredLine& l, Vec2 p) {
  const Vec2 d = l.end - l.start;
  return l.start + d * ((p - l.start).dot(d) / d.length_sq());
}

bool is_tangent(const DeferredSnap& s) { return s.kind == SnapKind::Tangent; }

// Candidate points on the deferred object for a line ending at p.
std::vector<Vec2> candidates_from_point(const PickedDeferred& d, Vec2 p) {
  std::vector<Vec2> out;
  const auto& c = d.snap.curve;
  if (is_tangent(d.snap)) {
    if (auto r = round_of(c)) out = geom::circle::tangent_points_from({r->center, r->radius}, p);
  } else if (const auto* l = std::get_if<DeferredLine>(&c)) {
    if ((l->end - l->start).length() >= 1e-9) out.push_back(foot(*l, p));
  } else if (auto r = round_of(c)) {
    if ((p - r->center).length() <= 1e-9) {
      const Vec2 u = (d.pick - r->center).length() <= 1e-9 ? Vec2{1, 0} : unit(d.pick - r->center);
      out.push_back(r->center + u * r->radius);
    } else {
      const Vec2 u = unit(p - r->center);
      out = {r->center + u * r->radius, r->center - u * r->radius};
    }
  }
  std::erase_if(out, [&](Vec2 q) { return !on_object(c, q); });
  return out;
}

std::optional<LineEnds> from_deferred(const PickedDeferred& d, Vec2 p) {
  if (!p.is_finite()) return std::nullopt;
  std::optional<Vec2> best;
  for (const Vec2 q : candidates_from_point(d, p)) {
    if (!q.is_finite() || (q - p).length() <= 1e-9) continue;
    if (!best || (q - d.pick).length() < (*best - d.pick).length()) best = q;
  }
  if (!best) return std::nullopt;
  return LineEnds{*best, p};
}

}  // namespace

std::vector<LineEnds> deferred_pair_candidates(const PickedDeferred& a, const PickedDeferred& b) {
  std::vector<LineEnds> out;
  const auto ra = round_of(a.snap.curve), rb = round_of(b.snap.curve);
  const auto* la = std::get_if<DeferredLine>(&a.snap.curve);
  const auto* lb = std::get_if<DeferredLine>(&b.snap.curve);
  const bool ta = is_tangent(a.snap), tb = is_tangent(b.snap);
  if (!ta && !tb && ra && lb) {
    if ((lb->end - lb->start).length() >= 1e-9) {
      const Vec2 k = foot(*lb, ra->center);
      const Vec2 dir = unit(lb->end - lb->start);
      const Vec2 m = (k - ra->center).length() <= 1e-9 ? Vec2{-dir.y, dir.x} : unit(k - ra->center);
      out = {{ra->center + m * ra->radius, k}, {ra->center - m * ra->radius, k}};
    }
  } else if (!ta && !tb && la && lb) {
    const Vec2 ua = unit(la->end - la->start), ub = unit(lb->end - lb->start);
    if (ua.length() > 0 && ub.length() > 0 && std::fabs(ua.cross(ub)) <= 1e-9) {
      const Vec2 p = foot(*la, a.pick);
      out.push_back({p, foot(*lb, p)});
    }
  } else if (!ta && !tb && ra && rb) {
    if ((rb->center - ra->center).length() > 1e-9) {
      const Vec2 u = unit(rb->center - ra->center);
      for (const double sa : {1.0, -1.0})
        for (const double sb : {1.0, -1.0})
          out.push_back({ra->center + u * (sa * ra->radius), rb->center + u * (sb * rb->radius)});
    }
  } else if (ta && !tb && ra && rb) {
    for (const Vec2 t : geom::circle::tangent_points_from({ra->center, ra->radius}, rb->center)) {
      const Vec2 v = unit(t - rb->center);
      out.push_back({t, rb->center + v * rb->radius});
      out.push_back({t, rb->center - v * rb->radius});
    }
  } else if (ta && !tb && ra && lb) {
    if ((lb->end - lb->start).length() >= 1e-9) {
      const Vec2 u = unit(lb->end - lb->start);
      for (const Vec2 q : {ra->center + u * ra->radius, ra->center - u * ra->radius}) out.push_back({q, foot(*lb, q)});
    }
  } else if (ta && tb && ra && rb) {
    for (const auto& t : geom::circle::common_tangents({ra->center, ra->radius}, {rb->center, rb->radius}))
      out.push_back({t.on_first, t.on_second});
  }
  std::erase_if(out, [&](const LineEnds& e) { return !on_object(a.snap.curve, e.first) || !on_object(b.snap.curve, e.second); });
  return out;
}

std::optional<LineEnds> resolve_deferred_line(const PointOrDeferred& a, const PointOrDeferred& b) {
  const auto* pa = std::get_if<Vec2>(&a);
  const auto* pb = std::get_if<Vec2>(&b);
  if (pa && pb) {
    if (!pa->is_finite() || !pb->is_finite()) return std::nullopt;
    return LineEnds{*pa, *pb};
  }
  if (pa) {
    auto r = from_deferred(std::get<PickedDeferred>(b), *pa);
    if (!r) return std::nullopt;
    return LineEnds{r->second, r->first};
  }
  const auto& da = std::get<PickedDeferred>(a);
  if (pb) return from_deferred(da, *pb);
  const auto& db = std::get<PickedDeferred>(b);
  auto pairs = deferred_pair_candidates(da, db);
  if (pairs.empty())
    for (const auto& [x, y] : deferred_pair_candidates(db, da)) pairs.push_back({y, x});
  std::optional<LineEnds> best;
  double best_sum = std::numeric_limits<double>::infinity();
  for (const auto& pr : pairs) {
    if (!pr.first.is_finite() || !pr.second.is_finite() || (pr.first - pr.second).length() <= 1e-9) continue;
    const double sum = (pr.first - da.pick).length() + (pr.second - db.pick).length();
    if (!best || sum < best_sum) best = pr, best_sum = sum;
  }
  return best;
}

std::optional<Vec2> tangent_point_at_angle(const PickedDeferred& d, double angle) {
  const auto r = round_of(d.snap.curve);
  if (!r) return std::nullopt;
  const Vec2 n{std::cos(angle + geom::kPi / 2), std::sin(angle + geom::kPi / 2)};
  const Vec2 plus = r->center + n * r->radius, minus = r->center - n * r->radius;
  const bool plus_ok = on_object(d.snap.curve, plus), minus_ok = on_object(d.snap.curve, minus);
  if (plus_ok && minus_ok) return (plus - d.pick).length() < (minus - d.pick).length() ? plus : minus;
  if (plus_ok) return plus;
  if (minus_ok) return minus;
  return std::nullopt;
}

}  // namespace engine::cmd
