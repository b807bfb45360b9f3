// The cursor snap pipeline: object snap first, then grid snap (rectangular or isometric), then
// ortho through the base point; and the snap entry points for clicks and Tab cycling.
#include <algorithm>
#include <cmath>

#include "engine/session.hpp"
#include "engine/snap/cursor.hpp"
#include "geom/angle.hpp"

namespace engine {

using geom::Vec2;

namespace {

// Rounds to the nearest whole number, halves away from zero.
double round_half_away(double v) { return std::round(v); }

double header_degrees(const doc::HeaderVars& h, std::string_view name) {
  const doc::HeaderValue* v = h.get(name);
  if (v == nullptr) return 0.0;
  const auto r = v->as_real();
  return r && std::isfinite(*r) ? *r * geom::kPi / 180.0 : 0.0;
}

std::optional<Vec2> header_point(const doc::HeaderVars& h, std::string_view name) {
  const doc::HeaderValue* v = h.get(name);
  const geom::Vec3* p = v ? v->if_point() : nullptr;
  if (p == nullptr || !std::isfinite(p->x) || !std::isfinite(p->y)) return std::nullopt;
  return p->xy();
}

// Moves the point onto the ortho axis through the base along which its offset is larger.
Vec2 ortho_constrain(const Settings& s, double theta, Vec2 base, Vec2 p) {
  if (!std::isfinite(theta)) theta = 0;
  const Vec2 d = p - base;
  Vec2 out;
  if (s.isodraft) {
    static constexpr double kPairs[3][2] = {{150, 90}, {150, 30}, {90, 30}};
    const auto& pr = kPairs[std::min<std::uint8_t>(s.isoplane, 2)];
    const Vec2 a1{std::cos(theta + pr[0] * geom::kPi / 180), std::sin(theta + pr[0] * geom::kPi / 180)};
    const Vec2 a2{std::cos(theta + pr[1] * geom::kPi / 180), std::sin(theta + pr[1] * geom::kPi / 180)};
    const double p1 = d.dot(a1), p2 = d.dot(a2);
    out = std::fabs(p1) > std::fabs(p2) ? base + a1 * p1 : base + a2 * p2;
  } else if (theta == 0) {
    out = std::fabs(d.x) >= std::fabs(d.y) ? Vec2{p.x, base.y} : Vec2{base.x, p.y};
  } else {
    const Vec2 ux{std::cos(theta), std::sin(theta)}, uy{-std::sin(theta), std::cos(theta)};
    const double px = d.dot(ux), py = d.dot(uy);
    out = std::fabs(px) >= std::fabs(py) ? base + ux * px : base + uy * py;
  }
  return out.is_finite() ? out : p;
}

SpatialIndexPtr index_for(const doc::Drawing& d, SpaceName space) { return SpatialIndex::for_space(d, space); }

}  // namespace

namespace snap {

GridFrame grid_frame(const doc::Drawing& drawing, SpaceName space) {
  GridFrame f{header_point(drawing.header, "SNAPBASE").value_or(Vec2{}), header_degrees(drawing.header, "SNAPANG")};
  const auto u = ucs::of_space(drawing, space);
  if (!u || !u->is_planar_right_handed()) return f;
  const Vec2 base = u->to_world(f.base.x, f.base.y);
  const double angle = f.angle + geom::normalize_angle(std::atan2(u->x_axis.y, u->x_axis.x));
  if (!base.is_finite() || !std::isfinite(angle)) return f;
  return {base, angle};
}

Vec2 rectangular(Vec2 p, Vec2 spacing, Vec2 b, double a) {
  const double c = std::cos(a), s = std::sin(a);
  double u = (p.x - b.x) * c + (p.y - b.y) * s, v = (p.y - b.y) * c - (p.x - b.x) * s;
  if (spacing.x > 1e-12) u = round_half_away(u / spacing.x) * spacing.x;
  if (spacing.y > 1e-12) v = round_half_away(v / spacing.y) * spacing.y;
  const Vec2 out{b.x + u * c - v * s, b.y + u * s + v * c};
  return out.is_finite() ? out : p;
}

Vec2 isometric(Vec2 p, double c, Vec2 b, double a) {
  if (!(c > 1e-12) || !std::isfinite(c)) return p;
  const double cs = std::cos(a), sn = std::sin(a);
  const double u = (p.x - b.x) * cs + (p.y - b.y) * sn, v = (p.y - b.y) * cs - (p.x - b.x) * sn;
  const double w = 0.8660254037844386 * c;
  const double qi = u / w;
  const double qj = (v - (c / 2) * qi) / c;
  if (!std::isfinite(qi) || !std::isfinite(qj)) return p;
  const double i0 = std::floor(qi), j0 = std::floor(qj);
  Vec2 best;
  double best_d = 0;
  bool any = false;
  for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
    const double i = i0 + di, j = j0 + dj;
    const Vec2 q{i * w, i * c / 2 + j * c};
    const double d = (q - Vec2{u, v}).length();
    if (!any || d < best_d) {
      best = q;
      best_d = d;
      any = true;
    }
  }
  const Vec2 out{b.x + best.x * cs - best.y * sn, b.y + best.x * sn + best.y * cs};
  return out.is_finite() ? out : p;
}

Vec2 ortho_step(const Settings& s, double ucs_angle, Vec2 base, Vec2 point) {
  const Vec2 p = ortho_constrain(s, ucs_angle, base, point);
  const double c = s.snapunit.y;
  if (!(c > 1e-12) || !std::isfinite(c) || !s.isodraft || !s.snapmode) return p;
  const double d = (p - base).length();
  const Vec2 out = d > 1e-9 ? base + (p - base) / d * (round_half_away(d / c) * c) : base;
  return out.is_finite() ? out : p;
}

SnapHit search_at(const doc::Drawing& drawing, SpaceName space, double x, double y, double aperture,
                  std::uint32_t modes, std::optional<Vec2> from, bool allow_deferred) {
  if (modes == 0 || (modes & SnapKind::Suspended) != 0) return {};
  const SpatialIndexPtr index = index_for(drawing, space);
  SnapHit hit = find_object_snap(drawing, space, index.get(), x, y, aperture, modes, from, allow_deferred);
  hit.curves.reset();
  return hit;
}

std::vector<SnapHit> candidates_at(const doc::Drawing& drawing, SpaceName space, double x, double y, double aperture,
                                   std::uint32_t modes, std::optional<Vec2> from, bool allow_deferred) {
  std::vector<SnapHit> out;
  if (modes == 0 || modes == SnapKind::Hatches || (modes & SnapKind::Suspended) != 0) return out;
  static constexpr std::uint32_t kTable[] = {
      SnapKind::Endpoint,     SnapKind::Midpoint,      SnapKind::Center,        SnapKind::GeometricCenter,
      SnapKind::Node,         SnapKind::Quadrant,      SnapKind::Intersection,  SnapKind::Extension,
      SnapKind::Insertion,    SnapKind::Perpendicular, SnapKind::Tangent,       SnapKind::Nearest,
      SnapKind::ApparentIntersection, SnapKind::Parallel};
  std::vector<SnapHit> per_mode;
  for (const std::uint32_t bit : kTable) {
    if ((modes & bit) == 0) continue;
    SnapHit h = search_at(drawing, space, x, y, aperture, bit | (modes & SnapKind::Hatches), from, allow_deferred);
    if (h.found()) per_mode.push_back(std::move(h));
  }
  const Vec2 cursor{x, y};
  std::stable_sort(per_mode.begin(), per_mode.end(), [&](const SnapHit& a, const SnapHit& b) {
    return (a.point - cursor).length() < (b.point - cursor).length();
  });
  SnapHit best = search_at(drawing, space, x, y, aperture, modes, from, allow_deferred);
  if (best.found()) out.push_back(std::move(best));
  for (auto& h : per_mode) {
    const bool repeat = std::any_of(out.begin(), out.end(), [&](const SnapHit& o) {
      return o.kind == h.kind && (o.point - h.point).length() <= aperture * 1e-6;
    });
    if (!repeat) out.push_back(std::move(h));
  }
  return out;
}

}  // namespace snap

