// Acquiring tracking points, building the tracking lines and finding the tracking point at the cursor.
#include <cmath>

#include "engine/nearest.hpp"
#include "engine/settings.hpp"
#include "engine/snap/snap.hpp"
#include "engine/snap/tracking.hpp"
#include "geom/angle.hpp"
#include "geom/intersect.hpp"

namespace engine {

using geom::Vec2;

namespace {

constexpr double kAcquireSeconds = 0.4;
constexpr std::size_t kMaxGeometryCurves = 200;

bool suspended(std::uint32_t osmode) { return (osmode & SnapKind::Suspended) != 0; }
bool mode_on(std::uint32_t osmode, std::uint32_t bit) { return (osmode & bit) != 0 && !suspended(osmode); }

bool same_angle(double a, double b) { return std::fabs(geom::normalize_angle(a - b + geom::kPi) - geom::kPi) < 1e-9; }

void append_angle(std::vector<double>& list, double a) {
  if (list.size() >= 360) return;
  for (const double x : list)
    if (same_angle(x, a)) return;
  list.push_back(a);
}

Vec2 unit(Vec2 v) {
  const double l = v.length();
  return l > 0 ? v / l : Vec2{};
}

// End candidates of one curve under Extension: the end point and the curve that continues it.
void extension_ends(const geom::Curve& c, std::vector<std::pair<Vec2, TrackCurve>>& out) {
  if (const auto* s = std::get_if<geom::Segment>(&c)) {
    if (const auto* l = s->line()) {
      const double len = (l->end - l->start).length();
      const Vec2 d = len > 0 ? (l->end - l->start) / len : Vec2{};
      out.emplace_back(l->start, TrackRay{l->start, -d});
      out.emplace_back(l->end, TrackRay{l->end, d});
      return;
    }
    const auto* a = s->arc();
    const TrackCircle tc{true, a->start, a->end, a->center, a->radius};
    out.emplace_back(geom::Arc::point_at_angle(*a, a->start), tc);
    out.emplace_back(geom::Arc::point_at_angle(*a, a->end), tc);
    return;
  }
  if (const auto* e = std::get_if<geom::Ellipse>(&c)) {
    const double s = geom::sweep_of(e->start, e->end);
    if (s <= 1e-9 || std::fabs(s - geom::kTwoPi) <= 1e-9) return;
    const TrackEllipse te{true, e->start, e->end, e->center, e->major, e->ratio};
    out.emplace_back(geom::Ellipse::point_at(*e, e->start), te);
    out.emplace_back(geom::Ellipse::point_at(*e, e->end), te);
    return;
  }
  const auto* sp = std::get_if<geom::Spline>(&c);
  if (sp == nullptr || sp->closed) return;
  const std::size_t p = sp->degree, n = sp->control.size();
  if (p < 1 || p > 64 || n <= p || sp->knots.size() != n + p + 1) return;
  bool rising = true;
  for (std::size_t i = 1; i < sp->knots.size(); ++i) rising = rising && sp->knots[i] >= sp->knots[i - 1];
  const double t0 = sp->knots[p], t1 = sp->knots[n], span = t1 - t0;
  const auto at = [&](double t) { return geom::Spline::point_at(*sp, t, t0, t1); };
  const Vec2 start = rising ? at(t0) : sp->control.front();
  const Vec2 end = rising ? at(t1) : sp->control.back();
  bool clamped_start = true, clamped_end = true;
  for (std::size_t i = 0; i <= p; ++i) {
    clamped_start = clamped_start && sp->knots[i] == sp->knots[0];
    clamped_end = clamped_end && sp->knots[sp->knots.size() - 1 - i] == sp->knots.back();
  }
  Vec2 ds = sp->control[0] - sp->control[1];
  if (!clamped_start || !(ds.length() > 1e-9)) ds = start - at(t0 + 1e-6 * span);
  Vec2 de = sp->control[n - 1] - sp->control[n - 2];
  if (!clamped_end || !(de.length() > 1e-9)) de = end - at(t1 - 1e-6 * span);
  out.emplace_back(start, TrackRay{start, unit(ds)});
  out.emplace_back(end, TrackRay{end, unit(de)});
}

std::optional<TrackPoint> from_curves(Vec2 cursor, double aperture, std::uint32_t osmode, bool base_present,
                                      const std::vector<geom::Curve>& curves) {
  const geom::Curve* best = nullptr;
  Vec2 best_point;
  double best_d = 0;
  for (const auto& c : curves) {
    if (!std::holds_alternative<geom::Segment>(c) && !std::holds_alternative<geom::Circle>(c) &&
        !std::holds_alternative<geom::Ray>(c))
      continue;
    const auto pieces = snap::pieces(c);
    if (pieces.empty()) continue;
    const Vec2 q = nearest::piece_point(std::span(pieces).subspan(1), cursor, nearest::closest_on_piece(pieces[0], cursor));
    const double d = (q - cursor).length();
    if (!q.is_finite() || !(d <= aperture)) continue;
    if (best == nullptr || d < best_d) {
      best = &c;
      best_point = q;
      best_d = d;
    }
  }
  if (best == nullptr || suspended(osmode)) return std::nullopt;
  std::optional<Vec2> dir;
  if (const auto* s = std::get_if<geom::Segment>(best); s && s->line()) {
    const Vec2 d = s->line()->end - s->line()->start;
    if (d.length() > 0) dir = unit(d);
  } else if (const auto* r = std::get_if<geom::Ray>(best); r && r->dir.length() > 0) {
    dir = unit(r->dir);
  }
  if (dir && base_present && mode_on(osmode, SnapKind::Parallel)) return TrackParallel{best_point, *dir};
  if (!mode_on(osmode, SnapKind::ApparentIntersection)) return std::nullopt;
  std::optional<TrackCurve> curve;
  if (dir) {
    curve = TrackLineGeom{best_point, *dir};
  } else if (const auto* ci = std::get_if<geom::Circle>(best)) {
    curve = TrackCircle{false, 0, 0, ci->center, std::fabs(ci->radius)};
  } else if (const auto* s = std::get_if<geom::Segment>(best); s && s->arc()) {
    curve = TrackCircle{false, 0, 0, s->arc()->center, std::fabs(s->arc()->radius)};
  }
  if (!curve || !TrackCurve::is_valid(*curve)) return std::nullopt;
  return TrackApparent{*curve, best_point};
}

bool on_piece(const geom::PathSegment& piece, Vec2 q) {
  return (nearest::closest_on_piece(piece, q) - q).length() <= (q.length() + 1) * 1e-9;
}

}  // namespace

std::vector<double> polar_angle_list(double x, const std::vector<double>& extra, double b) {
  if (!std::isfinite(b)) b = 0;
  std::vector<double> out;
  if (std::isfinite(x) && x > 1e-6) {
    const double n = std::clamp(std::ceil(geom::kTwoPi / x - 1e-9), 1.0, 360.0);
    for (int j = 0; j < static_cast<int>(n); ++j) append_angle(out, geom::normalize_angle(j * x + b));
  } else {
    out.push_back(geom::normalize_angle(b));
  }
  for (const double a : extra)
    if (std::isfinite(a)) append_angle(out, geom::normalize_angle(a + b));
  return out;
}

TrackingSetup tracking_setup(const Settings& s, double angbase, double ucs_angle, std::optional<double> last_angle) {
  TrackingSetup t;
  const std::uint32_t pm = s.polar_flags;
  const std::vector<double> extra = (pm & 4) != 0 ? s.polaraddang : std::vector<double>{};
  const std::vector<double> absolute = polar_angle_list(s.polarang, extra, angbase + ucs_angle);
  if (s.polarmode && !s.orthomode) {
    t.polar_angles = ((pm & 1) != 0 && last_angle && std::isfinite(*last_angle))
                         ? polar_angle_list(s.polarang, extra, *last_angle)
                         : absolute;
  }
  if ((pm & 2) != 0) {
    t.tracking_angles = absolute;
  } else {
    for (int i = 0; i < 4; ++i) t.tracking_angles.push_back(geom::normalize_angle(ucs_angle + i * geom::kPi / 2));
  }
  t.osmode = s.osmode;
  t.tracking_on = s.otrack;
  t.acquire_with_shift = (pm & 8) != 0;
  return t;
}

void TrackingState::toggle(const TrackPoint& p) {
  for (auto it = acquired.begin(); it != acquired.end(); ++it)
    if (TrackPoint::same_as(*it, p)) {
      acquired.erase(it);
      return;
    }
  acquired.push_back(p);
  if (acquired.size() > kMaxAcquired) acquired.erase(acquired.begin());
}

bool TrackingState::update_acquisition(const std::optional<TrackPoint>& c, double t, bool with_shift, bool shift) {
  if (!c) {
    hover.reset();
    last_toggled.reset();
    return false;
  }
  if (last_toggled && TrackPoint::same_as(*last_toggled, *c)) return false;
  last_toggled.reset();
  if (with_shift) {
    hover.reset();
    if (!shift) return false;
    toggle(*c);
    last_toggled = *c;
    return false;
  }
  if (!hover || !TrackPoint::same_as(*hover, *c) || !std::isfinite(t) || !std::isfinite(hover_since)) {
    hover = *c;
    hover_since = t;
    return true;
  }
  if (t - hover_since < kAcquireSeconds) return true;
  hover.reset();
  toggle(*c);
  last_toggled = *c;
  return false;
}

void TrackingState::add_temporary_point(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const TrackPoint p = TrackTemporary{{x, y}};
  for (const auto& a : acquired)
    if (TrackPoint::same_as(a, p)) return;
  acquired.push_back(p);
  if (acquired.size() > kMaxAcquired) acquired.erase(acquired.begin());
}

namespace track {

std::optional<TrackPoint> acquirable(Vec2 cursor, const SnapHit* hit, double aperture, std::uint32_t osmode,
                                     bool tracking_on, bool base_present, const std::vector<geom::Curve>& curves) {
  const bool usable = hit != nullptr && hit->found() && !hit->deferred && hit->kind != SnapKind::Nearest &&
                      hit->point.is_finite();
  if (mode_on(osmode, SnapKind::Extension)) {
    const Vec2 ref = usable ? hit->point : cursor;
    std::vector<std::pair<Vec2, TrackCurve>> ends;
    for (const auto& c : curves) extension_ends(c, ends);
    const std::pair<Vec2, TrackCurve>* win = nullptr;
    double win_d = 0;
    for (const auto& e : ends) {
      if (!TrackCurve::is_valid(e.second) || !e.first.is_finite()) continue;
      const double d = (e.first - ref).length();
      if (!(d <= aperture)) continue;
      if (win == nullptr || d < win_d) {
        win = &e;
        win_d = d;
      }
    }
    if (win != nullptr) {
      if (!usable) return TrackSnapped{win->second, "Endpoint", win->first};
      if ((win->first - hit->point).length() <= (win->first.length() + 1) * 1e-9)
        return TrackSnapped{win->second, hit->name, win->first};
    }
  }
  if (!usable) return from_curves(cursor, aperture, osmode, base_present, curves);
  if (tracking_on) return TrackSnapped{std::nullopt, hit->name, hit->point};
  return std::nullopt;
}

std::optional<TrackPoint> acquirable_near(const doc::Drawing& drawing, SpaceName space, Vec2 cursor, const SnapHit* hit,
                                          double aperture, const TrackingSetup& setup, std::optional<Vec2> base) {
  const std::uint32_t os = setup.osmode;
  const bool any = (os & (SnapKind::ApparentIntersection | SnapKind::Extension | SnapKind::Parallel)) != 0 && !suspended(os);
  if (!setup.tracking_on && !any) return std::nullopt;
  if (!std::isfinite(aperture) || !(aperture > 0) || !cursor.is_finite()) return std::nullopt;
  const SpatialIndexPtr index = SpatialIndex::for_space(drawing, space);
  const auto c = snap::collect_points(drawing, space, index.get(), cursor.x, cursor.y, aperture, SnapKind::Nearest, {});
  if (!c) return std::nullopt;
  return acquirable(cursor, hit, aperture, os, setup.tracking_on, base.has_value(), c->curves);
}

std::vector<TrackLine> lines(const TrackingState& state, const TrackingSetup& setup, std::optional<Vec2> base) {
  std::vector<TrackLine> out;
  const auto rays = [&](Vec2 from, const std::vector<double>& angles, std::string_view name, TrackSource src) {
    for (const double a : angles) out.push_back({TrackRay{from, {std::cos(a), std::sin(a)}}, name, from, src});
  };
  if (base && base->is_finite()) rays(*base, setup.polar_angles, "Polar", TrackSource::Polar);
  for (const auto& p : state.acquired) {
    if (const auto* s = std::get_if<TrackSnapped>(&p)) {
      if (setup.tracking_on) rays(s->point, setup.tracking_angles, s->name, TrackSource::Tracking);
      if (s->curve && mode_on(setup.osmode, SnapKind::Extension))
        out.push_back({*s->curve, "Extension", s->point, TrackSource::Extension});
    } else if (const auto* par = std::get_if<TrackParallel>(&p)) {
      if (base && base->is_finite() && mode_on(setup.osmode, SnapKind::Parallel)) {
        out.push_back({TrackRay{*base, par->dir}, "Parallel", *base, TrackSource::Parallel});
        out.push_back({TrackRay{*base, -par->dir}, "Parallel", *base, TrackSource::Parallel});
      }
    } else if (const auto* t = std::get_if<TrackTemporary>(&p)) {
      rays(t->point, setup.tracking_angles, "Temporary track point", TrackSource::Tracking);
    } else if (const auto* ap = std::get_if<TrackApparent>(&p)) {
      if (mode_on(setup.osmode, SnapKind::ApparentIntersection))
        out.push_back({ap->curve, "Apparent Intersection", ap->point, TrackSource::Apparent});
    }
  }
  std::erase_if(out, [](const TrackLine& l) { return !TrackCurve::is_valid(l.curve) || !l.anchor.is_finite(); });
  return out;
}

std::optional<TrackingHit> at_cursor(TrackingState& state, const doc::Drawing& drawing, SpaceName space, Vec2 p,
                                     double a, double t, const TrackingSetup& setup, std::optional<Vec2> base) {
  state.last_result.reset();
  if (!p.is_finite() || !std::isfinite(a) || !(a > 0) || !std::isfinite(t) || !(t > 0)) return std::nullopt;
  const auto all = lines(state, setup, base);
  const auto near = near_lines(all, p, std::fmax(a, t), t);
  if (near.empty()) return std::nullopt;
  std::optional<TrackingHit> hit;
  double best = 0;
  const auto consider = [&](Vec2 q, std::vector<TrackLine> ls, std::optional<std::string_view> name) {
    const double d = (q - p).length();
    if (hit && !(d < best)) return;
    hit = TrackingHit{std::move(ls), q, name};
    best = d;
  };
  const auto in_line = [](const TrackLine& l, const geom::PathSegment& piece, Vec2 q) {
    if (!TrackCurve::contains_point(l.curve, q)) return false;
    return !std::holds_alternative<TrackEllipse>(l.curve) || on_piece(piece, q);
  };
  // Line with line.
  for (std::size_t i = 0; i < near.size(); ++i)
    for (std::size_t j = i + 1; j < near.size(); ++j) {
      const TrackLine& li = *near[i].line;
      const TrackLine& lj = *near[j].line;
      if (!((li.anchor - lj.anchor).length() > 1e-9)) continue;
      const auto pi = TrackCurve::pieces(li.curve), pj = TrackCurve::pieces(lj.curve);
      for (const auto& x : pi)
        for (const auto& y : pj)
          for (const Vec2 q : geom::curves::intersections(x, y, true)) {
            if (!((q - p).length() <= a) || !in_line(li, x, q) || !in_line(lj, y, q)) continue;
            const bool apparent = li.source == TrackSource::Apparent && lj.source == TrackSource::Apparent;
            consider(q, {li, lj}, apparent ? std::optional<std::string_view>("Apparent Intersection") : std::nullopt);
          }
    }
  // Line with geometry.
  const std::uint32_t os = setup.osmode;
  if (!hit && !suspended(os) && (os & (SnapKind::Intersection | SnapKind::ApparentIntersection)) != 0) {
    const SpatialIndexPtr index = SpatialIndex::for_space(drawing, space);
    const auto c = snap::collect_points(drawing, space, index.get(), p.x, p.y, a, SnapKind::Nearest, {});
    const std::size_t n = c ? std::min(c->curves.size(), kMaxGeometryCurves) : 0;
    for (std::size_t k = 0; k < n; ++k) {
      const geom::Curve& curve = c->curves[k];
      const bool extend = (os & SnapKind::ApparentIntersection) != 0 &&
                          (std::holds_alternative<geom::Segment>(curve) || std::holds_alternative<geom::Circle>(curve) ||
                           std::holds_alternative<geom::Ray>(curve));
      for (const auto& raw : snap::pieces(curve)) {
        const auto piece = snap::full_circle_normalised(raw);
        for (const auto& nl : near) {
          const TrackLine& l = *nl.line;
          for (const auto& lp : TrackCurve::pieces(l.curve))
            for (const Vec2 q : geom::curves::intersections(piece, lp, true)) {
              const bool on_entity = on_piece(piece, q);
              const bool apparent = !on_entity || l.source == TrackSource::Apparent;
              if (!((q - p).length() <= a) || !in_line(l, lp, q) || !(on_entity || extend)) continue;
              if (!((q - l.anchor).length() > t)) continue;
              if ((os & (apparent ? SnapKind::ApparentIntersection : SnapKind::Intersection)) == 0) continue;
              consider(q, {l}, apparent ? "Apparent Intersection" : "Intersection");
            }
        }
      }
    }
  }
  // Projection onto the nearest line.
  if (!hit) {
    const TrackLineNear* win = nullptr;
    for (const auto& nl : near) {
      if (nl.line->source == TrackSource::Apparent || !(nl.distance <= t)) continue;
      if (win == nullptr || nl.distance < win->distance) win = &nl;
    }
    if (win != nullptr) hit = TrackingHit{{*win->line}, win->closest, std::nullopt};
  }
  state.last_result = hit;
  return hit;
}

std::optional<TrackingHit> polar_distance_snap(const TrackingHit& h, double step) {
  if (h.lines.size() != 1 || h.name || !std::isfinite(step) || !(step > 1e-9)) return std::nullopt;
  const TrackLine& l = h.lines[0];
  if (l.source == TrackSource::Apparent) return std::nullopt;
  Vec2 d;
  bool ray = false;
  if (const auto* r = std::get_if<TrackRay>(&l.curve)) {
    d = r->dir;
    ray = true;
  } else if (const auto* li = std::get_if<TrackLineGeom>(&l.curve)) {
    d = li->dir;
  } else {
    return std::nullopt;
  }
  double k = std::round((h.point - l.anchor).dot(d) / step);
  if (ray && k < 1) k = 1;
  const Vec2 q = l.anchor + d * (k * step);
  if (!q.is_finite()) return std::nullopt;
  TrackingHit out = h;
  out.point = q;
  return out;
}

}  // namespace track
std::optional<std::pair<geom::Vec2, geom::Vec2>> tracking_path_direction(const TrackingHover& hover) {
  if (hover.point_only || hover.stale) return std::nullopt;
  const geom::Vec2 v = hover.position - hover.tracked_point;
  const double len = v.length();
  if (!(len > 1e-9) || !v.is_finite()) return std::nullopt;
  const geom::Vec2 dir = v / len;
  if (!dir.is_finite()) return std::nullopt;
  return std::pair{hover.tracked_point, dir};
}

}  // namespace engine
