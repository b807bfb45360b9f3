// FILLET between lines, arcs and circles when at least one of them is not a line.
#include <cmath>

#include "engine/cmd/modify/fillet.hpp"
#include "engine/entity_guards.hpp"
#include "fillet_curves.hpp"
#include "engine/cmd/modify/spline_param.hpp"
#include "geom/angle.hpp"
#include "geom/curve_fillet.hpp"
#include "geom/intersect.hpp"

namespace engine::fillet {

using geom::Vec2;

namespace {

constexpr const char* kKinds =
    "Fillet works on lines, arcs, circles, elliptical arcs and splines (and polylines with the Polyline option).";

double norm(double a) {
  if (!std::isfinite(a)) return 0;
  const double n = geom::normalize_angle(a);
  return n >= geom::kTwoPi ? 0 : n;
}
double dir(Vec2 v) { return norm(std::atan2(v.y, v.x)); }

// The infinite line or the whole circle of the object; none for other kinds and short lines.
std::optional<geom::PathSegment> primitive(const doc::EntityKind& k) {
  if (const auto* l = std::get_if<doc::Line>(&k)) {
    if ((l->b.xy() - l->a.xy()).length() <= 1e-9) return std::nullopt;
    return geom::Line{l->a.xy(), l->b.xy()};
  }
  if (const auto* c = std::get_if<doc::Circle>(&k)) return geom::ArcSegment{{c->center.xy(), std::fabs(c->radius), 0, 0}, true};
  if (const auto* a = std::get_if<doc::Arc>(&k)) return geom::ArcSegment{{a->center.xy(), std::fabs(a->radius), 0, 0}, true};
  return std::nullopt;
}

// The primitive moved sideways by r: two parallel lines, or the concentric circles of radius R ± r.
std::vector<geom::PathSegment> offsets(const geom::PathSegment& p, double r) {
  if (const auto* l = p.line()) {
    const Vec2 d = l->end - l->start;
    const Vec2 n = Vec2{-d.y, d.x} / d.length() * r;
    return {geom::Line{l->start + n, l->end + n}, geom::Line{l->start - n, l->end - n}};
  }
  const auto* a = p.arc();
  std::vector<geom::PathSegment> out{geom::ArcSegment{{a->center, a->radius + r, 0, 0}, true}};
  if (std::fabs(a->radius - r) > 1e-12) out.push_back(geom::ArcSegment{{a->center, std::fabs(a->radius - r), 0, 0}, true});
  return out;
}

// Where the centre's perpendicular meets a line, or the point of a circle nearer the fillet.
Vec2 tangent_point(const geom::PathSegment& p, Vec2 m, double r) {
  if (const auto* l = p.line()) {
    const Vec2 d = l->end - l->start;
    const double len2 = d.dot(d);
    return len2 <= 1e-18 ? l->start : l->start + d * ((m - l->start).dot(d) / len2);
  }
  const auto* a = p.arc();
  const Vec2 v = m - a->center;
  const Vec2 u = v.length() <= 1e-9 ? Vec2{1, 0} : v / v.length();
  const Vec2 plus = a->center + u * a->radius, minus = a->center - u * a->radius;
  return std::fabs((plus - m).length() - r) <= std::fabs((minus - m).length() - r) ? plus : minus;
}

struct Trim {
  enum class State : std::uint8_t { Changed, Unchanged } state = State::Unchanged;
  doc::EntityKind kind;
  Vec2 direction;
};

Trim trim_one(const doc::EntityKind& k, Vec2 pick, Vec2 t) {
  if (const auto* l = std::get_if<doc::Line>(&k)) {
    const Vec2 a = l->a.xy(), b = l->b.xy(), q = pick - t;
    const bool keep_start = (a - t).dot(q) >= (b - t).dot(q);
    const Vec2 kept = keep_start ? a : b;
    if ((t - kept).length() <= 1e-9) return {};
    const doc::Line out = keep_start ? doc::Line{{a.x, a.y, 0}, {t.x, t.y, 0}} : doc::Line{{t.x, t.y, 0}, {b.x, b.y, 0}};
    return {Trim::State::Changed, out, (t - kept) / (t - kept).length()};
  }
  const auto* a = std::get_if<doc::Arc>(&k);
  if (a == nullptr) return {};  // a circle stays whole
  const Vec2 c = a->center.xy();
  const double s = norm(a->start), e = norm(a->end), w = norm(e - s), o = dir(t - c), u = dir(pick - c);
  const Vec2 r = t - c;
  const Vec2 d = r.length() <= 1e-9 ? Vec2{} : Vec2{-r.y, r.x} / r.length();
  const double cpos = norm(o - s);
  bool keep_to_o = false;
  if (cpos <= (w <= 1e-9 ? geom::kTwoPi + 1e-12 : w + 1e-12) || geom::kTwoPi - cpos < 1e-12) {
    const double h = norm(u - s);
    keep_to_o = h <= (cpos <= 1e-9 ? geom::kTwoPi + 1e-12 : cpos + 1e-12) || geom::kTwoPi - h < 1e-12;
  } else {
    double g = norm(o - e), h = norm(s - o);
    if (g <= 1e-9) g = geom::kTwoPi;
    if (h <= 1e-9) h = geom::kTwoPi;
    keep_to_o = g <= h;
  }
  const doc::Vec3 centre{c.x, c.y, 0};
  const double rad = std::fabs(a->radius);
  if (keep_to_o) return {Trim::State::Changed, doc::Arc{centre, rad, s, o}, d};
  return {Trim::State::Changed, doc::Arc{centre, rad, o, e}, d * -1.0};
}

doc::Arc fillet_arc(Vec2 t1, Vec2 t2, const Trim& r1, const Trim& r2, Vec2 m, double radius) {
  const double a1 = dir(t1 - m), a2 = dir(t2 - m);
  bool forward;
  if (r1.state == Trim::State::Changed) {
    const Vec2 v = t1 - m;
    forward = r1.direction.dot(Vec2{-v.y, v.x}) > 0;
  } else if (r2.state == Trim::State::Changed) {
    const Vec2 v = t2 - m;
    forward = r2.direction.x * v.y - r2.direction.y * v.x > 0;
  } else {
    const double sw = norm(a2 - a1);
    forward = std::isfinite(sw) && sw > 1e-9 && sw <= geom::kPi;
  }
  return doc::Arc{{m.x, m.y, 0}, std::fabs(radius), forward ? a1 : a2, forward ? a2 : a1};
}

// The curve the kernel fillets: a line, a whole circle, a whole ellipse or a valid spline.
std::optional<geom::FilletCurve> fillet_curve_of(const doc::EntityKind& k) {
  if (const auto* l = std::get_if<doc::Line>(&k)) {
    if ((l->b.xy() - l->a.xy()).length() <= 1e-12) return std::nullopt;
    return geom::Line{l->a.xy(), l->b.xy()};
  }
  if (const auto* c = std::get_if<doc::Circle>(&k)) return geom::Circle{c->center.xy(), std::fabs(c->radius)};
  if (const auto* a = std::get_if<doc::Arc>(&k)) return geom::Circle{a->center.xy(), std::fabs(a->radius)};
  if (const auto* e = std::get_if<doc::Ellipse>(&k))
    return geom::Ellipse{e->center.xy(), e->major.xy(), e->ratio, 0.0, geom::kTwoPi};
  if (const auto* sp = std::get_if<doc::Spline>(&k); sp && spline_param::valid(*sp)) return *sp;
  return std::nullopt;
}

// Trims an elliptical arc or an open spline at the tangent parameter on the side of the pick; other
// kinds as for the closed-form fillets. None when the spline cannot be cut there.
std::optional<Trim> trim_curve(const doc::EntityKind& k, Vec2 pick, Vec2 t, double param) {
  if (const auto* e = std::get_if<doc::Ellipse>(&k)) {
    const double m = norm(e->end - e->start);
    if (m <= 1e-9 || std::fabs(m - geom::kTwoPi) < 1e-9) return Trim{};
    const Vec2 c = e->center.xy(), a = e->major.xy();
    const double len = a.length(), tn = norm(param);
    const Vec2 minor = Vec2{-a.y, a.x} * e->ratio;
    Vec2 h = minor * std::cos(tn) - a * std::sin(tn);
    h = h.length() <= 1e-9 ? Vec2{} : h / h.length();
    const double w = norm(tn - e->start);
    bool keep_start;
    if (w <= m + 1e-12 || geom::kTwoPi - w < 1e-12) {
      double f = 0.0;
      if (len >= 1e-9) {
        const Vec2 ah = a / len;
        f = norm(std::atan2((pick - c).dot(Vec2{-ah.y, ah.x}) / std::max(len * e->ratio, 1e-9), (pick - c).dot(ah) / len));
      }
      const double hh = norm(f - e->start);
      keep_start = hh <= (w <= 1e-9 ? geom::kTwoPi + 1e-12 : w + 1e-12) || geom::kTwoPi - hh < 1e-12;
    } else {
      double f = norm(tn - e->end), g = norm(e->start - tn);
      if (f <= 1e-9) f = geom::kTwoPi;
      if (g <= 1e-9) g = geom::kTwoPi;
      keep_start = f <= g;
    }
    doc::Ellipse out = *e;
    out.center.z = 0;
    out.major.z = 0;
    if (keep_start) out.end = tn;
    else out.start = tn;
    return Trim{Trim::State::Changed, out, keep_start ? h : h * -1.0};
  }
  if (const auto* sp = std::get_if<doc::Spline>(&k)) {
    if (sp->closed) return Trim{};
    const auto [t0, t1] = spline_param::domain(*sp);
    const Vec2 tangent = geom::Spline::unit_tangent_at(*sp, param);
    const bool head = param >= spline_param::nearest(*sp, pick);
    auto part = head ? geom::Spline::trimmed(*sp, t0, param) : geom::Spline::trimmed(*sp, param, t1);
    if (!part) return std::nullopt;
    return Trim{Trim::State::Changed, std::move(*part), head ? tangent : tangent * -1.0};
  }
  return trim_one(k, pick, t);
}

CmdResult<std::optional<doc::Handle>> fillet_free_curves(Session& s, doc::Handle h1, Vec2 p1, doc::Handle h2, Vec2 p2,
                                                         double radius, const doc::Entity& e1, const doc::Entity& e2) {
  if (h1 == h2) return std::unexpected(CommandError::message("Cannot fillet an object to itself."));
  if (!(radius >= 0) || !std::isfinite(radius))
    return std::unexpected(CommandError::message("The fillet radius must be zero or more."));
  const auto c1 = fillet_curve_of(e1.kind), c2 = fillet_curve_of(e2.kind);
  if (!c1 || !c2) return std::unexpected(CommandError::message(kKinds));
  const auto candidates = geom::curve_fillets(*c1, *c2, radius);
  const geom::FilletCandidate* best = nullptr;
  double best_sum = 0.0;
  for (const auto& c : candidates) {
    const double sum = (c.on_first - p1).length() + (c.on_second - p2).length();
    if (!std::isfinite(sum)) continue;
    if (!best || sum < best_sum) best = &c, best_sum = sum;
  }
  if (!best)
    return std::unexpected(CommandError::message(radius > 0 ? "No fillet of that radius fits these objects."
                                                            : "The objects do not intersect."));
  const auto r1 = trim_curve(e1.kind, p1, best->on_first, best->t_first);
  const auto r2 = trim_curve(e2.kind, p2, best->on_second, best->t_second);
  if (!r1 || !r2) return std::unexpected(CommandError::message(kKinds));
  if (r1->state == Trim::State::Changed)
    if (auto r = s.replace_entity(h1, r1->kind); !r) return std::unexpected(r.error());
  if (r2->state == Trim::State::Changed)
    if (auto r = s.replace_entity(h2, r2->kind); !r) return std::unexpected(r.error());
  if (radius <= 0) return std::optional<doc::Handle>{};
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  auto made = add_copy_in_space(**dr, e1, fillet_arc(best->on_first, best->on_second, *r1, *r2, best->centre, radius));
  if (!made) return std::unexpected(CommandError::message("no such object"));
  return std::optional<doc::Handle>{*made};
}

}  // namespace

CmdResult<std::optional<doc::Handle>> fillet_curves(Session& s, doc::Handle h1, Vec2 p1, doc::Handle h2, Vec2 p2,
                                                    double radius) {
  if (s.entity_locked(h1) || s.entity_locked(h2)) return std::unexpected(CommandError::message("The object is on a locked layer."));
  auto e1 = s.entity_snapshot(h1);
  if (!e1) return std::unexpected(e1.error());
  auto e2 = s.entity_snapshot(h2);
  if (!e2) return std::unexpected(e2.error());
  if (std::holds_alternative<doc::Ellipse>(e1->kind) || std::holds_alternative<doc::Ellipse>(e2->kind) ||
      std::holds_alternative<doc::Spline>(e1->kind) || std::holds_alternative<doc::Spline>(e2->kind))
    return fillet_free_curves(s, h1, p1, h2, p2, radius, *e1, *e2);
  const auto g1 = primitive(e1->kind), g2 = primitive(e2->kind);
  if (!g1 || !g2) return std::unexpected(CommandError::message(kKinds));
  if (h1 == h2) return std::unexpected(CommandError::message("Cannot fillet an object to itself."));
  Vec2 t1, t2, centre;
  auto score = [&](Vec2 a, Vec2 b) { return (a - p1).length() + (b - p2).length(); };
  if (radius <= 1e-12) {
    const auto pts = geom::curves::intersections(*g1, *g2, true);
    if (pts.empty()) return std::unexpected(CommandError::message("The objects do not intersect."));
    Vec2 best = pts.front();
    for (const Vec2 q : pts)
      if (score(q, q) < score(best, best)) best = q;
    t1 = t2 = best;
  } else {
    std::optional<double> best;
    for (const auto& o1 : offsets(*g1, radius))
      for (const auto& o2 : offsets(*g2, radius))
        for (const Vec2 m : geom::curves::intersections(o1, o2, true)) {
          const Vec2 a = tangent_point(*g1, m, radius), b = tangent_point(*g2, m, radius);
          if (!best || score(a, b) < *best) best = score(a, b), t1 = a, t2 = b, centre = m;
        }
    if (!best) return std::unexpected(CommandError::message("Radius is too large."));
  }
  const Trim r1 = trim_one(e1->kind, p1, t1), r2 = trim_one(e2->kind, p2, t2);
  if (r1.state == Trim::State::Changed)
    if (auto r = s.replace_entity(h1, r1.kind); !r) return std::unexpected(r.error());
  if (r2.state == Trim::State::Changed)
    if (auto r = s.replace_entity(h2, r2.kind); !r) return std::unexpected(r.error());
  if (radius <= 1e-12) return std::optional<doc::Handle>{};
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  auto made = add_copy_in_space(**dr, *e1, fillet_arc(t1, t2, r1, r2, centre, radius));
  if (!made) return std::unexpected(CommandError::message("no such object"));
  return std::optional<doc::Handle>{*made};
}

}  // namespace engine::fillet