CursorSnapInput cursor_input_for(const Prompt& prompt) {
  CursorSnapInput in;
  in.base_point = prompt.base_point;
  in.no_ortho = prompt.corner_band != 0;
  return in;
}

CursorSnap snap_cursor(Session& session, double x, double y, const CursorSnapInput& in) {
  CursorSnap out;
  out.point = {x, y};
  Settings s = session.drafting();
  s.orthomode = s.orthomode != in.shift_held;
  const AngleSettings angles = session.angle_settings();
  const OpenDocument* d = session.current();
  if (d == nullptr || !std::isfinite(x) || !std::isfinite(y)) {
    session.tracking_hover.reset();
    return out;
  }
  const doc::Drawing& drawing = *d->drawing;
  std::optional<std::string> layout;
  if (d->layout && !d->floating_viewport()) layout = *d->layout;
  const SpaceName space = layout ? SpaceName(*layout) : std::nullopt;
  const SpatialIndexPtr index = index_for(drawing, space);

  std::optional<double> relative;
  if (session.last_segment && in.base_point) {
    const auto [a, b] = *session.last_segment;
    if ((*in.base_point - b).length() <= (b.length() + 1) * 1e-9)
      relative = geom::normalize_angle(std::atan2(b.y - a.y, b.x - a.x));
  }
  const TrackingSetup setup = tracking_setup(s, angles.angbase, angles.ucs_angle, relative);

  std::uint32_t modes = s.osmode;
  if (s.osnaphatch) modes |= SnapKind::Hatches;
  SnapHit hit = find_object_snap(drawing, space, index.get(), x, y, in.aperture, modes, in.base_point,
                                 in.allow_deferred);
  const Vec2 cursor{x, y};
  std::optional<TrackPoint> candidate;
  const SnapHit* found = hit.found() ? &hit : nullptr;
  if (!hit.curves || (modes & SnapKind::Hatches) != 0) {
    candidate = track::acquirable_near(drawing, space, cursor, found, in.aperture, setup, in.base_point);
  } else if ((setup.tracking_on || ((s.osmode & (SnapKind::ApparentIntersection | SnapKind::Extension |
                                                   SnapKind::Parallel)) != 0 &&
                                    (s.osmode & SnapKind::Suspended) == 0)) &&
             std::isfinite(in.aperture) && in.aperture > 0) {
    candidate = track::acquirable(cursor, found, in.aperture, s.osmode, setup.tracking_on,
                                  in.base_point.has_value(), *hit.curves);
  }
  out.acquisition_pending =
      session.tracking.update_acquisition(candidate, in.time, setup.acquire_with_shift, in.shift_held);
  hit.curves.reset();
  if (hit.found()) {
    session.tracking.last_result.reset();
    session.tracking_hover.reset();
    out.point = hit.point;
    out.object_snap = std::move(hit);
    return out;
  }
  const bool snapmode_before = s.snapmode;
  Vec2 p = cursor;
  if (s.snapmode && !s.polarsnap) {
    const auto frame = snap::grid_frame(drawing, space);
    if (s.isodraft) {
      p = snap::isometric(p, s.snapunit.y, frame.base, frame.angle);
      s.snapmode = false;
    } else {
      p = snap::rectangular(p, s.snapunit, frame.base, frame.angle);
    }
  }
  auto tracked = track::at_cursor(session.tracking, drawing, space, p, in.aperture, in.tracking_tolerance, setup,
                                  in.base_point);
  session.tracking_hover.reset();
  if (tracked && !tracked->lines.empty()) {
    const TrackLine& line = tracked->lines.front();
    const bool straight =
        std::holds_alternative<TrackRay>(line.curve) || std::holds_alternative<TrackLineGeom>(line.curve);
    session.tracking_hover = TrackingHover{line.anchor, tracked->point, cursor, !straight, false};
  }
  if (tracked) {
    if (s.snapmode && s.polarsnap) {
      const double step = s.polardist > 0 ? s.polardist : s.snapunit.x;
      if (auto moved = track::polar_distance_snap(*tracked, step)) {
        tracked = std::move(moved);
        session.tracking.last_result = tracked;
        if (session.tracking_hover) session.tracking_hover->position = tracked->point;
      }
    }
    out.point = tracked->point;
    out.tracking = std::move(tracked);
    return out;
  }
  if (in.base_point && s.orthomode && !in.no_ortho) {
    s.snapmode = snapmode_before;
    p = snap::ortho_step(s, angles.ucs_angle, *in.base_point, p);
  }
  out.point = p;
  return out;
}

}  // namespace engine
