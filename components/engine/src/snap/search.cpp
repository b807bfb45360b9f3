// The ranked object-snap search of one space: collected points, intersections, perpendicular and
// tangent points, then a deferred snap and the nearest point as fallbacks.
#include <cmath>

#include "engine/snap/deferred.hpp"
#include "engine/snap/snap.hpp"
#include "geom/intersect.hpp"

namespace engine {

using geom::Vec2;

namespace {

constexpr std::size_t kMaxIntersectionCurves = 200;

bool extendable(const geom::Curve& c) {
  return std::holds_alternative<geom::Segment>(c) || std::holds_alternative<geom::Circle>(c) ||
         std::holds_alternative<geom::Ray>(c);
}

void add_intersections(std::vector<SnapCandidate>& out, const std::vector<geom::Curve>& curves, Vec2 cursor,
                       double a, std::uint32_t modes) {
  const bool apparent = (modes & SnapKind::ApparentIntersection) != 0;
  const double t = std::fmax(std::fmax(std::fabs(cursor.x), std::fabs(cursor.y)), std::fmax(a, 1.0)) * 1e-9;
  geom::Extents square{{cursor.x - a - t, cursor.y - a - t}, {cursor.x + a + t, cursor.y + a + t}};
  std::optional<geom::Extents> box;
  if (square.min.is_finite() && square.max.is_finite() && square.min.x <= square.max.x &&
      square.min.y <= square.max.y)
    box = square;
  const std::size_t n = std::min(curves.size(), kMaxIntersectionCurves);
  std::vector<std::vector<geom::PathSegment>> pieces(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool keep_all = apparent && extendable(curves[i]);
    for (const auto& p : snap::pieces(curves[i]))
      if (keep_all || snap::meets_box(p, box)) pieces[i].push_back(snap::full_circle_normalised(p));
  }
  const std::uint32_t bounded_kind =
      (modes & SnapKind::Intersection) != 0 ? SnapKind::Intersection : SnapKind::ApparentIntersection;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const bool ext = apparent && extendable(curves[i]) && extendable(curves[j]);
      for (const auto& p : pieces[i])
        for (const auto& q : pieces[j]) {
          for (const Vec2 h : geom::curves::intersections(p, q, false))
            if ((h - cursor).length() <= a) out.push_back({bounded_kind, h.x, h.y});
          if (!ext) continue;
          for (const Vec2 h : geom::curves::intersections(p, q, true))
            if (h.is_finite() && (h - cursor).length() <= a)
              out.push_back({SnapKind::ApparentIntersection, h.x, h.y});
        }
    }
}

bool eligible(Vec2 p, Vec2 cursor, double a, const std::optional<ClipBox>& clip) {
  return p.is_finite() && (!clip || clip->contains(p)) && (p - cursor).length() <= a;
}

}  // namespace

namespace snap {

// The deferred curve of one curve for the kind, and its point nearest the cursor; false when the
// curve offers none.
bool deferred_of(const geom::Curve& c, std::uint32_t kind, Vec2 cursor, DeferredCurve& curve, Vec2& point) {
  const bool perp = kind == SnapKind::Perpendicular;
  if (const auto* s = std::get_if<geom::Segment>(&c)) {
    if (const auto* l = s->line()) {
      if (!perp) return false;
      curve = DeferredLine{l->start, l->end};
      point = geom::PathSegment::closest_point(l->start, l->end, cursor);
      return true;
    }
    const auto* a = s->arc();
    const geom::Arc arc{a->center, std::fabs(a->radius), norm_angle(a->start), norm_angle(a->end)};
    curve = DeferredArc{arc.radius, arc.start, arc.end, arc.center};
    point = geom::Arc::closest_point(arc, cursor);
    return true;
  }
  if (const auto* ci = std::get_if<geom::Circle>(&c)) {
    const geom::Circle circle{ci->center, std::fabs(ci->radius)};
    curve = DeferredCircle{circle.radius, circle.center};
    point = geom::Circle::closest_point(circle, cursor);
    return true;
  }
  if (const auto* r = std::get_if<geom::Ray>(&c)) {
    if (!perp) return false;
    const double len2 = r->dir.length_sq();
    const double t = len2 <= 1e-18 ? 0.0 : (cursor - r->base).dot(r->dir) / len2;
    curve = DeferredLine{r->base, r->base + r->dir};
    point = r->base + r->dir * t;
    return true;
  }
  return false;
}

}  // namespace snap

std::optional<SnapHit> find_snap_candidates(const doc::Drawing& drawing, SpaceName layout, const SpatialIndex* index,
                                            double x, double y, double aperture, std::uint32_t modes,
                                            std::optional<Vec2> from, bool allow_deferred, SkipLayers excluded,
                                            const std::optional<ClipBox>& clip) {
  auto collected = snap::collect_points(drawing, layout, index, x, y, aperture, modes, excluded);
  if (!collected) return std::nullopt;
  const Vec2 cursor{x, y};
  auto& cands = collected->candidates;
  const auto& curves = collected->curves;
  if ((modes & (SnapKind::Intersection | SnapKind::ApparentIntersection)) != 0)
    add_intersections(cands, curves, cursor, aperture, modes);
  if (from) {
    for (const auto& c : curves) {
      if ((modes & SnapKind::Perpendicular) != 0)
        snap::append_perpendicular_candidates(cands, snap::perpendicular_feet(c, *from));
      if ((modes & SnapKind::Tangent) != 0) snap::append_tangent_candidates(cands, snap::tangent_points(c, *from));
    }
  }

  SnapHit hit;
  const auto done = [&](Vec2 p, std::uint32_t kind, std::string_view name) {
    hit.source.kind = SnapSourceKind::Space;
    hit.point = p;
    hit.kind = kind;
    hit.name = name;
  };
  const SnapCandidate* best = nullptr;
  double best_score = 0;
  for (const auto& c : cands) {
    if (!eligible({c.x, c.y}, cursor, aperture, clip)) continue;
    double score = (Vec2{c.x, c.y} - cursor).length();
    if (c.kind == SnapKind::Endpoint || c.kind == SnapKind::Intersection) score -= 0.15 * aperture;
    if (best == nullptr || score < best_score) {
      best = &c;
      best_score = score;
    }
  }
  if (best != nullptr) {
    done({best->x, best->y}, best->kind, SnapKind::name(best->kind));
  } else if (!from && allow_deferred && !curves.empty() &&
             (modes & (SnapKind::Perpendicular | SnapKind::Tangent)) != 0) {
    const bool tangent = (modes & SnapKind::Tangent) != 0, perp = (modes & SnapKind::Perpendicular) != 0;
    double best_d = 0;
    for (const auto& c : curves) {
      // With both modes on, curves that can be tangent take Tangent; lines stay Perpendicular.
      const bool is_line = std::holds_alternative<geom::Ray>(c) ||
                           (std::holds_alternative<geom::Segment>(c) && std::get<geom::Segment>(c).line());
      const std::uint32_t kind = is_line ? SnapKind::Perpendicular : (tangent ? SnapKind::Tangent : SnapKind::Perpendicular);
      if (kind == SnapKind::Perpendicular && !perp) continue;
      DeferredCurve curve;
      Vec2 point;
      if (!snap::deferred_of(c, kind, cursor, curve, point) || !eligible(point, cursor, aperture, clip)) continue;
      const double dist = (point - cursor).length();
      if (hit.deferred && !(dist < best_d)) continue;
      best_d = dist;
      hit.deferred = DeferredSnap{curve, kind};
      done(point, kind, kind == SnapKind::Tangent ? "Deferred Tangent" : "Deferred Perpendicular");
    }
  }
  if (!hit.found() && (modes & SnapKind::Nearest) != 0) {
    double best_d = 0;
    bool any = false;
    const auto consider = [&](Vec2 p) {
      if (!eligible(p, cursor, aperture, clip)) return;
      const double d = (p - cursor).length();
      if (any && !(d < best_d)) return;
      any = true;
      best_d = d;
      hit.point = p;
    };
    for (const auto& c : curves) {
      for (const auto& piece : snap::pieces(c)) {
        const auto p = snap::full_circle_normalised(piece);
        if (const auto* a = p.arc())
          consider(geom::Arc::closest_point(*a, cursor));
        else
          consider(geom::PathSegment::closest_point(p.line()->start, p.line()->end, cursor));
      }
      if (const auto* ci = std::get_if<geom::Circle>(&c)) consider(geom::Circle::closest_point(*ci, cursor));
    }
    if (any) done(hit.point, SnapKind::Nearest, "Nearest");
  }
  hit.curves = std::move(collected->curves);
  return hit;
}

}  // namespace engine
